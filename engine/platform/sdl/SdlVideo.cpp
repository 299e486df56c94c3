#include "engine/platform/sdl/SdlVideo.h"

#include "engine/core/Log.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderSystem.h"

namespace eng {

std::unique_ptr<SdlVideo> SdlVideo::Open(RenderSystem& rs, const WindowOptions& options,
                                         std::string* error) {
  std::unique_ptr<SdlVideo> v(new SdlVideo());
  std::string why;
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
