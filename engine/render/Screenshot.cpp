/*
 * Draws one extra frame on request and saves it as PNG, passing back the reason of the first step
 * that fails.
 */
#include "engine/render/Screenshot.h"

#include "engine/render/BitmapIo.h"
#include "engine/render/RenderSystem.h"

namespace eng {

bool WriteScreenshot(RenderSystem& rs, const std::string& path, std::string* error) {
  if (!rs.renderer()) {
    if (error) *error = "nothing is drawn in this run (no renderer)";
    return false;
  }
  Bitmap frame;
  bool captured = false;
  // Asked for before Draw, since both locals are checked right after that one call.
  rs.RequestCapture(&frame, &captured);
  rs.Draw();
  if (!captured || frame.empty()) {
    if (error) *error = "the frame could not be read back";
    return false;
  }
  std::string why;
  if (!SavePng(frame, path, &why)) {
    if (error) *error = why;
    return false;
  }
  return true;
}

}  // namespace eng
