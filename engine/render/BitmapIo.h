#pragma once
// PNG output for screenshots and generated sprites.

#include <string>

#include "engine/render/Bitmap.h"

namespace eng {

// Writes through a temporary file and a rename, so a failed write leaves no half file.
bool SavePng(const Bitmap& image, const std::string& path, std::string* error);

}  // namespace eng
