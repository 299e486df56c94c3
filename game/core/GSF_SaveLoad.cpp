#include "game/core/GSF_SaveLoad.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "game/core/PrizeClaim.h"
#include "game/core/SaveData.h"

namespace game {

using ordered_json = nlohmann::ordered_json;
namespace fs = std::filesystem;

std::string GSF_SaveLoad::filePath;
bool GSF_SaveLoad::keptDamaged = false;
std::string GSF_SaveLoad::saveProblem;

namespace {

constexpr const char* kFileName = "SavedGame.json";

// Layout shared by the file and the digest input: two spaces per level, one member a line.
constexpr int kIndent = 2;

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// A save file nests three levels deep; anything far deeper is not ours, and parsing it
// recursively could exhaust the stack.
constexpr int kMaxDepth = 64;

// A fault message quotes at most this much of the file.
constexpr std::size_t kMaxFaultText = 200;

template <class T>
constexpr bool kIsList = false;
template <class T>
constexpr bool kIsList<std::vector<T>> = true;

template <class T>
concept Record = requires(T& r) {
  T::ForEachField(r, [](const char*, auto&, auto) {});
};

// The writer: records become objects in field-list order, lists become arrays.
template <class T>
ordered_json ToJson(const T& value) {
  if constexpr (Record<T>) {
    ordered_json j = ordered_json::object();
    T::ForEachField(value,
                    [&](const char* key, const auto& field, auto) { j[key] = ToJson(field); });
    return j;
  } else if constexpr (kIsList<T>) {
    ordered_json j = ordered_json::array();
    for (const auto& item : value) j.push_back(ToJson(item));
    return j;
  } else {
    return ordered_json(value);
  }
}

// The reader: a present member of the wrong type is a fault; a missing one keeps the value.
// `where` names the member for the message ("Coins", "Players[3].isLocked").
struct Reader {
  std::string fault;

  void Fail(const std::string& where, const char* expected, const ordered_json& v) {
    if (fault.empty())
      fault = "member '" + where + "' should be " + expected + " but is " + v.type_name();
  }

  void Read(const ordered_json& v, int& out, const std::string& where) {
    if (!v.is_number()) return Fail(where, "a number", v);
    // 3.0 is accepted as 3; a fraction or a value beyond int is not a count.
    const double d = v.get<double>();
    const bool whole = v.is_number_integer() || d == std::trunc(d);
    const bool inRange = v.is_number_unsigned()
                             ? v.get<std::uint64_t>() <= std::uint64_t(kIntMax)
                             : (v.is_number_integer() ? (v.get<std::int64_t>() >= kIntMin &&
                                                         v.get<std::int64_t>() <= kIntMax)
                                                      : (d >= kIntMin && d <= kIntMax));
    if (!whole || !inRange) {
      if (fault.empty()) fault = "member '" + where + "' should be a whole number in int range";
      return;
    }
    out = v.is_number_integer() ? int(v.get<std::int64_t>()) : int(d);
  }
  void Read(const ordered_json& v, bool& out, const std::string& where) {
    if (v.is_boolean())
      out = v.get<bool>();
    else
      Fail(where, "a boolean", v);
  }
  void Read(const ordered_json& v, std::string& out, const std::string& where) {
    if (v.is_string())
      out = v.get<std::string>();
    else
      Fail(where, "a string", v);
  }
  template <class T>
  void Read(const ordered_json& v, std::vector<T>& out, const std::string& where) {
    if (!v.is_array()) return Fail(where, "an array", v);
    out.clear();
    for (std::size_t i = 0; i < v.size() && fault.empty(); ++i) {
      T item{};  // a member missing from an entry keeps the entry's default
      Read(v[i], item, where + "[" + std::to_string(i) + "]");
      out.push_back(std::move(item));
    }
  }
  template <Record T>
  void Read(const ordered_json& v, T& out, const std::string& where) {
    if (!v.is_object()) return Fail(where, "an object", v);
    T::ForEachField(out, [&](const char* key, auto& field, auto) {
      if (!fault.empty()) return;
      if (auto it = v.find(key); it != v.end())
        Read(*it, field, where.empty() ? std::string(key) : where + "." + key);
    });
  }
};

// Deepest nesting of arrays and objects in `text`, counted outside strings; stops counting
// once past `limit`.
int NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The parser's message without the library's "[json.exception.parse_error.101] " tag, and
// short enough for one log line.
std::string ParseFault(const std::exception& e) {
  std::string what = e.what();
  if (what.starts_with("[json.exception.")) {
    if (auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
  }
  if (what.size() > kMaxFaultText) what = what.substr(0, kMaxFaultText) + "...";
  return "it is not valid JSON (" + what + ")";
}

}  // namespace

const std::string& GSF_SaveLoad::FilePath() {
  if (filePath.empty()) filePath = eng::DataFolder::Current().Path(kFileName).string();
  return filePath;
}

void GSF_SaveLoad::ForgetFilePath() {
  filePath.clear();
  keptDamaged = false;
  saveProblem.clear();
}

std::string GSF_SaveLoad::HashGenerator(std::string_view saveContent) {
  unsigned char digest[SHA256_DIGEST_SIZE];
  const unsigned int length = SHA256_DIGEST_SIZE;
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, saveContent.size(), reinterpret_cast<const uint8_t*>(saveContent.data()));
  sha256_digest(&ctx, length, digest);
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
  return ToJson(record).dump(kIndent, ' ', false, ordered_json::error_handler_t::replace);
}

std::string GSF_SaveLoad::Deserialize(std::string_view text, SaveData& into) {
  if (NestingDepth(text, kMaxDepth) > kMaxDepth)
    return "it nests arrays or objects more than " + std::to_string(kMaxDepth) + " levels deep";
  ordered_json doc;
  try {
    doc = ordered_json::parse(text.begin(), text.end());
  } catch (const ordered_json::exception& e) {
    // A number beyond a double names the member that holds it.
    if (const std::string overflow = eng::DescribeNumberOverflow(text, e.what()); !overflow.empty())
      return overflow;
    return ParseFault(e);
  }
  if (!doc.is_object())
    return std::string("it holds a JSON ") + doc.type_name() + ", not an object";

  SaveData next = into;  // read into a copy so a fault half-way changes nothing
  Reader r;
  r.Read(doc, next, "");
  if (!r.fault.empty()) return r.fault;
  into = std::move(next);
  return {};
}

void GSF_SaveLoad::LoadProgress() {
  const fs::path path = FilePath();
  SaveData& live = SaveData::Instance();
  eng::RemoveStaleTemporaries(path);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) {
    std::string fault;
    eng::FileRead read = eng::ReadWholeFile(path, eng::kMaxDataFileBytes);
    if (read.text) {
      fault = Deserialize(*read.text, live);
      if (fault.empty()) {
        keptDamaged = false;
        eng::Log::Info("Game Load Successful --> " + path.string());
        SettlePendingPrize();
        return;
      }
    } else if (read.systemError != 0) {
      // Intact as far as anyone knows, only unreadable now (its permissions, a failing disk):
      // it stays where it is, untouched, and this run saves nothing over it.
      live = SaveData();
      keptDamaged = true;
      saveProblem =
          "the save file cannot be read (" + read.error + "); progress is not saved this run";
      eng::Log::Error("Save file " + path.string() + " cannot be read (" + read.error +
                      "); it is left as it is, the game runs with a fresh profile, and progress "
                      "will not be saved this run so that the file is not replaced");
      return;
    } else {
      fault = "it cannot be read: " + (read.missing ? std::string("it is gone") : read.error);
    }
    // Damaged: keep it for inspection and start over with the defaults.
    std::optional<fs::path> aside = eng::MoveAside(path);
    live = SaveData();
    if (!aside) {
      // Never write over a damaged file that could not be kept: every later save of this
      // process is refused, from whichever screen it comes.
      keptDamaged = true;
      saveProblem = "the save file is damaged and could not be moved aside";
      eng::Log::Error("Save file " + path.string() + " is damaged (" + fault +
                      ") and could not be moved aside; playing with the defaults, and progress "
                      "will not be saved this run so that the file stays as it is");
      return;
    }
    eng::Log::Warning("Save file " + path.string() + " is damaged (" + fault + "); kept as " +
                      aside->string() + ", starting a new game");
  }
  // The creation message only once the new file is really there.
  if (Write()) {
    eng::Log::Info("New Game Creation Successful --> " + path.string());
    SettlePendingPrize();
  }
}

