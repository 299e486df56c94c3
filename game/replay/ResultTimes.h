#pragma once
// The run's time on the result panels: "Time 15.02 s · Gold medal · Best 14.80 s". The medal
// is earned against the level's par (its bot replay); the best is the player's record, kept
// by runs whose replay has been seen to repeat them. Added to the gameplay controller's
// object when a scene with one loads.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplayCheck.h"

namespace game {

class ResultTimes : public eng::Behaviour {
 public:
  void Start() override;
  void Update() override;

 private:
  double startedAt_ = 0;
  double runTime_ = 0;
  bool decided_ = false, shown_ = false, toldBest_ = false, toldProblem_ = false;
  eng::Ref<eng::GameObject> line_;
};

class LevelSession;

// Puts a ResultTimes beside every gameplay controller that a scene brings. With `recordRuns`
// (the game played through its menus) it records each level run; a finished run is played
// again by a separate headless run of this program on a scratch folder, and only when that
// repeats it exactly does it join the records. Desktop only: elsewhere nothing is recorded.
class ResultTimesSystem : public eng::EngineSystem {
 public:
  ResultTimesSystem();
  ~ResultTimesSystem() override;
  void SceneLoaded() override;
  void SceneUnloading() override;
  void Draw() override;
  bool recordRuns = false;
  // A click by object path (a script's) before the next frame, for the recording.
  void NoteClick(const std::string& path);
  // Set once the last finished run was verified and beat the record.
  bool newBest = false;
  // The time of the run this system recorded, as its replay and the records keep it.
  std::optional<double> lastRunTime;
  const LevelSession* session() const { return session_.get(); }
  // Why the last verified run's record could not be kept (a full disk); empty when it was.
  std::string recordProblem;
  // A finished run's replay is being checked now.
  bool Checking() const { return check_.running(); }

 private:
  void Verify(const Replay& run);
  // A run whose check a stopped game did not see end is checked again now.
  void ResumePendingCheck();
  bool resumed_ = false;
  void Collect(bool wait = false);
  std::unique_ptr<LevelSession> session_;
  bool handled_ = false;
  ReplayCheck check_;  // the run that verifies a finished run
  std::optional<Replay> pending_;
  std::filesystem::path pendingFile_;
};

}  // namespace game
