#pragma once
// Screenshots: the render system draws the current state once more and the picture is
// written as PNG. Drawing moves no clock, so the picture is of this very moment.

#include <string>

namespace eng {

class RenderSystem;

// False with the reason when nothing can be drawn (no renderer) or the file cannot be written.
bool WriteScreenshot(RenderSystem& rs, const std::string& path, std::string* error);

}  // namespace eng
