#include "game/gameplay/RegisterGameplayTypes.h"

#include "engine/data/Reflect.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/gameplay/GSF_OfferWall.h"
#include "game/gameplay/GameTutorial.h"

namespace game {

void RegisterGameplayTypes() {
  namespace data = eng::data;
  data::RegisterEnum<RewardType>("RewardType", {"coinsBoost", "revivePlayer", "skipLevel"});
  using GC = GSF_GameController;
  data::Register<GC>("GSF_GameController")
      .Operation("StartPlaying", &GC::StartPlaying)
      .Operation("PauseGame", &GC::PauseGame)
      .Operation("ResumeGame", &GC::ResumeGame)
      .Operation("RetryLevel", &GC::RetryLevel)
      .Operation("NextLevel", &GC::NextLevel)
      .Operation("MainMenu", &GC::MainMenu)
      .Operation("ResetVehicle", &GC::ResetVehicle)
      .Operation("RotateClockwise", &GC::RotateClockwise)
      .Operation("RotateAntiClockwise", &GC::RotateAntiClockwise)
      .Operation("OnPointerUp", &GC::OnPointerUp)
      .Operation("DoubleYourReward", &GC::DoubleYourReward)
      .Operation("LevelComplete", &GC::LevelComplete)
      .Operation("CheckLevelStatus", &GC::CheckLevelStatus);
  data::Register<GSF_OfferWall>("GSF_OfferWall")
      .Operation("RewardedVideoCompleted", &GSF_OfferWall::RewardedVideoCompleted);
  data::Register<GameTutorial>("GameTutorial")
      .Operation("ShowInstruction", &GameTutorial::ShowInstruction);
}

}  // namespace game