void GSF_SaveLoad::SaveProgress() {
  Write();
}

bool GSF_SaveLoad::Write() {
  if (keptDamaged) {
    eng::Log::Error("Progress not saved: " + FilePath() +
                    " could not be read or moved aside, so it is left as it is");
    return false;
  }
  SaveData& live = SaveData::Instance();
  const SaveData copy(live.IslandLevelUnlocked, live.DesertLevelUnlocked,
                      live.MountainLevelUnlocked, live.ImpossibleLevelUnlocked, live.EventsUnlocked,
                      live.Coins, live.isSound, live.isMusic, live.isVibration,
                      live.isRightControls, live.Players);
  live.hashOfSaveData = HashGenerator(Serialize(copy));
  // Writes whole or not at all; the writer logs the step and the system's reason.
  std::string why;
  if (!eng::WriteFileAtomic(FilePath(), Serialize(live), &why)) {
    const fs::path folder = fs::path(FilePath()).parent_path();
    std::error_code ec;
    saveProblem = !folder.empty() && !fs::is_directory(folder, ec)
                      ? "the data folder " + folder.string() + " is not a folder"
                      : why;
    eng::Log::Error("Progress not saved to " + FilePath() + ": " + why +
                    "; the game goes on, but what is won now is lost when it closes");
    return false;
  }
  saveProblem.clear();
  return true;
}

void GSF_SaveLoad::DeleteProgress() {
  // A reset asked for by the player also lets a kept damaged file go.
  if (eng::DeleteFile(FilePath())) keptDamaged = false;
}

std::string GSF_SaveLoad::StoredDigest() {
  const eng::FileRead read = eng::ReadWholeFile(FilePath(), eng::kMaxDataFileBytes);
  if (!read.text || NestingDepth(*read.text, kMaxDepth) > kMaxDepth) return "";
  const ordered_json doc =
      ordered_json::parse(read.text->begin(), read.text->end(), nullptr, false);
  if (!doc.is_object() || !doc.contains("hashOfSaveData") || !doc["hashOfSaveData"].is_string())
    return "";
  return doc["hashOfSaveData"].get<std::string>();
}

const std::string& GSF_SaveLoad::SaveProblem() {
  return saveProblem;
}

}  // namespace game
