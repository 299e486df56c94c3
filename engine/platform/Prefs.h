#pragma once
// eng::Prefs: a small typed key-value store kept in one JSON file ("prefs.json" in the data
// folder). Every change is written to the file at once, atomically, so a crash never loses or
// half-writes it. Not for bulk data: each change rewrites the whole file. Main thread only.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace eng {

class DataFolder;

class Prefs {
 public:
  using Value = std::variant<int, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  static constexpr const char* kFileName = "prefs.json";

  // Loads `file` if it exists. A damaged file is moved aside (a warning names both paths) and
  // the store starts empty; if it cannot be moved, or the file is only unreadable (permission
  // denied), it is left as it is and the store stays in memory only, never writing over it.
  explicit Prefs(std::filesystem::path file);
  // The store in `folder`'s prefs.json.
  static std::unique_ptr<Prefs> InFolder(const DataFolder& folder);

  // Typed: a key holds one type, and a getter of another type returns `fallback`.
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  // Setting replaces the key's value and type, then writes the file. A value that JSON cannot
  // hold (a float that is not finite, a key or string that is not UTF-8) is refused with a
  // warning and the key is left as it was.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // Sets (a value) and deletes (nullopt) several keys in one write of the file: all of them
  // reach it or none do. False, with the store as it was, when the write fails.
  bool Update(std::initializer_list<std::pair<std::string_view, std::optional<Value>>> changes);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the file now. Changes are already written as they are made, so this only matters
  // after a failed write (for example a full disk); false, logged, when the write fails.
  bool Save();

  const std::filesystem::path& file() const { return file_; }
  const Values& values() const { return values_; }

  // The process-wide store the game reaches. The app sets it at start-up; if it never does,
  // the first call opens prefs.json in DataFolder::Current() (so set the data folder's
  // override before the first call). SetCurrent(nullptr) drops the
  // current store so the next call opens the default again.
  static Prefs& Current();
  static void SetCurrent(std::unique_ptr<Prefs> prefs);

 private:
  void Changed();

  std::filesystem::path file_;
  Values values_;
  bool writable_ = true;
};

}  // namespace eng
