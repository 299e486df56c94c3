#include "engine/render/BitmapIo.h"

#include <cstdio>
#include <filesystem>

#include <stb/stb_image_write.h>

namespace eng {

bool SavePng(const Bitmap& image, const std::string& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "nothing to write: the picture is empty";
    return false;
  }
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

}  // namespace eng
