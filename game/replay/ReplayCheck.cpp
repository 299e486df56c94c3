#include "game/replay/ReplayCheck.h"

#include <string_view>

#include "engine/platform/Files.h"
#include "game/replay/SelfRun.h"

namespace game {
namespace {

// The run's output, kept in its scratch folder.
constexpr const char* kLogName = "run.log";

}  // namespace

std::string CheckFailure(int status, const std::string& output) {
  if (status == 0) return {};
  // The program's own messages start with its name; the last one says why it stopped.
  constexpr std::string_view kPrefix = "skystunt: ";
  std::string said;
  std::string_view rest = output;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.substr(0, kPrefix.size()) == kPrefix) said = line.substr(kPrefix.size());
  }
  if (!said.empty()) return said;
  if (status == 127) return "the program could not be started again";
  if (status < 0) return "the check was stopped before its end";
  return "the check ended with status " + std::to_string(status);
}

bool ReplayCheck::Supported() {
  return CanRunSelf();
}

ReplayCheck::~ReplayCheck() {
  Poll(true);
}

bool ReplayCheck::Start(const std::filesystem::path& replay, const std::filesystem::path& poses,
                        std::string& error, const std::filesystem::path& dailyLevel) {
  if (running()) {
    error = "a check is already running";
    return false;
  }
  failure_.clear();
  diverged_ = false;
  const std::optional<std::filesystem::path> scratch = eng::MakeScratchFolder("check", &error);
  if (!scratch) return false;
  scratch_ = *scratch;
  SelfRunFiles files;
  files.in = {replay.string()};
  files.out = {poses.string()};
  files.log = (scratch_ / kLogName).string();
  if (!dailyLevel.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(scratch_ / "daily", ec);
    std::filesystem::copy_file(dailyLevel, scratch_ / "daily" / dailyLevel.filename(), ec);
    if (ec) {
      error = "cannot copy " + dailyLevel.string() + ": " + ec.message();
      std::filesystem::remove_all(scratch_, ec);
      scratch_.clear();
      return false;
    }
    files.in.push_back((scratch_ / "daily" / dailyLevel.filename()).string());
  }
  // The check dies with the game; the replay then stays pending and is checked at the next
  // start.
  const int pid = RunSelf(
      {"--replay", replay.string(), "--data-dir", scratch_.string(), "--poses", poses.string()},
      error, files);
  if (pid < 0) {
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    scratch_.clear();
    return false;
  }
  child_ = pid;
  return true;
}

std::optional<bool> ReplayCheck::Poll(bool wait) {
  const std::optional<int> status = PollSelf(child_, wait);
  if (!status) return std::nullopt;
  child_ = -1;
  std::string output;
  if (*status != 0) output = eng::ReadWholeFile(scratch_ / kLogName, 1 << 20).text.value_or("");
  failure_ = CheckFailure(*status, output);
  diverged_ = *status != 0 && output.find(kReplayDidNotRepeat) != std::string::npos;
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
  scratch_.clear();
  return *status == 0;
}

void ReplayCheck::Stop() {
  StopSelf(child_, false);
}

}  // namespace game
