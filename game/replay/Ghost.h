#pragma once
// The ghost car: a translucent copy of the driven vehicle's look that follows the pose track
// of the player's best run of the level with that vehicle, or else of the level's par run
// (its bot replay). It has no body, collider or trigger and keeps the default tag, so the
// run it is shown in goes exactly as without it. On unless the preference "ghost" is 0.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "game/replay/PoseTrack.h"
#include "game/replay/ReplayCheck.h"

namespace game {

// The preference key; 1 (the default) shows the ghost, 0 hides it.
inline constexpr const char* kGhostPref = "ghost";
bool GhostWanted();

class GhostCar : public eng::Behaviour {
 public:
  std::shared_ptr<const PoseTrack> track;
  double origin = 0;  // the engine's time when the level's scene loaded
  void Update() override;
  // The time into the run the ghost shows now.
  double RunTime() const;

 private:
  bool built_ = false;
};

// The ghost's track for a level and vehicle, from the data folder: the best run's track
// beside its replay in replays/, else the par run's in cache/ (named by the par replay's
// SHA-256). Empty when there is none yet.
struct GhostSource {
  std::filesystem::path track;      // where the track is, or would be cached
  std::filesystem::path parReplay;  // set when the track is the par run's
  std::string parHash;
};
GhostSource FindGhostSource(const std::filesystem::path& dataRoot, const std::string& level,
                            int vehicle, const std::filesystem::path& levelFile);
// replays/island-01-v1.replay -> replays/island-01-v1.poses
std::filesystem::path TrackBeside(const std::filesystem::path& replay);

// Puts a ghost into every level scene when wanted and a track is there. With `makeTracks`
// a missing par track is made by a headless run of this program on a scratch folder (its
// replay must repeat), cached, and the ghost joins the run once it is ready.
class GhostSystem : public eng::EngineSystem {
 public:
  ~GhostSystem() override;
  void SceneLoaded() override;
  void SceneUnloading() override;
  void Draw() override;
  bool show = false;
  bool makeTracks = false;

 private:
  // False when the track is damaged (said in the log).
  bool Place(const std::filesystem::path& track);
  void Collect(bool wait);
  static std::filesystem::path PartOf(const std::filesystem::path& track);
  ReplayCheck check_;
  std::filesystem::path making_;
  std::string makingHash_;
  bool decided_ = false, placed_ = false;
  int scene_ = 0, makingScene_ = -1;
  std::set<std::string> failed_;  // par replays whose run did not repeat
  double origin_ = 0;
  bool inLevel_ = false;
};

}  // namespace game
