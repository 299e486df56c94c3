// The one door between the program and the modules' component types: the engine's modules,
// the car kit and the game each register their own types, called here once at start-up.

#include "app/Registration.h"
#include "game/RegisterGameTypes.h"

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

namespace app {

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::RegisterUiTypes();
  eng::RegisterAudioTypes();
  eng::RegisterTweenTypes();
  eng::RegisterPhysicsTypes();
  eng::RegisterRenderTypes();
  vkit::RegisterTypes();
  game::RegisterGameTypes();
}

}  // namespace app
