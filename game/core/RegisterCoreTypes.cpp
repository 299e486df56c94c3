#include "game/core/RegisterCoreTypes.h"

#include "game/core/VehicleLooks.h"

#include "engine/data/Reflect.h"
#include "game/core/BgSoundController.h"
#include "game/core/GSF_ConsentScript.h"
#include "game/core/GSF_SplashScreen.h"
#include "game/core/Scenes.h"
#include "game/core/TouchTexts.h"

namespace game {

void RegisterCoreTypes() {
  RegisterVehicleMeshes();
  namespace data = eng::data;
  data::RegisterEnum<Scenes>("Scenes", {"MySplashScreen", "MyMainMenu", "MyLevelSelection",
                                        "MyPlayerSelection", "MyGamePlay"});
  data::RegisterEnum<BlinkType>("BlinkType", {"onlyOnce", "inLoop"});

  data::Register<GSF_ConsentScript>("GSF_ConsentScript")
      .Operation("Yes", &GSF_ConsentScript::Yes)
      .Operation("No", &GSF_ConsentScript::No)
      .Operation("openPrivacyPolicy", &GSF_ConsentScript::openPrivacyPolicy)
      .Operation("openTermPolicy", &GSF_ConsentScript::openTermPolicy);
  data::Register<GSF_SplashScreen>("GSF_SplashScreen");
  data::Register<BgSoundController>("BgSoundController");
  data::Register<TouchText>("TouchText");
}

}  // namespace game
