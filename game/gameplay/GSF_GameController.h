#pragma once
// The gameplay screen: one controller per attempt at one level. It keeps the chosen level and
// vehicle of a scene that holds them all (levels come from level files and are built only when
// kept), runs the countdown and the death accounting, decides success or failure, pays and
// saves coins, opens what follows, pauses and navigates through the loading screen, respawns
// the vehicle and applies the tilt buttons. Every way out reloads a scene, so all run-time
// state starts fresh with the scene.
//
// Timing: the countdown, respawn delay, typed instruction and loading lead-in wait in real
// time; the success and failure second halves wait in scaled time. The tilt is applied in
// FixedUpdate. The vehicle calls CheckLevelStatus / LevelComplete; checkpoints write
// resetPosition / resetRotation.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/data/Assets.h"
#include "game/core/Scenes.h"
#include "game/track/LevelFile.h"
#include "game/track/TriggerManager.h"

namespace eng {
class GameObject;
class Transform;
class AudioSource;
class Image;
class Text;
class Slider;
class Rigidbody;
class ParticleSystem;
class Texture;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

struct GamePlay_Sounds {
  eng::Ref<eng::AudioSource> bgMusic;
  eng::Ref<eng::AudioSource> defaultBtnSFX;
  eng::Ref<eng::AudioSource> winSFX;
  eng::Ref<eng::AudioSource> loseSFX;
  eng::Ref<eng::AudioSource> gameCompleteSFX;
  eng::Ref<eng::AudioSource> countDownSFX;
  eng::Ref<eng::AudioSource> cheerUpSFX;

  void Reflect(eng::data::Visitor& v);
};

struct Gameplay_UI {
  eng::Ref<eng::GameObject> pausePanel;
  eng::Ref<eng::GameObject> levelCompletePanel;
  eng::Ref<eng::GameObject> gameCompletePanel;
  eng::Ref<eng::GameObject> levelFailPanel;
  eng::Ref<eng::GameObject> loadingPanel;
  eng::Ref<eng::GameObject> instructionPanel;
  eng::Ref<eng::GameObject> pauseBtn;
  eng::Ref<eng::GameObject> airTimeCanvas;
  eng::Ref<eng::Slider> distanceBar;
  eng::Ref<eng::Text> gameLevel;
  eng::Ref<eng::Text> levelTime;
  eng::Ref<eng::Text> totalCoins;
  eng::Ref<eng::Text> totalKills;
  eng::Ref<eng::Text> startInstruction;
  eng::Ref<eng::Text> loadProgressText;
  eng::Ref<eng::Text> levelCompleteRewardCoins;
  eng::Ref<eng::Text> levelFailedRewardCoins;
  eng::Ref<eng::Text> gameCompleterewardCoins;
  eng::Ref<eng::Text> inGameAirTime;
  eng::Ref<eng::Text> levelCompleteTotalCoins;
  eng::Ref<eng::Text> levelFailedTotalCoins;
  eng::Ref<eng::Text> gameCompleteTotalCoins;
  eng::Ref<eng::Text> levelCompleteAirTime;
  eng::Ref<eng::Text> gameCompleteAirTime;
  eng::Ref<eng::Image> loadingBarFill;
  // What the player is told besides the figures above: lives left on the driving display,
  // why a level was lost, and which mode the last level of a mode opened.
  eng::Ref<eng::Text> livesLeft;
  eng::Ref<eng::Text> levelFailedReason;
  eng::Ref<eng::Text> gameCompleteUnlocked;

  void Reflect(eng::data::Visitor& v);
};

// One level. In the scene a level entry names its level file (`levelFile`, e.g. "island/01")
// and the controller builds it under `gameLevel` only when it keeps that level; the level's
// settings (`record`) then come from the file. An entry without a file is used as configured
// (fixtures): the settings are written in the entry itself, under the record's own keys.
struct Gameplay_Level_Props {
  std::string levelFile;
  eng::Ref<eng::GameObject> gameLevel;
  eng::Ref<eng::GameObject> spawnPoint;
  eng::Ref<eng::GameObject> finishPoint;
  LevelRecord record;

  void Reflect(eng::data::Visitor& v);
};

struct ModeProps {
  std::vector<Gameplay_Level_Props> gameplay_Level_Props;

  void Reflect(eng::data::Visitor& v);
};

struct Gameplay_PlayerProps {
  eng::Ref<eng::GameObject> player;
  eng::Ref<eng::GameObject> playerControls;
  eng::Ref<eng::GameObject> playerCamera;
  std::vector<eng::data::AssetRef<eng::Texture>> playerTextures;

