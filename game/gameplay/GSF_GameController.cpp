#include "game/gameplay/GSF_GameController.h"

#include <cmath>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/Helper.h"
#include "game/core/Modes.h"
#include "game/core/ResettableVehicle.h"
#include "game/core/SaveData.h"
#include "game/core/SceneLoading.h"
#include "game/core/TouchTexts.h"
#include "game/gameplay/GameTutorial.h"
#include "game/gameplay/GameplayLevels.h"
#include "game/menus/MenuWidgets.h"
#include "game/services/GSF_AdsManager.h"
#include "game/services/LogEvents.h"
#include "vehiclekit/Pedal.h"

namespace game {

namespace {

// A result panel's headline (its Box/Title): an event is not called a level.
void SetPanelTitle(const eng::Ref<eng::GameObject>& panel, const std::string& title) {
  if (!panel) return;
  if (eng::Transform* t = panel->transform().Find("Box/Title"))
    if (auto* text = t->gameObject().GetComponent<eng::Text>()) text->text = title;
}

// A float as the panels print it: a whole value without a decimal point ("150").
std::string FloatText(float value) {
  if (std::floor(value) == value && std::fabs(value) < 1e9f)
    return std::to_string(static_cast<long long>(value));
  std::ostringstream out;
  out.precision(7);
  out << value;
  return out.str();
}

}  // namespace

// ---------------------------------------------------------------- records

void GamePlay_Sounds::Reflect(eng::data::Visitor& v) {
  v.Field("bgMusic", bgMusic);
  v.Field("defaultBtnSFX", defaultBtnSFX);
  v.Field("winSFX", winSFX);
  v.Field("loseSFX", loseSFX);
  v.Field("gameCompleteSFX", gameCompleteSFX);
  v.Field("countDownSFX", countDownSFX);
  v.Field("cheerUpSFX", cheerUpSFX);
}

void Gameplay_UI::Reflect(eng::data::Visitor& v) {
  v.Field("pausePanel", pausePanel);
  v.Field("levelCompletePanel", levelCompletePanel);
  v.Field("gameCompletePanel", gameCompletePanel);
  v.Field("levelFailPanel", levelFailPanel);
  v.Field("loadingPanel", loadingPanel);
  v.Field("instructionPanel", instructionPanel);
  v.Field("pauseBtn", pauseBtn);
  v.Field("airTimeCanvas", airTimeCanvas);
  v.Field("distanceBar", distanceBar);
  v.Field("gameLevel", gameLevel);
  v.Field("levelTime", levelTime);
  v.Field("totalCoins", totalCoins);
  v.Field("totalKills", totalKills);
  v.Field("startInstruction", startInstruction);
  v.Field("loadProgressText", loadProgressText);
  v.Field("levelCompleteRewardCoins", levelCompleteRewardCoins);
  v.Field("levelFailedRewardCoins", levelFailedRewardCoins);
  v.Field("gameCompleterewardCoins", gameCompleterewardCoins);
  v.Field("inGameAirTime", inGameAirTime);
  v.Field("levelCompleteTotalCoins", levelCompleteTotalCoins);
  v.Field("levelFailedTotalCoins", levelFailedTotalCoins);
  v.Field("gameCompleteTotalCoins", gameCompleteTotalCoins);
  v.Field("levelCompleteAirTime", levelCompleteAirTime);
  v.Field("gameCompleteAirTime", gameCompleteAirTime);
  v.Field("loadingBarFill", loadingBarFill);
  v.Field("livesLeft", livesLeft);
  v.Field("levelFailedReason", levelFailedReason);
  v.Field("gameCompleteUnlocked", gameCompleteUnlocked);
}

void Gameplay_Level_Props::Reflect(eng::data::Visitor& v) {
  v.Field("levelFile", levelFile);
  v.Field("gameLevel", gameLevel);
  v.Field("spawnPoint", spawnPoint);
  v.Field("finishPoint", finishPoint);
  record.ReflectSettings(v);
}

void ModeProps::Reflect(eng::data::Visitor& v) {
  v.Field("gameplay_Level_Props", gameplay_Level_Props);
}

void Gameplay_PlayerProps::Reflect(eng::data::Visitor& v) {
  v.Field("player", player);
  v.Field("playerControls", playerControls);
  v.Field("playerCamera", playerCamera);
  v.Field("playerTextures", playerTextures);
}

void GSF_GameController::Reflect(eng::data::Visitor& v) {
  v.Field("soundProps", soundProps);
  v.Field("gameplay_UI", gameplay_UI);
  v.Field("playerProps", playerProps);
  v.Field("modeProps", modeProps);
  v.Field("blastParticles", blastParticles);
  v.Field("isDebug", isDebug);
  v.Field("currentMode", currentMode);
  v.Field("playLevel", playLevel);
  v.Field("currentPlayer", currentPlayer);
  v.Field("currentTexture", currentTexture);
  v.Field("PreviousScene", PreviousScene);
  v.Field("NextScene", NextScene);
  v.Field("GameWinDelay", GameWinDelay);
  v.Field("GameLooseDelay", GameLooseDelay);
  v.Field("SequenceID", SequenceID);
}

// ---------------------------------------------------------------- start

void GSF_GameController::Awake() {
  GSF_AdsManager::HideBanner();
}

Gameplay_Level_Props* GSF_GameController::CurrentLevelProps() {
  const int mode = GameManager::Instance().currentMode;
  if (mode < 0 || mode >= int(modeProps.size())) return nullptr;
  auto& levels = modeProps[mode].gameplay_Level_Props;
  if (currentLevel < 0 || currentLevel >= int(levels.size())) return nullptr;
  return &levels[currentLevel];
}

eng::GameObject* GSF_GameController::ActivePlayer() const {
  return run->activePlayer.get();
}

bool GSF_GameController::IsDriving() const {
  return run->setUp && !run->resultDecided && !run->paused && !run->loading &&
         eng::Time::timeScale() > 0;
}

void GSF_GameController::Start() {
  GameManager& gm = GameManager::Instance();
  SaveData& save = SaveData::Instance();

  // 1. A previous scene may have left the game frozen and the sound paused.
  eng::Time::SetTimeScale(1);
  eng::AudioListener::SetPause(false);

  // 2. Per-level figures.
  gm.totalKills = 0;
  gm.objectivesAchieved = 0;
  gm.showStats = false;
  gm.followCar = true;
  gm.airTimeReward = 0;

  // 3.
  Show(gameplay_UI.pauseBtn, false);

  // 4. Started without the menus.
  if (!gm.Initialized) {
    gm.Initialized = true;
    GSF_SaveLoad::LoadProgress();
  }

  // 5.
  if (isDebug) {
    gm.selectedLevel = playLevel - 1;
    gm.selectedPlayer = currentPlayer - 1;
    gm.selectedTexture = currentTexture - 1;
    gm.currentMode = currentMode - 1;
  }

  // A daily level is played in island level 1's place.
  const bool daily = !gm.dailyLevelFile.empty();
  if (daily) {
    gm.currentMode = 0;
    gm.selectedLevel = 0;
  }

  // 6. Indices outside the scene's lists would address nothing: say so and play the first.
  const int mode = gm.currentMode;
  const bool modeKnown = mode >= 0 && mode < int(modeProps.size());
  if (!modeKnown) eng::Log::Warning("Gameplay: no mode " + std::to_string(mode) + " in this scene");
  if (modeKnown) {
    const int count = int(modeProps[mode].gameplay_Level_Props.size());
    if (count > 0 && (gm.selectedLevel < 0 || gm.selectedLevel >= count)) {
      eng::Log::Warning("Gameplay: mode " + std::to_string(mode) + " has no level " +
                        std::to_string(gm.selectedLevel + 1) + "; playing level 1");
      gm.selectedLevel = 0;
    }
  }
  if (!playerProps.empty() &&
      (gm.selectedPlayer < 0 || gm.selectedPlayer >= int(playerProps.size()))) {
    eng::Log::Warning("Gameplay: no vehicle " + std::to_string(gm.selectedPlayer + 1) +
                      "; driving vehicle 1");
    gm.selectedPlayer = 0;
  }
  currentLevel = gm.selectedLevel;
  currentPlayer = gm.selectedPlayer;

  // 7.
  SetText(gameplay_UI.gameLevel, daily ? std::string("DAILY") : std::to_string(currentLevel + 1));
  // An event is not one of the mode's levels: its badge says EVENT, as its card does.
  if (mode == SpecialMode() && gameplay_UI.gameLevel)
    if (eng::Transform* badge = gameplay_UI.gameLevel->transform().parent())
      if (eng::Text* caption = ChildText(&badge->gameObject(), 0)) caption->text = "EVENT";
  SetText(gameplay_UI.totalCoins, std::to_string(save.Coins));

  // 8. Only a mode with levels.
  if (modeKnown && !modeProps[mode].gameplay_Level_Props.empty()) {
    Gameplay_Level_Props& level = modeProps[mode].gameplay_Level_Props[currentLevel];
    if (daily) level.levelFile = gm.dailyLevelFile;
    BuildKeptLevel(level);  // the level's settings come from its file
    totalMinutes = level.record.timeInSeconds / 60;
    totalSeconds = level.record.timeInSeconds % 60;
    SetTime();
    // The set-up runs for every kind of level, before the instruction or the countdown, so
    // the vehicle, the pause button and the progress bar are ready whichever comes first.
    SetInitialProps();
    if (run->levelMissing)
      ShowMissingLevel(level);
    else if (level.record.showInstruction)
      ShowStartInstruction();
    else if (level.record.isTimeBased && eng::FindObjectOfType<GameTutorial>())
      StartRoutine(TimeManagerAfterTutorial());
    else if (level.record.isTimeBased)
      StartRoutine(TimeManager());
    if (!level.record.isTimeBased) {
      if (eng::Text* t = gameplay_UI.levelTime.get())
        if (eng::Transform* frame = t->transform().parent()) frame->gameObject().SetActive(false);
    }
  }

  // 9-11.
  GamePlaySettings();
  GSF_AdsManager::ShowBanner(SequenceID, "Game Play");
  LogEvents::Instance().Event(AnalyticsEvents::GameplayStarted(currentLevel));
}

void GSF_GameController::BuildKeptLevel(Gameplay_Level_Props& level) {
  if (level.levelFile.empty()) return;
  eng::GameObject* root = level.gameLevel.get();
  if (!root) {
    eng::Log::Warning("Gameplay: level '" + level.levelFile +
                      "' has no gameLevel object to build into");
    return;
  }
  std::string error;
  if (BuildLevelInto(level, *root, error)) {
    run->builtLevel = root;
  } else {
    eng::Log::Error("Gameplay: level '" + level.levelFile + "' could not be built: " + error);
    run->levelMissing = true;
  }
}

// Without its track the level cannot be played: say so on the start panel, frozen, and let its
// button lead back to the menu.
void GSF_GameController::ShowMissingLevel(const Gameplay_Level_Props& level) {
  eng::Time::SetTimeScale(0);
  Show(gameplay_UI.instructionPanel, true);
  SetText(gameplay_UI.startInstruction, "Level " + std::to_string(currentLevel + 1) + " (" +
                                            level.levelFile +
                                            ") could not be loaded.\nBack to the menu.");
  // The panel's own title and button say so too, where the layout has them.
  if (eng::GameObject* panel = gameplay_UI.instructionPanel.get()) {
    const std::pair<const char*, const char*> labels[] = {{"Box/Title", "Level missing"},
                                                          {"Box/Play/Label", "MENU"}};
    for (const auto& [path, text] : labels)
      if (eng::Transform* t = panel->transform().Find(path))
        if (eng::Text* label = t->gameObject().GetComponent<eng::Text>()) label->text = text;
  }
}

void GSF_GameController::SetInitialProps() {
  GameManager& gm = GameManager::Instance();
  SaveData& save = SaveData::Instance();
  Show(gameplay_UI.pauseBtn, true);

  // Levels: keep the chosen one, destroy every other level and the other modes' containers.
  for (int i = 0; i < int(modeProps.size()); ++i) {
    auto& levels = modeProps[i].gameplay_Level_Props;
    if (i == gm.currentMode) {
      for (int j = 0; j < int(levels.size()); ++j) {
        eng::GameObject* obj = levels[j].gameLevel.get();
        if (!obj) continue;
        if (j == currentLevel) {
          if (eng::Transform* parent = obj->transform().parent())
            parent->gameObject().SetActive(true);
          obj->SetActive(true);
        } else {
          eng::Destroy(*obj);
        }
      }
    } else if (!levels.empty()) {
      if (eng::GameObject* obj = levels[0].gameLevel.get()) {
        if (eng::Transform* parent = obj->transform().parent())
          eng::Destroy(parent->gameObject());
        else
          eng::Destroy(*obj);
      }
    }
  }

  Gameplay_Level_Props* level = CurrentLevelProps();
  for (int i = 0; i < int(playerProps.size()); ++i) {
    Gameplay_PlayerProps& p = playerProps[i];
    eng::GameObject* player = p.player.get();
    if (i != currentPlayer) {
      if (player) eng::Destroy(*player);
      continue;
    }
    if (eng::GameObject* cam = p.playerCamera.get()) {
      cam->SetActive(true);
      if (eng::Camera* c = cam->GetComponentInChildren<eng::Camera>()) c->SetEnabled(true);
    }
    Show(p.playerControls, true);
    if (!player) continue;
    if (level && level->spawnPoint) {
      eng::Transform& spawn = level->spawnPoint->transform();
      player->transform().SetPosition(spawn.position());
      player->transform().SetRotation(spawn.rotation());
      resetPosition = spawn.position();
      resetRotation = spawn.rotation();
    }
    player->SetActive(true);
    run->activePlayer = player;
    if (!save.isMusic || !save.isSound) DisableSounds(player);
    if (eng::Rigidbody* rb = player->GetComponent<eng::Rigidbody>()) {
      activeCarRB = rb;
      // A teleport of a body that already ran must not carry its old motion.
      rb->MovePosition(resetPosition);
      rb->MoveRotation(resetRotation);
      rb->SetVelocity({0, 0, 0});
      rb->SetAngularVelocity({0, 0, 0});
    }
    if (!p.playerTextures.empty()) SetMaterials();
  }
  ApplyControlsSide();
  ShowLives();

  if (level && level->finishPoint && level->spawnPoint) {
    if (eng::Slider* bar = gameplay_UI.distanceBar.get())
      bar->maxValue = glm::distance(level->spawnPoint->transform().position(),
                                    level->finishPoint->transform().position());
  }
  run->setUp = true;
}

// The kit's pedals are laid out for controls on the right; the other side mirrors them.
void GSF_GameController::ApplyControlsSide() {
  if (SaveData::Instance().isRightControls) return;
  if (currentPlayer < 0 || currentPlayer >= int(playerProps.size())) return;
  eng::GameObject* controls = playerProps[currentPlayer].playerControls.get();
  if (!controls) return;
  for (eng::Transform* child : controls->transform().children()) {
    eng::RectTransform* rt = child->gameObject().GetComponent<eng::RectTransform>();
    if (!rt) continue;
    const float minX = rt->anchorMin.x;
    rt->anchorMin.x = 1 - rt->anchorMax.x;
    rt->anchorMax.x = 1 - minX;
    rt->pivot.x = 1 - rt->pivot.x;
    rt->anchoredPosition.x = -rt->anchoredPosition.x;
  }
}

void GSF_GameController::GamePlaySettings() {
  const SaveData& save = SaveData::Instance();
  if (!save.isMusic) EnableSource(soundProps.bgMusic, false);
  if (!save.isSound) {
    EnableSource(soundProps.countDownSFX, false);
    EnableSource(soundProps.defaultBtnSFX, false);
    EnableSource(soundProps.gameCompleteSFX, false);
    EnableSource(soundProps.loseSFX, false);
    EnableSource(soundProps.winSFX, false);
    EnableSource(soundProps.cheerUpSFX, false);
  }
}

void GSF_GameController::DisableSounds(eng::GameObject* _ref) {
  if (!_ref) return;
  for (eng::AudioSource* s : _ref->GetComponentsInChildren<eng::AudioSource>())
    s->SetEnabled(false);
}

void GSF_GameController::SetMaterials() {
  Gameplay_PlayerProps& p = playerProps[currentPlayer];
  const int paint = GameManager::Instance().selectedTexture;
  if (!p.player) return;
  if (paint < 0 || paint >= int(p.playerTextures.size())) {
    eng::Log::Warning("Gameplay: vehicle " + std::to_string(currentPlayer + 1) + " has no paint " +
                      std::to_string(paint + 1) + "; it keeps its own");
    return;
  }
  Helper::SetTextures(*p.player, p.playerTextures[paint].get());
}

void GSF_GameController::ShowStartInstruction() {
  StartRoutine(StartInstruction());
}

eng::Routine GSF_GameController::StartInstruction() {
  eng::Time::SetTimeScale(0);
  Show(gameplay_UI.instructionPanel, true);
  SetText(gameplay_UI.startInstruction, "");
  std::string text;
  if (Gameplay_Level_Props* level = CurrentLevelProps()) text = level->record.levelInstruction;
  // The level files are shared by every screen; a touch screen names its controls, not keys.
  if (eng::Application::isMobilePlatform()) text = TextForTouch(std::move(text));
  for (char ch : text) {
    if (eng::Text* t = gameplay_UI.startInstruction.get()) t->text.push_back(ch);
    co_await eng::WaitForSecondsRealtime(0.01);
  }
}

void GSF_GameController::StartPlaying() {
  if (run->levelMissing) {
    MainMenu();
    return;
  }
  Show(gameplay_UI.instructionPanel, false);
  // A tutorial message still to be read keeps the clock: it runs from the answer.
  if (IsClockHeldByTutorial()) return;
  eng::Time::SetTimeScale(1);
  TutorialReleasedClock();
}

bool GSF_GameController::IsClockHeldByTutorial() const {
  const GameTutorial* tutorial = eng::FindObjectOfType<GameTutorial>();
  return tutorial && tutorial->HoldsClock() && !run->paused && !run->resultDecided &&
         !(gameplay_UI.instructionPanel && gameplay_UI.instructionPanel->activeInHierarchy());
}

bool GSF_GameController::StartPanelShown() const {
  return gameplay_UI.instructionPanel && gameplay_UI.instructionPanel->activeInHierarchy();
}

void GSF_GameController::TutorialReleasedClock() {
  Gameplay_Level_Props* level = CurrentLevelProps();
  if (level && level->record.isTimeBased && !run->countdownStarted) StartRoutine(TimeManager());
}

// ---------------------------------------------------------------- timer and status

void GSF_GameController::SetTime() {
  if (totalSeconds == 0 && totalMinutes >= 1) {
    --totalMinutes;
    totalSeconds = 60;
  }
  const int minutes = totalSeconds == 60 ? totalMinutes + 1 : totalMinutes;
  const int seconds = totalSeconds == 60 ? 0 : totalSeconds;
  _Minutes = (minutes <= 9 ? _Zero : "") + std::to_string(minutes);
  _Seconds = (seconds <= 9 ? _Zero : "") + std::to_string(seconds);
  levelTime = _Minutes + _Colon + _Seconds;
  SetText(gameplay_UI.levelTime, levelTime);
}

// A level without a start instruction starts its countdown at once, unless a tutorial message
// holds the clock (the tutorial starts on the same first frame, so look one frame later).
eng::Routine GSF_GameController::TimeManagerAfterTutorial() {
  co_await eng::NextFrame();
  if (IsClockHeldByTutorial()) {
    eng::Time::SetTimeScale(0);
    co_return;  // the answer starts it (TutorialReleasedClock)
  }
  if (!run->countdownStarted) StartRoutine(TimeManager());
}

eng::Routine GSF_GameController::TimeManager() {
  run->countdownStarted = true;
  GameManager& gm = GameManager::Instance();
  while ((totalMinutes > 0 || totalSeconds > 0) && !gm.showStats) {
    co_await eng::WaitForSecondsRealtime(1.0);
    if (gm.showStats) break;  // decided during the wait: the clock stands
    if (!timerPaused) {
      Play(soundProps.countDownSFX);
      --totalSeconds;
      SetTime();
    }
  }
  if (totalMinutes > 0 || totalSeconds > 0) co_return;
  Gameplay_Level_Props* level = CurrentLevelProps();
  if (level && level->record.failOnTimeUp && !run->resultDecided) {
    gm.showStats = true;
    run->failReason = "Time is up";
    LevelFailed(2.0f);
  }
}

void GSF_GameController::CheckLevelStatus(float _delay) {
  // A death after the result is decided (a blast after a fatal fall, a fall past the finish)
  // would start a second outcome and pay twice.
  if (run->resultDecided) return;
  Vibrate();
  Gameplay_Level_Props* level = CurrentLevelProps();
  const int chances = level ? level->record.survivalChances : 0;
  if (deathCount >= chances) {
    run->failReason = "Out of lives";
    SetText(gameplay_UI.livesLeft, "0");
    LevelFailed(_delay);
    return;
  }
  ++deathCount;
  ShowLives();
  ResettingVehicle(_delay);
}

int GSF_GameController::LivesLeft() {
  Gameplay_Level_Props* level = CurrentLevelProps();
  return std::max(0, (level ? level->record.survivalChances : 0) + 1 - deathCount);
}

void GSF_GameController::ShowLives() {
  SetText(gameplay_UI.livesLeft, std::to_string(LivesLeft()));
}

void GSF_GameController::Vibrate(float strength, int milliseconds) {
  if (SaveData::Instance().isVibration) eng::Application::Rumble(strength, milliseconds);
}

void GSF_GameController::CalculateDistance() {
  Gameplay_Level_Props* level = CurrentLevelProps();
  if (!level || !level->finishPoint) return;
  eng::GameObject* player = ActivePlayer();
  eng::Slider* bar = gameplay_UI.distanceBar.get();
  if (!player || !bar) return;
  // Through a blast or a fall the bar keeps the distance reached until the respawn.
  if (const auto* v = player->GetComponent<ResettableVehicle>(); v && v->AwaitingReset()) return;
  const float d =
      glm::distance(player->transform().position(), level->finishPoint->transform().position());
  bar->SetValue(bar->maxValue - d);
}

void GSF_GameController::Update() {
  HandleKeys();
  if (run->setUp) CalculateDistance();
}

void GSF_GameController::FixedUpdate() {
  MaintainTilt();
}

void GSF_GameController::HandleKeys() {
  if (run->loading) return;
  // Esc or the gamepad's Start / B: pause while driving, resume from the pause menu.
  if (eng::Input::GetBackKeyDown()) {
    if (run->paused)
      ResumeGame();
    else if (IsDriving())
      PauseGame();
  }
  // Enter or the gamepad's A takes the panel's main button: play, resume, next level (after a
  // mode's last level the next mode's first, after the last mode the menu), retry.
  if (eng::Input::GetKeyDown("return") || eng::Input::GetKeyDown("kp_enter")) {
    auto shown = [](const eng::Ref<eng::GameObject>& o) { return o && o->activeInHierarchy(); };
    if (run->paused)
      ResumeGame();
    else if (shown(gameplay_UI.instructionPanel))
      StartPlaying();
    else if (run->resultShown && shown(gameplay_UI.levelCompletePanel))
      NextLevel();
    else if (run->resultShown && shown(gameplay_UI.gameCompletePanel)) {
      eng::Transform* next = gameplay_UI.gameCompletePanel->transform().Find("Box/Next");
      if (next && next->gameObject().activeSelf())
        NextLevel();
      else
        MainMenu();
    } else if (run->resultShown && shown(gameplay_UI.levelFailPanel))
      RetryLevel();
    else if (!run->resultShown)
      if (GameTutorial* tutorial = eng::FindObjectOfType<GameTutorial>()) tutorial->AnswerShowing();
  }
  // The first tutorial message holds the clock until it is answered. It tells the player to
  // hold the gas, so the gas (a key, a stick, the pedal) answers it too.
  if (IsClockHeldByTutorial()) {
    bool gas = eng::Input::GetAxisRaw("Vertical") > 0.5f;
    for (vkit::Pedal* pedal : eng::FindObjectsOfType<vkit::Pedal>())
      gas = gas || (pedal->kind == vkit::PedalKind::Gas && pedal->pressed());
    GameTutorial* tutorial = eng::FindObjectOfType<GameTutorial>();
    if (gas && tutorial)
      tutorial->AnswerShowing();
    else if (eng::Time::timeScale() > 0)
      eng::Time::SetTimeScale(0);
  }
  // Leaving the window while driving pauses, as the pause button does.
  if (!eng::Application::hasFocus() && IsDriving()) PauseGame();

  // Q / E (gamepad shoulders) hold the tilt buttons.
  const bool back = eng::Input::GetKey("q");
  const bool forward = eng::Input::GetKey("e");
  if (eng::Input::GetKeyDown("q")) RotateAntiClockwise();
  if (eng::Input::GetKeyDown("e")) RotateClockwise();
  if ((eng::Input::GetKeyUp("q") || eng::Input::GetKeyUp("e"))) {
    if (forward)
      RotateClockwise();
    else if (back)
      RotateAntiClockwise();
    else
      OnPointerUp();
  }
}

// ---------------------------------------------------------------- outcome and rewards

void GSF_GameController::CalculateRewardAmount() {
  GameManager& gm = GameManager::Instance();
  SaveData& save = SaveData::Instance();
  Gameplay_Level_Props* level = CurrentLevelProps();
  if (!level) return;
  float t = 0;
  if (level->record.isTimeBased && level->record.timeInSeconds >= 1) {
    const int left = totalMinutes * 60 + totalSeconds;
    float v = float(left - 1) / float(level->record.timeInSeconds);
    v = v * 100.0f;
    v = v * float(level->record.timeReward);
    v = v / 100.0f;
    // With no time left the formula gives -1: a bonus never takes coins away.
    t = std::max(0.0f, std::floor(v));
  }
  const int k = level->record.isKillingIncluded ? gm.totalKills * level->record.perKillReward : 0;
  const float o = level->record.isObjecttiveIncluded
                      ? float(gm.objectivesAchieved * level->record.perObjectiveReward)
                      : 0;
  const int bonus = static_cast<int>((t + o) + float(k));
  save.Coins = SaturatingAdd(save.Coins, bonus);
  totalReward = SaturatingAdd(totalReward, bonus);
  run->reward = float(k) + (o + (t + float(level->record.winReward)));
  const std::string reward = FloatText(run->reward);
  SetText(gameplay_UI.levelCompleteRewardCoins, reward);
  SetText(gameplay_UI.gameCompleterewardCoins, reward);
  const std::string coins = std::to_string(save.Coins);
  SetText(gameplay_UI.levelCompleteTotalCoins, coins);
  SetText(gameplay_UI.levelFailedTotalCoins, coins);
  SetText(gameplay_UI.gameCompleteTotalCoins, coins);
  GSF_SaveLoad::SaveProgress();
}

// The success panels' rows add up: Reward (the win reward with its bonus, doubled once a
// video doubled it) plus Air time is the Total paid for the run; the wallet is the coin badge.
void GSF_GameController::ShowTotals() {
  const float reward = run->doubled ? float(SaturatingAdd(totalReward, totalReward)) : run->reward;
  const float air = float(GameManager::Instance().airTimeReward);
  const std::string rewardText = FloatText(reward);
  SetText(gameplay_UI.levelCompleteRewardCoins, rewardText);
  SetText(gameplay_UI.gameCompleterewardCoins, rewardText);
  const std::string total = FloatText(reward + air);
  SetText(gameplay_UI.levelCompleteTotalCoins, total);
  SetText(gameplay_UI.gameCompleteTotalCoins, total);
}

void GSF_GameController::LevelComplete() {
  if (run->resultDecided) return;  // the finish reports once; a failure already under way wins
  Gameplay_Level_Props* level = CurrentLevelProps();
  if (!level) return;
  run->resultDecided = true;
  run->succeeded = true;
  GameManager& gm = GameManager::Instance();
  SaveData& save = SaveData::Instance();
  gm.showStats = true;
  DisableSounds(ActivePlayer());
  if (currentPlayer >= 0 && currentPlayer < int(playerProps.size()))
    Show(playerProps[currentPlayer].playerControls, false);
  const std::string air = std::to_string(gm.airTimeReward);
  SetText(gameplay_UI.levelCompleteAirTime, air);
  SetText(gameplay_UI.gameCompleteAirTime, air);
  save.Coins = SaturatingAdd(save.Coins, SaturatingAdd(level->record.winReward, gm.airTimeReward));
  totalReward = SaturatingAdd(totalReward, level->record.winReward);
  CalculateRewardAmount();
  ShowTotals();
  StartRoutine(LevelCompleteAction());
}

eng::Routine GSF_GameController::LevelCompleteAction() {
  co_await eng::WaitForSeconds(GameWinDelay);
  GameManager& gm = GameManager::Instance();
  SaveData& save = SaveData::Instance();
  Stop(soundProps.cheerUpSFX);
  Stop(soundProps.bgMusic);
  Play(soundProps.winSFX);

  const int mode = gm.currentMode;
  const int levels = mode >= 0 && mode < int(modeProps.size())
                         ? int(modeProps[mode].gameplay_Level_Props.size())
                         : 0;
  eng::Ref<eng::GameObject> panel;
  if (!gm.dailyLevelFile.empty()) {
    // A day's level opens nothing: it stands outside the modes.
    panel = gameplay_UI.levelCompletePanel;
  } else if (mode == SpecialMode()) {
    // A special level stands alone: it opens nothing, and its next step is the level selection.
    panel = gameplay_UI.levelCompletePanel;
    SetPanelTitle(panel, "Event complete!");
  } else if (currentLevel + 1 == levels) {
    // The panel says what the mode opened (desert after island, mountain after desert).
    std::string opened;
    if (mode == 0)
      opened = save.DesertLevelUnlocked == 0 ? "Desert mode is now open!" : "Desert mode is open.";
    if (mode == 1)
      opened =
          save.MountainLevelUnlocked == 0 ? "Mountain mode is now open!" : "Mountain mode is open.";
    if (mode == 2) opened = "Every mode is open: try the impossible ones.";
    if (mode == 3) opened = "You finished the impossible mode!";
    SetText(gameplay_UI.gameCompleteUnlocked, opened);
    if (mode == 0 && save.DesertLevelUnlocked == 0) save.DesertLevelUnlocked = 1;
    if (mode == 1 && save.MountainLevelUnlocked == 0) save.MountainLevelUnlocked = 1;
    if (auto event = AnalyticsEvents::ModeCompleted(mode)) LogEvents::Instance().Event(*event);
    panel = gameplay_UI.gameCompletePanel;
    // Next starts the mode just opened; after the last mode there is none.
    if (panel)
      if (eng::Transform* next = panel->transform().Find("Box/Next"))
        next->gameObject().SetActive(mode + 1 < int(ModeNames().size()));
  } else {
    int* counter = nullptr;
    switch (mode) {
      case 0:
        counter = &save.IslandLevelUnlocked;
        break;
      case 1:
        counter = &save.DesertLevelUnlocked;
        break;
      case 2:
        counter = &save.MountainLevelUnlocked;
        break;
      case 3:
        counter = &save.ImpossibleLevelUnlocked;
        break;
      default:
        break;
    }
    if (counter && gm.selectedLevel + 1 == *counter) ++*counter;
    if (auto event = AnalyticsEvents::LevelCompleted(mode, currentLevel))
      LogEvents::Instance().Event(*event);
    panel = gameplay_UI.levelCompletePanel;
  }
  Show(panel, true);
  run->resultShown = true;
  SetText(gameplay_UI.totalCoins, std::to_string(save.Coins));
  GSF_SaveLoad::SaveProgress();
  eng::Time::SetTimeScale(0);
  ShowAds(SequenceID);
}

void GSF_GameController::LevelFailed(float _delay) {
  if (run->resultDecided) return;  // one outcome per attempt
  Gameplay_Level_Props* level = CurrentLevelProps();
  if (!level) return;
  run->resultDecided = true;
  GameManager& gm = GameManager::Instance();
  gm.showStats = true;
  DisableSounds(ActivePlayer());
  CalculateRewardAmount();
  SaveData::Instance().Coins = SaturatingAdd(SaveData::Instance().Coins, level->record.loseReward);
  // What the failure paid: the lose reward and the bonus (the Reward row shows the win reward
  // with the bonus; that was not paid).
  SetText(
      gameplay_UI.levelFailedRewardCoins,
      FloatText(run->reward - float(level->record.winReward) + float(level->record.loseReward)));
  if (run->failReason.empty()) run->failReason = "Out of lives";
  level->record.timeReward = 0;
  level->record.perKillReward = 0;
  level->record.perObjectiveReward = 0;
  if (currentPlayer >= 0 && currentPlayer < int(playerProps.size()))
    Show(playerProps[currentPlayer].playerControls, false);
  StartRoutine(LevelFailedAction(_delay));
}

eng::Routine GSF_GameController::LevelFailedAction(float _delay) {
  co_await eng::WaitForSeconds(_delay);
  Stop(soundProps.bgMusic);
  Play(soundProps.loseSFX);
  const int mode = GameManager::Instance().currentMode;
  if (auto event = AnalyticsEvents::LevelFailed(mode, currentLevel))
    LogEvents::Instance().Event(*event);
  SetText(gameplay_UI.levelFailedReason, run->failReason);
  if (mode == SpecialMode()) SetPanelTitle(gameplay_UI.levelFailPanel, "Event failed");
  Show(gameplay_UI.levelFailPanel, true);
  run->resultShown = true;
  const std::string coins = std::to_string(SaveData::Instance().Coins);
  SetText(gameplay_UI.totalCoins, coins);
  // The panel's total was written before the lose reward was added; show the balance it has,
  // and keep it: without this save the lose reward would wait for a save that may never come.
  SetText(gameplay_UI.levelFailedTotalCoins, coins);
  GSF_SaveLoad::SaveProgress();
  eng::Time::SetTimeScale(0);
  ShowAds(SequenceID);
}

void GSF_GameController::DoubleYourReward() {
  // One doubling per finished level: a second completion report must not pay again.
  if (!run->succeeded || run->doubled) {
    eng::Log::Info("Gameplay: reward already doubled or no level finished; nothing paid");
    return;
  }
  run->doubled = true;
  SaveData& save = SaveData::Instance();
  save.Coins = SaturatingAdd(save.Coins, totalReward);
  GSF_SaveLoad::SaveProgress();
  const std::string coins = std::to_string(save.Coins);
  SetText(gameplay_UI.totalCoins, coins);
  SetText(gameplay_UI.levelFailedTotalCoins, coins);
  ShowTotals();
}

// ---------------------------------------------------------------- pause and navigation

void GSF_GameController::ShowAds(int id) {
  GSF_AdsManager::ShowInterstitial(id, "Game Play - Level : " + std::to_string(currentLevel + 1));
}

void GSF_GameController::PauseGame() {
  // The pause inverts the timer flag, so a second pause without a resume would undo it.
  if (run->paused || run->resultShown || run->loading) return;
  run->paused = true;
  timerPaused = !timerPaused;
  ShowAds(SequenceID);
  eng::Time::SetTimeScale(0);
  eng::AudioListener::SetPause(true);
  Show(gameplay_UI.pausePanel, true);
}

void GSF_GameController::ResumeGame() {
  if (!run->paused || run->loading) return;
  run->paused = false;
  eng::Time::SetTimeScale(IsClockHeldByTutorial() ? 0 : 1);
  eng::AudioListener::SetPause(false);
  Show(gameplay_UI.pausePanel, false);
  timerPaused = !timerPaused;
}

void GSF_GameController::RetryLevel() {
  if (run->loading) return;
  LogEvents::Instance().Event(AnalyticsEvents::GameplayToReplayLevel());
  LoadScene(eng::Engine::Current().activeSceneName());
}

void GSF_GameController::NextLevel() {
  if (run->loading) return;
  LogEvents::Instance().Event(AnalyticsEvents::GameplayToNextLevel());
  GameManager& gm = GameManager::Instance();
  if (!gm.dailyLevelFile.empty()) {
    // After the day's level the menu it was started from.
    gm.dailyDate.clear();
    gm.dailyLevelFile.clear();
    LoadScene(std::string(SceneName(PreviousScene)));
    return;
  }
  const int mode = gm.currentMode;
  if (mode == SpecialMode()) {
    LoadScene(std::string(SceneName(Scenes::MyLevelSelection)));
    return;
  }
  const int levels = mode >= 0 && mode < int(modeProps.size())
                         ? int(modeProps[mode].gameplay_Level_Props.size())
                         : 0;
  if (gm.selectedLevel < levels - 1) {
    ++gm.selectedLevel;
  } else if (levels > 0 && mode + 1 < int(ModeNames().size())) {
    // The last level of a mode: on to the first level of the mode it opened.
    gm.currentMode = mode + 1;
    gm.selectedLevel = 0;
  }
  LoadScene(std::string(SceneName(NextScene)));
}

void GSF_GameController::MainMenu() {
  if (run->loading) return;
  LogEvents::Instance().Event(AnalyticsEvents::GameplayToMainMenu());
  GameManager::Instance().dailyDate.clear();
  GameManager::Instance().dailyLevelFile.clear();
  LoadScene(std::string(SceneName(PreviousScene)));
}

void GSF_GameController::LoadScene(std::string levelName) {
  // A second press while the loading panel is up would start a second load.
  run->loading = true;
  Show(gameplay_UI.pausePanel, false);
  Show(gameplay_UI.loadingPanel, true);
  StartRoutine(
      LoadSceneWithProgress(std::move(levelName),
                            LoadingPanel(gameplay_UI.loadingPanel, gameplay_UI.loadProgressText,
                                         gameplay_UI.loadingBarFill, true),
                            LeadInRealTime(1.0)));
}

// ---------------------------------------------------------------- respawn and tilt

void GSF_GameController::ResettingVehicle(float _delay) {
  StartRoutine(ResettingVehicleRoutine(_delay));
}

eng::Routine GSF_GameController::ResettingVehicleRoutine(float _delay) {
  co_await eng::WaitForSecondsRealtime(_delay);
  ResetVehicle();
}

void GSF_GameController::ResetVehicle() {
  eng::Rigidbody* rb = activeCarRB.get();
  if (!rb) return;
  eng::GameObject& car = rb->gameObject();
  car.transform().SetPosition(resetPosition);
  car.transform().SetRotation(resetRotation);
  rb->MovePosition(resetPosition);
  rb->MoveRotation(resetRotation);
  if (ResettableVehicle* vehicle = car.GetComponent<ResettableVehicle>()) {
    vehicle->ResetVehicle();
  } else {
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
  }
  car.SetActive(true);
  // Every zone back to its first state: the built level's with its flip hurdles, and any
  // other zone the scene holds.
  eng::GameObject* built = run->builtLevel.get();
  if (built) ResetBuiltLevel(*built);
  for (TriggerManager* zone : eng::FindObjectsOfType<TriggerManager>()) {
    if (built && zone->transform().IsChildOf(built->transform())) continue;
    zone->ResetObject();
  }
}

void GSF_GameController::RotateClockwise() {
  pointerDown = true;
  positionMultiplier = 1;
}

void GSF_GameController::RotateAntiClockwise() {
  pointerDown = true;
  positionMultiplier = -1;
}

void GSF_GameController::OnPointerUp() {
  pointerDown = false;
}

void GSF_GameController::MaintainTilt() {
  eng::Rigidbody* rb = activeCarRB.get();
  if (!pointerDown || !rb) return;
  const float dt = eng::Time::fixedDeltaTime();
  rb->AddTorque(eng::Vec3(200.0f * positionMultiplier * dt, 0, 0), eng::ForceMode::Acceleration);
}

}  // namespace game
