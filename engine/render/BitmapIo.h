#pragma once
// PNG files: output for screenshots and generated sprites, input for pictures that
// content ships as files (cross-promotion icons).

#include <string>

#include "engine/render/Bitmap.h"

namespace eng {

// Writes through a temporary file and a rename, so a failed write leaves no half file.
bool SavePng(const Bitmap& image, const std::string& path, std::string* error);
// Reads any PNG as RGBA8, top row first. False with the reason when it cannot.
bool LoadPng(const std::string& path, Bitmap& out, std::string* error);

}  // namespace eng
