#include "engine/platform/Prefs.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/internal/PrefsFormat.h"

namespace eng {
namespace {

std::unique_ptr<Prefs>& CurrentSlot() {
  static std::unique_ptr<Prefs> current;
  return current;
}

// dump() throws type_error on invalid UTF-8 by default, so the JSON library itself is the judge;
// the text it produces is discarded.
bool IsUtf8(std::string_view text) {
  try {
    (void)nlohmann::json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// Null covers both a missing key and a value of another type: after SetInt("a", 3), GetFloat("a",
// 1.5f) returns 1.5.
template <typename T>
const T* Find(const Prefs::Values& values, std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

Prefs::Prefs(std::filesystem::path file) : file_(std::move(file)) {
  RemoveStaleTemporaries(file_);
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
  std::string why;
  FileRead read = ReadWholeFile(file_, kMaxDataFileBytes);
  if (read.text) {
    if (auto parsed = internal::ParsePrefs(*read.text, &why)) {
      values_ = std::move(*parsed);
      return;
    }
  } else if (read.systemError != 0) {
    // Unreadable but perhaps intact: left in place, and never written over this run.
    writable_ = false;
    Log::Error("Preferences file " + file_.string() + " cannot be read (" + read.error +
               "); it is left as it is, and preferences will not be saved this run");
    return;
  } else {
    why = "it could not be read: " + (read.missing ? std::string("it is gone") : read.error);
  }
  if (auto aside = MoveAside(file_)) {
    Log::Warning("Preferences file " + file_.string() + " is damaged (" + why +
                 "); moved it aside to " + aside->string() + " and started with no preferences");
  } else {
    writable_ = false;
    Log::Error("Preferences file " + file_.string() + " is damaged (" + why +
               ") and could not be moved aside; preferences will not be saved this run");
  }
}

std::unique_ptr<Prefs> Prefs::InFolder(const DataFolder& folder) {
  return std::make_unique<Prefs>(folder.Path(kFileName));
}

int Prefs::GetInt(std::string_view key, int fallback) const {
  const int* v = Find<int>(values_, key);
  return v ? *v : fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
  const float* v = Find<float>(values_, key);
  return v ? *v : fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
  const std::string* v = Find<std::string>(values_, key);
  return v ? *v : std::string(fallback);
}

void Prefs::SetInt(std::string_view key, int value) {
  // Checked before the map is touched, so a refusal also causes no write.
  if (!IsUtf8(key)) {
    Log::Warning("Preference key refused: it is not UTF-8 text");
    return;
  }
  values_.insert_or_assign(std::string(key), value);
  Changed();
}

void Prefs::SetFloat(std::string_view key, float value) {
  if (!IsUtf8(key)) {
    Log::Warning("Preference key refused: it is not UTF-8 text");
    return;
  }
  if (!std::isfinite(value)) {
    Log::Warning("Preference \"" + std::string(key) + "\" refused: " + std::to_string(value) +
                 " is not a finite number");
    return;
  }
  values_.insert_or_assign(std::string(key), value);
  Changed();
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  if (!IsUtf8(key)) {
    Log::Warning("Preference key refused: it is not UTF-8 text");
    return;
  }
  if (!IsUtf8(value)) {
    Log::Warning("Preference \"" + std::string(key) + "\" refused: its value is not UTF-8 text");
    return;
  }
  values_.insert_or_assign(std::string(key), std::string(value));
  Changed();
}

bool Prefs::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void Prefs::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Deleting an absent key saves nothing, whereas DeleteAll() saves even when the map was already
  // empty.
  if (it == values_.end()) return;
  values_.erase(it);
  Changed();
}

void Prefs::DeleteAll() {
  values_.clear();
  Changed();
}

bool Prefs::Update(
    std::initializer_list<std::pair<std::string_view, std::optional<Value>>> changes) {
  Values next = values_;
  for (const auto& [key, value] : changes) {
    if (!IsUtf8(key) || (value && std::holds_alternative<std::string>(*value) &&
                         !IsUtf8(std::get<std::string>(*value)))) {
      Log::Warning("Preferences refused: a key or value is not UTF-8 text");
      return false;
    }
    if (value)
      next.insert_or_assign(std::string(key), *value);
    else if (auto it = next.find(key); it != next.end())
      next.erase(it);
  }
  std::swap(values_, next);
  if (Save()) return true;
  std::swap(values_, next);  // none of it, as in the file
  return false;
}

bool Prefs::Save() {
  if (!writable_) {
    Log::Error("Preferences not saved: " + file_.string() +
               " could not be read or moved aside, so it is left as it is");
    return false;
  }
  return WriteFileAtomic(file_, internal::SerialisePrefs(values_));
}

void Prefs::Changed() {
  Save();
}

Prefs& Prefs::Current() {
  auto& slot = CurrentSlot();
  // The store keeps its own file path, so a later DataFolder::SetOverride() does not move it.
  if (!slot) slot = InFolder(DataFolder::Current());
  return *slot;
}

void Prefs::SetCurrent(std::unique_ptr<Prefs> prefs) {
  CurrentSlot() = std::move(prefs);
}

}  // namespace eng
