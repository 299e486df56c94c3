#include "engine/platform/sdl/SdlVideo.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/render/AtlasCache.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderSystem.h"

namespace eng {
namespace {

// A start that finds programs missing from the cache (the first, or the first after an
// update) links them all in a hidden window of their own, closed before the game's opens.
// The driver keeps its shader compiler's tables until its last context goes; the game's
// context then takes every program from the cache and never starts the compiler, which
// saves it megabytes for the whole run. Browsers compile outside our memory: not there.
void FillProgramCache(const WindowOptions& options) {
#ifndef __EMSCRIPTEN__
  if (AtlasCache::folder().empty() || GlRenderer::ProgramsCached()) return;
  WindowOptions hidden = options;
  hidden.hidden = true;
  hidden.fullscreen = false;
  hidden.width = hidden.height = 16;
  hidden.title = "linking programs";  // not the game's name: whatever looks for its window must not
                                      // find this one
  std::string why;
  {
    auto window = SdlWindow::Create(hidden, &why);
    if (!window) return;  // the game's own window says why
    GlRenderer renderer;
    if (!renderer.FillProgramCache(&SdlWindow::GetProcAddress, window->gles(), &why))
      Log::Warning("Renderer: the programs were not made ahead: " + why);
  }
#if defined(__GLIBC__)
  malloc_trim(0);  // the compiler's freed pages go back now, not after the game's peak
#endif
#else
  (void)options;
#endif
}

}  // namespace

std::unique_ptr<SdlVideo> SdlVideo::Open(RenderSystem& rs, const WindowOptions& options,
                                         std::string* error) {
  std::unique_ptr<SdlVideo> v(new SdlVideo());
  std::string why;
  FillProgramCache(options);
  v->window_ = SdlWindow::Create(options, &why);
  if (!v->window_) {
    if (error) *error = "cannot open a window: " + why;
    return nullptr;
  }
  v->renderer_ = std::make_unique<GlRenderer>();
  if (!v->renderer_->Init(&SdlWindow::GetProcAddress, v->window_->gles(), &why)) {
    if (error) *error = "renderer: " + why;
    return nullptr;
  }
  Log::Info("Renderer: " + v->renderer_->rendererName() + " (" + v->window_->videoDriver() + ")");
  SdlWindow* win = v->window_.get();
  rs.SetRenderer(v->renderer_.get(), [win](int& w, int& h) { win->DrawableSize(w, h); });
  v->renderSystem_ = &rs;
  return v;
}

SdlVideo::~SdlVideo() {
  if (renderSystem_) renderSystem_->SetRenderer(nullptr, {});
}

}  // namespace eng
