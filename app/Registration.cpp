// The one door between the program and the modules' component types: each module
// registers its own types through one function, called here once at start-up.

#include "app/GameApp.h"

namespace eng {
void RegisterUiTypes();
void RegisterAudioTypes();
void RegisterTweenTypes();
void RegisterPhysicsTypes();
void RegisterRenderTypes();
}  // namespace eng
namespace vkit {
void RegisterTypes();
}
namespace game {
void RegisterCoreTypes();
void RegisterServiceTypes();
}  // namespace game

namespace app {

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
#ifdef SKY_HAVE_UI
  eng::RegisterUiTypes();
#endif
#ifdef SKY_HAVE_AUDIO
  eng::RegisterAudioTypes();
#endif
#ifdef SKY_HAVE_TWEEN
  eng::RegisterTweenTypes();
#endif
#ifdef SKY_HAVE_PHYSICS
  eng::RegisterPhysicsTypes();
#endif
#ifdef SKY_HAVE_RENDER
  eng::RegisterRenderTypes();
#endif
#ifdef SKY_HAVE_VKIT
  vkit::RegisterTypes();
#endif
#ifdef SKY_HAVE_GAME_CORE
  game::RegisterCoreTypes();
#endif
#ifdef SKY_HAVE_GAME_SERVICES
  game::RegisterServiceTypes();
#endif
}

}  // namespace app
