// Fuzz target for the save-file loader: any bytes in SavedGame.json must load or become a
// new game, never crash, and leave a valid save file plus (when damaged) the original bytes
// kept aside. Also checks that a record read from any accepted file survives a round trip.

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/SaveData.h"

namespace fs = std::filesystem;
using game::GSF_SaveLoad;
using game::SaveData;

namespace {

fs::path Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("savefile-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(d);
    eng::Log::SetEcho(false);
    eng::DataFolder::SetOverride(d);
    GSF_SaveLoad::ForgetFilePath();
    return d;
  }();
  return dir;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const fs::path dir = Folder();
  const fs::path file = dir / "SavedGame.json";

  // Pure parse: accepted input must round-trip through the one writer unchanged.
  SaveData parsed;
  const bool accepted = GSF_SaveLoad::Deserialize(input, parsed).empty();
  if (accepted) {
    SaveData again;
    if (!GSF_SaveLoad::Deserialize(GSF_SaveLoad::Serialize(parsed), again).empty()) std::abort();
    if (GSF_SaveLoad::Serialize(again) != GSF_SaveLoad::Serialize(parsed)) std::abort();
  }

  // Whole load through the file system.
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  { std::ofstream(file, std::ios::binary) << input; }
  SaveData::Instance() = SaveData();
  eng::Log::Clear();
  GSF_SaveLoad::LoadProgress();

  SaveData check;
  if (!GSF_SaveLoad::Deserialize(Read(file), check).empty() && accepted) std::abort();
  if (!accepted) {
    // The file now is a fresh save, and the damaged bytes are kept aside untouched.
    if (!GSF_SaveLoad::Deserialize(Read(file), check).empty()) std::abort();
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().rfind("SavedGame.json.damaged-", 0) == 0) {
        if (Read(e.path()) != input) std::abort();
        ++kept;
      }
    }
    if (kept != 1) std::abort();
    if (!(SaveData::Instance().Coins == 0 && SaveData::Instance().IslandLevelUnlocked == 1))
      std::abort();
  }
  return 0;
}
