#pragma once
// The window, its GL context and the renderer, attached to the engine's render system for
// as long as this object lives. Destroying it detaches the renderer before the context
// goes, on every path, so the render system never holds a dangling renderer.

#include <memory>
#include <string>

#include "engine/platform/sdl/SdlWindow.h"

namespace eng {

class GlRenderer;
class RenderSystem;

class SdlVideo {
 public:
  // Null with the reason when no window, context or renderer could be made.
  static std::unique_ptr<SdlVideo> Open(RenderSystem& rs, const WindowOptions& options,
                                        std::string* error);
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  SdlWindow& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }

 private:
  SdlVideo() = default;
  RenderSystem* renderSystem_ = nullptr;
  // Declared in this order so the renderer is destroyed while its context still exists.
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace eng