  void Reflect(eng::data::Visitor& v);
};

class GSF_GameController : public eng::Behaviour, public AirTimeDisplayOwner {
 public:
  // Configured.
  GamePlay_Sounds soundProps;
  Gameplay_UI gameplay_UI;
  std::vector<Gameplay_PlayerProps> playerProps;
  std::vector<ModeProps> modeProps;
  eng::Ref<eng::ParticleSystem> blastParticles;
  bool isDebug = false;
  int currentMode = 1;
  int playLevel = 1;
  int currentPlayer = 1;
  int currentTexture = 1;
  Scenes PreviousScene = Scenes::MyMainMenu;
  Scenes NextScene = Scenes::MyGamePlay;
  float GameWinDelay = 2;
  float GameLooseDelay = 2;
  int SequenceID = 3;

  // Run-time (reset by every scene load; a copy of the controller starts from these values).
  int totalMinutes = 0;
  int totalSeconds = 0;
  std::string levelTime;
  std::string _Minutes;
  std::string _Seconds;
  std::string _Zero = "0";
  std::string _Colon = " : ";
  bool timerPaused = false;
  int currentLevel = 0;
  int totalReward = 0;
  bool pointerDown = false;
  eng::Vec3 resetPosition{0, 0, 0};
  eng::Quat resetRotation{1, 0, 0, 0};
  float positionMultiplier = 1;
  eng::Ref<eng::Rigidbody> activeCarRB;
  int deathCount = 0;

  eng::GameObject* AirTimeDisplay() const override { return gameplay_UI.airTimeCanvas.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  // Buttons and callers.
  void StartPlaying();
  void DisableSounds(eng::GameObject* _ref);
  void CheckLevelStatus(float _delay);
  void LevelComplete();
  void LevelFailed(float _delay);
  void DoubleYourReward();
  void PauseGame();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  void ResetVehicle();
  void RotateClockwise();
  void RotateAntiClockwise();
  void OnPointerUp();

  // Rumbles the gamepad when vibration is on (a lost life here; the vehicle's blast).
  static void Vibrate(float strength = 0.7f, int milliseconds = 350);

  // The level and vehicle being played (null before the set-up or when missing).
  Gameplay_Level_Props* CurrentLevelProps();
  eng::GameObject* ActivePlayer() const;
  // The level is being driven: set up, no result decided, not paused, no panel up.
  bool IsDriving() const;
  // The tutorial's first message waits for its answer: the level's clock (time scale, the
  // countdown) waits with it.
  bool IsClockHeldByTutorial() const;
  // The first message was answered: the countdown may start.
  void TutorialReleasedClock();
  // The start panel (the level's instruction) is up.
  bool StartPanelShown() const;
  // A result has been decided (finish reached or failure started) in this attempt.
  bool ResultDecided() const { return run->resultDecided; }
  // Lives left, counting the one being driven: the respawns still allowed plus one.
  int LivesLeft();

  void Reflect(eng::data::Visitor& v);

 private:
  void SetInitialProps();
  void GamePlaySettings();
  void SetMaterials();
  void ShowStartInstruction();
  eng::Routine StartInstruction();
  void SetTime();
  eng::Routine TimeManager();
  eng::Routine TimeManagerAfterTutorial();
  void CalculateDistance();
  void CalculateRewardAmount();
  eng::Routine LevelCompleteAction();
  eng::Routine LevelFailedAction(float _delay);
  void ShowAds(int id);
  void LoadScene(std::string levelName);
  void ResettingVehicle(float _delay);
  eng::Routine ResettingVehicleRoutine(float _delay);
  void MaintainTilt();
  void BuildKeptLevel(Gameplay_Level_Props& level);
  void ShowMissingLevel(const Gameplay_Level_Props& level);
  void ApplyControlsSide();
  void ShowLives();
  void ShowTotals();
  void HandleKeys();

  struct RunState {
    bool setUp = false;
    bool resultDecided = false;
    bool succeeded = false;
    bool doubled = false;
    bool resultShown = false;  // a result panel is up
    bool paused = false;
    bool countdownStarted = false;
    bool loading = false;
    bool levelMissing = false;  // its level file could not be built
    float reward = 0;           // the Reward row: the win (or lose) reward with its bonus
    std::string failReason;     // why the level was lost
    eng::Ref<eng::GameObject> activePlayer;
    eng::Ref<eng::GameObject> builtLevel;  // the kept entry its level file was built into
  };
  eng::Fresh<RunState> run;
};

}  // namespace game
