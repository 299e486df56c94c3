#include "engine/render/BitmapIo.h"

#include <string>

#include "engine/platform/Files.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace eng {

bool SavePng(const Bitmap& image, const std::string& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "nothing to write: the picture is empty";
    return false;
  }
  // Encoded in memory, then written through an exclusively created temporary and a rename:
  // a link planted at the temporary's name is never followed.
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
  };
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    if (error) *error = "cannot encode " + path;
    return false;
  }
  std::string why;
  if (!WriteFileAtomic(path, png, &why)) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

bool LoadPng(const std::string& path, Bitmap& out, std::string* error) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace eng
