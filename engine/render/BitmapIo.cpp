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
  if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4)) {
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
  // Through the capped reader: a pipe, a device or a folder at the name is refused at once.
  const FileRead read = ReadWholeFile(path, kMaxContentFileBytes);
  if (!read.text) {
    if (error) *error = path + ": " + (read.missing ? std::string("no such file") : read.error);
    return false;
  }
  const auto* bytes = reinterpret_cast<const stbi_uc*>(read.text->data());
  const int length = static_cast<int>(read.text->size());
  int w = 0, h = 0, channels = 0;
  // A picture the game can draw: its header is read first, so a crafted size asks for nothing.
  if (!stbi_info_from_memory(bytes, length, &w, &h, &channels) || w <= 0 || h <= 0 || w > 8192 ||
      h > 8192) {
    if (error) *error = path + ": not a picture of at most 8192 x 8192 pixels";
    return false;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
  if (!pixels) {
    if (error)
      *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace eng
