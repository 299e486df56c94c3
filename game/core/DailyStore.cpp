#include "game/core/DailyStore.h"

#include "engine/platform/DataFolder.h"

namespace game {
namespace {

std::optional<std::filesystem::path>& Folder() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

}  // namespace

const std::filesystem::path& DailyFolder() {
  if (!Folder()) Folder() = eng::DataFolder::Current().root() / "daily";
  return *Folder();
}

void SetDailyFolder(std::filesystem::path folder) {
  Folder() = std::move(folder);
}

std::filesystem::path DailyLevelPath(const std::string& date) {
  return DailyFolder() / (date + ".level.json");
}

std::filesystem::path DailyReplayPath(const std::string& date) {
  return DailyFolder() / (date + ".replay");
}

bool DailyIsKept(const std::string& date) {
  std::error_code ec;
  return std::filesystem::is_regular_file(DailyLevelPath(date), ec) &&
         std::filesystem::is_regular_file(DailyReplayPath(date), ec);
}

}  // namespace game
