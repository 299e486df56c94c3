/*
 * Saves and loads pictures as PNG files through the stb image libraries, reporting failure by a
 * false return and an optional message.
 */
#include "engine/render/BitmapIo.h"

#include <cstdio>
#include <filesystem>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace eng {

bool SavePng(const Bitmap& image, const std::string& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "nothing to write: the picture is empty";
    return false;
  }
  // Kept beside the target, so the rename stays within one folder and replaces an older file in
  // one step.
  const std::string tmp = path + ".tmp";
  if (!stbi_write_png(tmp.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    std::remove(tmp.c_str());
    if (error) *error = "cannot write " + path;
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    if (error) *error = "cannot write " + path + ": " + ec.message();
    return false;
  }
  return true;
}

bool LoadPng(const std::string& path, Bitmap& out, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds; channels receives the file's
  // own count and is not used.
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
