#pragma once
// The SDL window with its GL context: resizable, high-DPI aware, vsync, fullscreen toggle.
// Without an X or Wayland display it can fall back to SDL's offscreen driver (EGL),
// which renders the same pixels without showing them (screenshots, benchmarks).
// SDL stays inside this module's .cpp files.

#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

struct WindowOptions {
  std::string title = "Skystunt";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;
  // When no display is present, use the offscreen driver instead of failing.
  bool allowOffscreen = false;
  // Always the offscreen driver, display or not (headless runs that take screenshots).
  bool forceOffscreen = false;
  // Ask for GL ES 3.0 instead of GL 3.3 core.
  bool gles = false;
};

// True when an X or Wayland display is named in the environment, or SDL_VIDEODRIVER
// is set explicitly.
bool DisplayAvailable();

class SdlWindow {
 public:
  // Null with a message when neither a window nor (if allowed) an offscreen context opens.
  static std::unique_ptr<SdlWindow> Create(const WindowOptions& options, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // For the renderer's GL loader.
  static void* GetProcAddress(const char* name);
  bool gles() const { return gles_; }
  bool offscreen() const { return offscreen_; }
  const std::string& videoDriver() const { return driver_; }

  // Drawable size in pixels (differs from the window size on high-DPI screens).
  void DrawableSize(int& w, int& h) const;
  void WindowSize(int& w, int& h) const;
  void Swap();
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  void SetVsync(bool on);
  bool vsync() const { return vsync_; }

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool offscreen_ = false;
  bool fullscreen_ = false;
  bool vsync_ = false;
  std::string driver_;
};

}  // namespace eng
