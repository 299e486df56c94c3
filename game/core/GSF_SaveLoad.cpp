#include "game/core/GSF_SaveLoad.h"

#include <openssl/evp.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/SaveData.h"

namespace game {

using ordered_json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::string GSF_SaveLoad::filePath;

namespace {

constexpr const char* kFileName = "SavedGame.json";

// Layout shared by the file and the digest input: two spaces per level, one member a line.
constexpr int kIndent = 2;

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

ordered_json PlayerToJson(const PlayerProps& p) {
  ordered_json j = ordered_json::object();
  j["playerName"] = p.playerName;
  j["playerHealth"] = p.playerHealth;
  j["playerDamage"] = p.playerDamage;
  j["playerRange"] = p.playerRange;
  j["isLocked"] = p.isLocked;
  return j;
}

ordered_json RecordToJson(const SaveData& s) {
  ordered_json j = ordered_json::object();
  j["IslandLevelUnlocked"] = s.IslandLevelUnlocked;
  j["DesertLevelUnlocked"] = s.DesertLevelUnlocked;
  j["MountainLevelUnlocked"] = s.MountainLevelUnlocked;
  j["ImpossibleLevelUnlocked"] = s.ImpossibleLevelUnlocked;
  j["EventsUnlocked"] = s.EventsUnlocked;
  j["SelectedAvatar"] = s.SelectedAvatar;
  j["ProfileName"] = s.ProfileName;
  j["ProfileCreated"] = s.ProfileCreated;
  j["isSound"] = s.isSound;
  j["isMusic"] = s.isMusic;
  j["isVibration"] = s.isVibration;
  j["isRightControls"] = s.isRightControls;
  j["Coins"] = s.Coins;
  ordered_json players = ordered_json::array();
  for (const auto& p : s.Players) players.push_back(PlayerToJson(p));
  j["Players"] = std::move(players);
  j["hashOfSaveData"] = s.hashOfSaveData;
  return j;
}

// Member readers: a present member of the wrong type is a fault; a missing one keeps the value.
struct Reader {
  const ordered_json& obj;
  std::string where;  // "" for the top level, "Players[3]." inside the list
  std::string fault;

  const ordered_json* Find(const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
  }
  void Fail(const char* key, const char* expected, const ordered_json& v) {
    if (fault.empty())
      fault = "member '" + where + key + "' should be " + expected + " but is " + v.type_name();
  }
  void Int(const char* key, int& out) {
    const ordered_json* v = Find(key);
    if (!v) return;
    if (!v->is_number()) return Fail(key, "a number", *v);
    // 3.0 is accepted as 3; a fraction or a value beyond int is not a count.
    const double d = v->get<double>();
    const bool whole = v->is_number_integer() || d == std::trunc(d);
    const bool inRange = v->is_number_unsigned()
                             ? v->get<std::uint64_t>() <= std::uint64_t(kIntMax)
                             : (v->is_number_integer() ? (v->get<std::int64_t>() >= kIntMin &&
                                                          v->get<std::int64_t>() <= kIntMax)
                                                       : (d >= kIntMin && d <= kIntMax));
    if (!whole || !inRange) {
      if (fault.empty())
        fault = "member '" + where + key + "' should be a whole number in int range";
      return;
    }
    out = v->is_number_integer() ? int(v->get<std::int64_t>()) : int(d);
  }
  void Bool(const char* key, bool& out) {
    const ordered_json* v = Find(key);
    if (!v) return;
    if (v->is_boolean())
      out = v->get<bool>();
    else
      Fail(key, "a boolean", *v);
  }
  void String(const char* key, std::string& out) {
    const ordered_json* v = Find(key);
    if (!v) return;
    if (v->is_string())
      out = v->get<std::string>();
    else
      Fail(key, "a string", *v);
  }
};

}  // namespace

const std::string& GSF_SaveLoad::FilePath() {
  if (filePath.empty()) filePath = eng::DataFolder::Current().Path(kFileName).string();
  return filePath;
}

void GSF_SaveLoad::ForgetFilePath() {
  filePath.clear();
}

std::string GSF_SaveLoad::HashGenerator(std::string_view saveContent) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(saveContent.data(), saveContent.size(), digest, &length, EVP_sha256(), nullptr) !=
      1) {
    eng::Log::Error("SHA-256 digest failed");
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xF];
  }
  return out;
}

