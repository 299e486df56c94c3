#pragma once
// A headless run of this program that plays a replay on a scratch data folder and writes the
// run's pose track: it says whether the replay still repeats its run without touching the
// player's data. New records and par ghosts both rest on it. Only where the program can start
// itself (SelfRun.h: Linux desktops, browsers); elsewhere nothing starts.

#include <filesystem>
#include <optional>
#include <string>

namespace game {

// What a replay's run says when it played to its end and did not repeat the stored run; the
// check tells that end from the others (a refused file, a killed run) by it.
inline constexpr const char* kReplayDidNotRepeat = "the replay did not reproduce its run";

// Why a check's run failed, in words, from its exit status and output: the run's own last
// line when it left one, else what the status says. Empty for a run that succeeded.
std::string CheckFailure(int status, const std::string& output);

class ReplayCheck {
 public:
  static bool Supported();

  ReplayCheck() = default;
  ~ReplayCheck();  // waits for a run still going, then removes its scratch folder
  ReplayCheck(const ReplayCheck&) = delete;
  ReplayCheck& operator=(const ReplayCheck&) = delete;

  // Starts the check of `replay`, writing the pose track to `poses`. False with the reason
  // in `error` (also when a check is already running). A daily level's replay brings the
  // day's level file along (`dailyLevel`) into the scratch folder's daily/, where it looks.
  bool Start(const std::filesystem::path& replay, const std::filesystem::path& poses,
             std::string& error, const std::filesystem::path& dailyLevel = {});
  bool running() const { return child_ > 0; }
  // The end of the run: empty while it goes on (or when none was started); true when the
  // replay repeated its run and the track was written. `wait` blocks until it ends.
  std::optional<bool> Poll(bool wait);
  // Ends a run still going; its result is a failure.
  void Stop();
  // After a failed check: why, in words, and whether the replay played to its end and did
  // not repeat its run (not a refused file or a run cut off).
  const std::string& failure() const { return failure_; }
  bool diverged() const { return diverged_; }

 private:
  int child_ = -1;
  std::filesystem::path scratch_;
  std::string failure_;
  bool diverged_ = false;
};

}  // namespace game
