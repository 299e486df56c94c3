#pragma once
// One level run outside the menus: picks the level, vehicle and paint as the menus would,
// loads the gameplay scene with the profile, and watches the run to its result panel.
// With a replay it feeds the stored frames (clock and input); recording keeps each frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/replay/Replay.h"

namespace eng {
class Engine;
}

namespace game {

class GSF_GameController;

// "island:1", "island:01", "fixture:01". The mode is a folder under content/levels.
// "daily:2027-01-02" is that day's daily level, kept in the daily folder (DailyStore.h).
struct PlayTarget {
  std::string mode;
  int level = 1;
  std::string file;  // a level file elsewhere (the checker's named files); empty: content/levels
  std::string date;  // the daily level's date (mode "daily"); empty for the others
  bool IsDaily() const { return !date.empty(); }
  std::string Name() const;      // "island:01", "daily:2027-01-02"
  std::string FileName() const;  // "island/01", "daily/2027-01-02"
  std::string Path()
      const;  // content/levels/island/01.level.json, <daily folder>/2027-01-02.level.json
};
bool ParsePlayTarget(const std::string& text, PlayTarget& out, std::string& error);
// ModeIndex (game/core/Modes.h) gives a target's mode slot, SpecialMode() the special levels'
// list; -1 for other folders, which are played in the first island slot.
// SHA-256 of the level file's bytes; empty with `error` set when it cannot be read.
std::string LevelFileHash(const std::string& path, std::string& error);

// Plays stored frames' clock readings, then goes on at the last step.
class ReplayClock : public eng::Clock {
 public:
  explicit ReplayClock(std::vector<double> starts) : starts_(std::move(starts)) {}
  double FrameStart() override;

 private:
  std::vector<double> starts_;
  std::size_t next_ = 0;
  double last_ = 0, step_ = 0.02;
};

struct SessionSetup {
  PlayTarget target;
  int vehicle = 1;  // 1-based
  int paint = 1;
  std::uint32_t seed = 12345;
  std::string gameVersion;
};

class LevelSession {
 public:
  // Loads the profile and the gameplay scene for the target; call before the first frame.
  // False with `error` set (unknown level, broken level file, no vehicle of that number).
  bool Begin(eng::Engine& engine, const SessionSetup& setup, std::string& error);
  // Takes over a gameplay scene the game has just loaded (before its first frame), for a
  // run driven through the menus. The load restarted the clock, so the run starts as one
  // from Begin does.
  bool Attach(eng::Engine& engine, const SessionSetup& setup, std::string& error);
  ~LevelSession();

  // Keeps every frame's clock reading and input from now on.
  void StartRecording();
  // Feeds the replay's frames in place of any device (call after Begin, before frames).
  void StartPlaying(const Replay& replay);
  // Clicks recorded before the next frame (a script's clicks by path).
  void NoteClick(const std::string& path);
  // For the replay: applies the clicks stored before frame `index` (0-based).
  void ApplyClicks(std::size_t index);

  // Called after every frame; notes when the result is decided and when its panel shows.
  void AfterFrame();
  bool Done() const { return done_; }
  bool Decided() const { return decided_; }
  RunOutcome Outcome() const;
  // SHA-256 of the run's state: every object's activity and pose, every body's motion and
  // the controller's figures.
  std::string StateDigest() const;
  // The driven vehicle's pose now and the time since the run's origin; false without one.
  bool VehiclePose(double& t, eng::Vec3& position, eng::Quat& rotation) const;
  // The replay of what was recorded so far (outcome and digest as of now).
  Replay TakeReplay() const;

  // The driven vehicle's object name and the digest of its prefab file (empty without one).
  std::string VehicleName() const;
  std::string VehicleHash() const;
  // Empty when `replay` was driven with this session's vehicle; else why not. A vehicle whose
  // prefab changed since is allowed, with a warning.
  std::string VehicleMismatch(const Replay& replay) const;
  // Empty when `replay` starts from this session's start (the clock as every level starts
  // it); else how it differs. The replay's own clock numbers are never taken.
  std::string StartMismatch(const Replay& replay) const;

  GSF_GameController* controller() const;
  eng::Engine* engine() const { return engine_; }
  const SessionSetup& setup() const { return setup_; }

 private:
  eng::Engine* engine_ = nullptr;
  bool tapped_ = false;
  Replay::Origin origin_;
  SessionSetup setup_;
  std::string levelHash_;
  int coinsBefore_ = 0;
  bool decided_ = false, done_ = false;
  double decidedAt_ = 0;
  bool recording_ = false;
  std::vector<ReplayFrame> frames_;
  std::vector<std::string> pendingClicks_;
  const Replay* playing_ = nullptr;
  Replay played_;
};

// Watches a session after every frame (windowed runs, scripts) and says once when it ends.
class SessionWatcher : public eng::EngineSystem {
 public:
  int order() const override { return 100000; }
  void Draw() override;
  LevelSession* session = nullptr;
  std::function<void()> onDone;

 private:
  bool told_ = false;
};

class PoseTrack;

// The setup `replay` was recorded with (its vehicle, paint and seed) on `target`.
SessionSetup SetupOf(const Replay& replay, const PlayTarget& target,
                     const std::string& gameVersion);
// Its frames' clock readings, for the ReplayClock of the engine that plays it.
std::vector<double> FrameStarts(const Replay& replay);

struct ReplayedRun {
  RunOutcome outcome;
  std::string digest;  // the end state's
  bool ended = false;  // it reached its result panel
};
// Plays `replay` to its end in a fresh `engine` made with a ReplayClock of its readings: the
// level file and the vehicle must be the replay's (another game version is allowed); then the
// session feeds its frames and clicks, and collects the vehicle's poses into `poses` when
// given. False with `error` on a refusal.
bool PlayReplay(eng::Engine& engine, const SessionSetup& setup, const Replay& replay,
                ReplayedRun& out, std::string& error, PoseTrack* poses = nullptr);

// Plays `replay` headless in `engine` (made with a ReplayClock of its readings) to its end:
// the session's outcome and digest afterwards. False with `error` on a refusal: another
// game version is allowed, another level file or vehicle is not.
bool CheckReplayMatches(const Replay& replay, const SessionSetup& setup,
                        const std::string& levelHash, std::string& error);

}  // namespace game
