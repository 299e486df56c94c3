#include "engine/platform/sdl/SdlWindow.h"

#include <cstdlib>

#include <SDL.h>

#include "engine/core/Log.h"

namespace eng {

bool DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

namespace {

void SetContextAttributes(bool gles) {
  SDL_GL_ResetAttributes();
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const WindowOptions& options, std::string* error) {
  if (options.forceOffscreen) {
    // Above SDL_VIDEODRIVER too: a headless run must not open a window on a display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  } else if (!DisplayAvailable()) {
    if (!options.allowOffscreen) {
      if (error) *error = "no display";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("video init failed: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
  w->offscreen_ = w->driver_ == "offscreen";
  if (w->offscreen_) {
    // The offscreen driver gives its GL through EGL.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  }

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden || w->offscreen_) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Try the asked-for API first, then the other one.
#ifdef __EMSCRIPTEN__
  // WebGL 2 is GL ES 3.0 and nothing else.
  for (bool gles : {true}) {
#else
  for (bool gles : {options.gles, !options.gles}) {
#endif
    SetContextAttributes(gles);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w->window_) continue;
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->gles_ = gles;
      break;
    }
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->window_ || !w->context_) {
    if (error) *error = std::string("no GL 3.3 or ES 3.0 context: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->fullscreen_ = options.fullscreen;
  w->SetVsync(options.vsync);
  return w;
}

SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void* SdlWindow::GetProcAddress(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

void SdlWindow::DrawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
}
void SdlWindow::WindowSize(int& w, int& h) const {
  SDL_GetWindowSize(window_, &w, &h);
}
void SdlWindow::Swap() {
  SDL_GL_SwapWindow(window_);
}

void SdlWindow::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::SetVsync(bool on) {
  // Adaptive first, then plain; the frame cap covers drivers that give neither.
  vsync_ = on && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!on) SDL_GL_SetSwapInterval(0);
}

}  // namespace eng
