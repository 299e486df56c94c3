// The window the render benchmarks draw into: no vsync (frames are timed, not paced),
// offscreen allowed, and the renderer handed to the engine's render system.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/sdl/SdlWindow.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderSystem.h"

namespace bench {

// The caller declares the window before the renderer, so the renderer goes while its context
// still stands. On failure prints "<tool>: <why>" and returns false.
inline bool OpenBenchWindow(eng::Engine& engine, int width, int height, const char* tool,
                            std::unique_ptr<eng::SdlWindow>& window, eng::GlRenderer& renderer) {
  eng::WindowOptions wo;
  wo.width = width;
  wo.height = height;
  wo.vsync = false;
  wo.allowOffscreen = true;
  std::string error;
  window = eng::SdlWindow::Create(wo, &error);
  if (!window || !renderer.Init(&eng::SdlWindow::GetProcAddress, window->gles(), &error)) {
    std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
    return false;
  }
  eng::SdlWindow* win = window.get();
  engine.System<eng::RenderSystem>().SetRenderer(
      &renderer, [win](int& w, int& h) { win->DrawableSize(w, h); });
  return true;
}

}  // namespace bench
