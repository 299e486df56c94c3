/*
 * Tells eng::data about the menu enums and components by name. The enums go in first, then the
 * component types, with the methods a scene may call chained as operations on the same
 * registration. Each component entry pairs a string with a type or a member, and scene files refer
 * to the string, so a method can be renamed in C++ while its string has to stay. Components
 * registered without operations offer no method for a scene to bind.
 */
#include "game/menus/RegisterMenuTypes.h"

#include "engine/data/Reflect.h"
#include "game/menus/DailyRewards.h"
#include "game/menus/GSF_LevelSelection.h"
#include "game/menus/GSF_MainMenu.h"
#include "game/menus/GSF_PlayerSelection.h"
#include "game/menus/MenuExtras.h"
#include "game/menus/UIAnimations.h"
#include "game/menus/UnlockType.h"

namespace game {

void RegisterMenuTypes() {
  namespace data = eng::data;
  // The names stand in the order of the enumerator values, none at 0 and withCoins at 1; a new
  // enumerator needs its name at the matching position.
  data::RegisterEnum<UnlockType>("UnlockType", {"none", "withCoins"});
  // Spelled as ScaleTypeName returns them, in the order of values 0 to 6.
  data::RegisterEnum<ScaleType>("ScaleType", {"linear", "easeOutBack", "easeInBack", "easeInBounce",
                                              "easeOutBounce", "easeOutElastic", "easeInElastic"});
  // Positions 1 to 3 select a spin about x, y and z in the pop-in, position 0 none.
  data::RegisterEnum<AnimationType>(
      "AnimationType", {"firstAnimType", "secondAnimType", "thirdAnimType", "forthAnimType"});

  data::Register<UIAnimationsManager>("UIAnimationsManager");
  // The spelling of EffetDown and EffetUp is part of the binding; changing the strings here alone
  // would unbind scenes that use them.
  data::Register<PunchEffect>("PunchEffect")
      .Operation("EffetDown", &PunchEffect::EffetDown)
      .Operation("EffetUp", &PunchEffect::EffetUp);
  data::Register<PositionManager>("PositionManager");

  data::Register<GSF_MainMenu>("GSF_MainMenu")
      .Operation("PlayBtn", &GSF_MainMenu::PlayBtn)
      .Operation("AdjustSound", &GSF_MainMenu::AdjustSound)
      .Operation("AdjustMusic", &GSF_MainMenu::AdjustMusic)
      .Operation("AdjustVibration", &GSF_MainMenu::AdjustVibration)
      .Operation("RightControls", &GSF_MainMenu::RightControls)
      .Operation("LeftControls", &GSF_MainMenu::LeftControls)
      .Operation("SettingsAdjustment", &GSF_MainMenu::SettingsAdjustment)
      .Operation("ShowProfile", &GSF_MainMenu::ShowProfile)
      .Operation("SelectAvatar", &GSF_MainMenu::SelectAvatar)
      .Operation("CreateProfile", &GSF_MainMenu::CreateProfile)
      .Operation("GetRewardedCoins", &GSF_MainMenu::GetRewardedCoins)
      .Operation("RateUs", &GSF_MainMenu::RateUs)
      .Operation("MoreFunBtn", &GSF_MainMenu::MoreFunBtn)
      .Operation("Exit", &GSF_MainMenu::Exit)
      .Operation("ResetSaveData", &GSF_MainMenu::ResetSaveData)
      .Operation("ShowAds", &GSF_MainMenu::ShowAds);

  // PlayLevel and BackBtn are registered again for GSF_LevelSelection below; an operation belongs
  // to the type it is chained on.
  data::Register<GSF_PlayerSelection>("GSF_PlayerSelection")
      .Operation("ScrollSelect", &GSF_PlayerSelection::ScrollSelect)
      .Operation("RightSeletionBtn", &GSF_PlayerSelection::RightSeletionBtn)
      .Operation("LeftSelectionBtn", &GSF_PlayerSelection::LeftSelectionBtn)
      .Operation("BuyBtn", &GSF_PlayerSelection::BuyBtn)
      .Operation("BuyWithCoins", &GSF_PlayerSelection::BuyWithCoins)
      .Operation("CancelPopup", &GSF_PlayerSelection::CancelPopup)
      .Operation("PlayLevel", &GSF_PlayerSelection::PlayLevel)
      .Operation("BackBtn", &GSF_PlayerSelection::BackBtn);
  data::Register<ModelTurntable>("ModelTurntable");

  data::Register<GSF_LevelSelection>("GSF_LevelSelection")
      .Operation("SoundsInitialization", &GSF_LevelSelection::SoundsInitialization)
      .Operation("CheckLevelStatus", &GSF_LevelSelection::CheckLevelStatus)
      .Operation("PlayLevel", &GSF_LevelSelection::PlayLevel)
      .Operation("BackBtn", &GSF_LevelSelection::BackBtn)
      .Operation("SwitchMode", &GSF_LevelSelection::SwitchMode)
      .Operation("SpecialEvents", &GSF_LevelSelection::SpecialEvents)
      .Operation("NormalLevels", &GSF_LevelSelection::NormalLevels)
      .Operation("UnlockBtn", &GSF_LevelSelection::UnlockBtn)
      .Operation("PurchaseWithCoins", &GSF_LevelSelection::PurchaseWithCoins)
      .Operation("CancleBtn", &GSF_LevelSelection::CancleBtn);

  data::Register<GSF_DailyReward>("GSF_DailyReward");
  data::Register<DailyRewards>("DailyRewards")
      .Operation("Claim", &DailyRewards::Claim)
      .Operation("Refresh", &DailyRewards::Refresh);
  data::Register<ButtonSound>("ButtonSound");
}

}  // namespace game
