#include "game/track/RegisterTrackTypes.h"

#include "game/track/Scenery.h"

#include "engine/data/Reflect.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelThumbnail.h"
#include "game/track/MRS_Manager.h"
#include "game/track/ObjectRotator.h"
#include "game/track/PhysicsEffects.h"
#include "game/track/ScrollerManager.h"
#include "game/track/Themes.h"
#include "game/track/TrackPreview.h"
#include "game/track/TriggerManager.h"

namespace game {

void RegisterTrackTypes() {
  RegisterSceneryMeshes();
  namespace d = eng::data;
  d::RegisterEnum<PatchType>("PatchType", {"Blast", "Move", "Appear", "Transparent", "CamAngle",
                                           "CheckPoint", "Rotate", "PhysicsEffects"});
  d::RegisterEnum<MoveNow>("MoveNow", {"no", "yes"});
  d::RegisterEnum<RotateNow>("RotateNow", {"no", "yes"});
  d::RegisterEnum<ScaleNow>("ScaleNow", {"no", "yes"});
  RegisterMotionEnums();
  d::RegisterEnum<RotationType>("RotationType", {"angle", "rotations"});
  d::RegisterEnum<Axis>("Axis", {"X", "Y", "Z"});

  d::Register<TriggerManager>("TriggerManager")
      .Operation("ResetObject", &TriggerManager::ResetObject);
  d::Register<MRS_Manager>("MRS_Manager")
      .Operation("StartTweening", &MRS_Manager::StartTweening)
      .Operation("ResetObject", &MRS_Manager::ResetObject);
  d::Register<ObjectRotator>("ObjectRotator");
  d::Register<ScrollerManager>("ScrollerManager");
  d::Register<PhysicsEffects>("PhysicsEffects")
      .Operation("ResetObject", &PhysicsEffects::ResetObject);
  d::Register<LevelLoader>("LevelLoader");
  d::Register<TrackPreview>("TrackPreview");
  d::Register<LevelThumbnail>("LevelThumbnail");
  d::SetNameList("look", IsThemeLook);
}

}  // namespace game
