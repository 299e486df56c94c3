#include "engine/platform/sdl/SdlWeb.h"

#include <SDL.h>
#include <emscripten.h>

#include "engine/platform/Application.h"

namespace eng {

// 0: no press; 1: pressed, its down event not read yet; 2: down read, release next frame.
static int gBackState = 0;

static void PushEscape(bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&e);
}

void WebChoosePlatform() {
  // web/pre.js answers; a background run in a worker has no pointer of its own.
  const int phone = EM_ASM_INT({ return skystuntCoarsePointer(); });
  Application::SetPlatform(phone ? Platform::Android : Platform::Other);
}

void WebBeforeFrame() {
  static bool started = false;
  if (!started) {
    started = true;
    EM_ASM({
      if (Module.onGameStarted) Module.onGameStarted();
    });
  }
  if (gBackState == 1) {
    gBackState = 2;
  } else if (gBackState == 2) {
    PushEscape(false);
    gBackState = 0;
  }
}

void WebLoopEnded() {
  EM_ASM({
    if (Module.onGameEnded) Module.onGameEnded();
  });
}

}  // namespace eng

// The page calls this when the phone's back gesture (or the browser's back button) fires:
// the back key is held for one frame, as a device's back key would be.
extern "C" EMSCRIPTEN_KEEPALIVE void sky_web_back() {
  if (eng::gBackState != 0) return;
  eng::PushEscape(true);
  eng::gBackState = 1;
}