std::string GSF_SaveLoad::Serialize(const SaveData& record) {
  // Invalid UTF-8 in a typed name is replaced rather than aborting the save.
  return RecordToJson(record).dump(kIndent, ' ', false, ordered_json::error_handler_t::replace);
}

std::string GSF_SaveLoad::Deserialize(std::string_view text, SaveData& into) {
  ordered_json doc = ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) return "it is not valid JSON";
  if (!doc.is_object())
    return std::string("it holds a JSON ") + doc.type_name() + ", not an object";

  SaveData next = into;  // read into a copy so a fault half-way changes nothing
  Reader r{doc, "", ""};
  r.Int("IslandLevelUnlocked", next.IslandLevelUnlocked);
  r.Int("DesertLevelUnlocked", next.DesertLevelUnlocked);
  r.Int("MountainLevelUnlocked", next.MountainLevelUnlocked);
  r.Int("ImpossibleLevelUnlocked", next.ImpossibleLevelUnlocked);
  r.Int("EventsUnlocked", next.EventsUnlocked);
  r.Int("SelectedAvatar", next.SelectedAvatar);
  r.String("ProfileName", next.ProfileName);
  r.Bool("ProfileCreated", next.ProfileCreated);
  r.Bool("isSound", next.isSound);
  r.Bool("isMusic", next.isMusic);
  r.Bool("isVibration", next.isVibration);
  r.Bool("isRightControls", next.isRightControls);
  r.Int("Coins", next.Coins);
  if (auto it = doc.find("Players"); it != doc.end()) {
    if (!it->is_array()) {
      r.Fail("Players", "an array", *it);
    } else {
      next.Players.clear();
      for (std::size_t i = 0; i < it->size() && r.fault.empty(); ++i) {
        const ordered_json& item = (*it)[i];
        std::string where = "Players[" + std::to_string(i) + "]";
        if (!item.is_object()) {
          r.fault = "member '" + where + "' should be an object but is " + item.type_name();
          break;
        }
        PlayerProps p;
        Reader pr{item, where + ".", ""};
        pr.String("playerName", p.playerName);
        pr.Int("playerHealth", p.playerHealth);
        pr.Int("playerDamage", p.playerDamage);
        pr.Int("playerRange", p.playerRange);
        pr.Bool("isLocked", p.isLocked);
        if (!pr.fault.empty()) r.fault = pr.fault;
        next.Players.push_back(std::move(p));
      }
    }
  }
  r.String("hashOfSaveData", next.hashOfSaveData);
  if (!r.fault.empty()) return r.fault;
  into = std::move(next);
  return {};
}

void GSF_SaveLoad::LoadProgress() {
  const fs::path path = FilePath();
  SaveData& live = SaveData::Instance();
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) {
    std::string fault;
    if (std::optional<std::string> text = eng::ReadTextFile(path)) {
      fault = Deserialize(*text, live);
      if (fault.empty()) {
        eng::Log::Info("Game Load Successful --> " + path.string());
        return;
      }
    } else {
      fault = "it cannot be read";
    }
    // Damaged: keep it for inspection and start over with the defaults.
    std::optional<fs::path> aside = eng::MoveAside(path);
    live = SaveData();
    if (!aside) {
      eng::Log::Error("Save file " + path.string() + " is damaged (" + fault +
                      ") and could not be moved aside; playing with the defaults");
      return;  // never write over a damaged file that could not be kept
    }
    eng::Log::Warning("Save file " + path.string() + " is damaged (" + fault + "); kept as " +
                      aside->string() + ", starting a new game");
  }
  eng::Log::Info("New Game Creation Successful --> " + path.string());
  SaveProgress();
}

void GSF_SaveLoad::SaveProgress() {
  SaveData& live = SaveData::Instance();
  const SaveData copy(live.IslandLevelUnlocked, live.DesertLevelUnlocked,
                      live.MountainLevelUnlocked, live.ImpossibleLevelUnlocked, live.EventsUnlocked,
                      live.Coins, live.isSound, live.isMusic, live.isVibration,
                      live.isRightControls, live.Players);
  live.hashOfSaveData = HashGenerator(Serialize(copy));
  // Writes whole or not at all; a failure is logged with the path by the writer.
  if (!eng::WriteFileAtomic(FilePath(), Serialize(live)))
    eng::Log::Error("Progress not saved to " + FilePath());
}

void GSF_SaveLoad::DeleteProgress() {
  eng::DeleteFile(FilePath());
}

}  // namespace game
