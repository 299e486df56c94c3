// The kill trial's driver. "run DIR" saves without end through the real save file and
// preference code, printing "save N" and "prefs N" once each write has returned; the trial
// script kills it at random moments. "check DIR SAVED PREFS" then says whether what is on
// disk is the last confirmed version or the one being written, whole and with a matching
// digest, and how many temporaries are left beside the files.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/internal/PrefsFormat.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/SaveData.h"

namespace fs = std::filesystem;
using game::GSF_SaveLoad;
using game::PlayerProps;
using game::SaveData;

namespace {

// The record for version n: its size changes with n, so a torn write cannot pass as whole.
void Fill(SaveData& s, int n) {
  s.Coins = n;
  s.ProfileName = "run " + std::to_string(n);
  s.Players.assign(std::size_t(n % 7),
                   PlayerProps{"car " + std::to_string(n), n, 2, 3, n % 2 == 0});
}

std::string Blob(int n) {
  return std::string(std::size_t(n % 3000), 'p');
}

void Say(const char* what, int n) {
  char line[64];
  const int len = std::snprintf(line, sizeof line, "%s %d\n", what, n);
  (void)!::write(1, line, std::size_t(len));  // unbuffered: a kill loses no confirmed line
}

void Open(const fs::path& dir) {
  eng::Log::SetEcho(false);
  eng::DataFolder::SetOverride(dir);
  GSF_SaveLoad::ForgetFilePath();
  eng::Prefs::SetCurrent(eng::Prefs::InFolder(eng::DataFolder::Current()));
  GSF_SaveLoad::LoadProgress();
}

int Run(const fs::path& dir) {
  Open(dir);
  SaveData& live = SaveData::Instance();
  int saved = live.Coins;
  int prefs = eng::Prefs::Current().GetInt("counter");
  for (;;) {
    Fill(live, ++saved);
    GSF_SaveLoad::SaveProgress();
    Say("save", saved);
    eng::Prefs& p = eng::Prefs::Current();
    p.SetString("blob", Blob(prefs + 1));  // the blob first: the counter names a whole pair
    p.SetInt("counter", ++prefs);
    Say("prefs", prefs);
  }
}

std::optional<std::string> Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Check(const fs::path& dir, int saved, int prefs) {
  std::string fault;
  auto lost = [&](const std::string& why) {
    if (fault.empty()) fault = why;
  };
  int coins = -1, counter = -1, temps = 0;

  const auto text = Slurp(dir / "SavedGame.json");
  if (!text) {
    if (saved > 0) lost("the save file is gone");
  } else {
    SaveData d;
    const std::string why = GSF_SaveLoad::Deserialize(*text, d);
    if (!why.empty()) {
      lost("the save file does not load: " + why);
    } else {
      coins = d.Coins;
      SaveData expect;
      Fill(expect, coins);
      const SaveData copy(d.IslandLevelUnlocked, d.DesertLevelUnlocked, d.MountainLevelUnlocked,
                          d.ImpossibleLevelUnlocked, d.EventsUnlocked, d.Coins, d.isSound,
                          d.isMusic, d.isVibration, d.isRightControls, d.Players);
      if (GSF_SaveLoad::Serialize(d) != *text) lost("the save file is not one whole write");
      if (d.hashOfSaveData != GSF_SaveLoad::HashGenerator(GSF_SaveLoad::Serialize(copy)))
        lost("the save file's digest does not match its content");
      if (coins > 0 && (d.ProfileName != expect.ProfileName || d.Players != expect.Players))
        lost("the save file mixes two versions");
      if (coins != saved && coins != saved + 1)
        lost("the save file holds version " + std::to_string(coins) + ", not " +
             std::to_string(saved) + " or the next");
    }
  }

  if (const auto ptext = Slurp(dir / eng::Prefs::kFileName)) {
    std::string why;
    const auto values = eng::internal::ParsePrefs(*ptext, &why);
    if (!values) {
      lost("the preferences do not load: " + why);
    } else {
      auto get = [&](const char* key) { return values->find(key); };
      counter = get("counter") == values->end() ? 0 : std::get<int>(get("counter")->second);
      const std::string blob =
          get("blob") == values->end() ? "" : std::get<std::string>(get("blob")->second);
      if (counter != prefs && counter != prefs + 1)
        lost("the preferences hold version " + std::to_string(counter) + ", not " +
             std::to_string(prefs) + " or the next");
      if (blob != Blob(counter) && blob != Blob(counter + 1))
        lost("the preferences mix two versions");
    }
  } else if (prefs > 0) {
    lost("the preferences are gone");
  }

  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) ++temps;
    if (name.find(".damaged-") != std::string::npos) lost("a file was found damaged: " + name);
  }
  // One write in flight per store at the moment of the kill, at most.
  if (temps > 2) lost(std::to_string(temps) + " temporaries pile up");

  std::printf("%s save=%d prefs=%d temps=%d%s%s\n", fault.empty() ? "intact" : "LOST", coins,
              counter, temps, fault.empty() ? "" : ": ", fault.c_str());
  return fault.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "run" && argc == 3) return Run(argv[2]);
  if (mode == "start" && argc == 3) {  // one start-up only: what a later launch cleans up
    Open(argv[2]);
    return 0;
  }
  if (mode == "check" && argc == 5) return Check(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: %s run DIR | start DIR | check DIR SAVED PREFS\n", argv[0]);
  return 2;
}
