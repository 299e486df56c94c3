#pragma once
// Save file: keeps the profile record (SaveData::Instance()) in "SavedGame.json" in the data
// folder. Every change is saved at once with a full, atomic rewrite; there is no dirty flag.
// A file that is not a regular file, is larger than a few megabytes, is not JSON, nests
// absurdly deep or holds members of the wrong types is treated as a new game: it is moved
// aside next to the save file (never deleted) and a warning names it. A file the system will
// not let us read (permission denied) may be intact: it is left in place, reported, and the
// run saves nothing over it.

#include <string>
#include <string_view>

namespace game {

class SaveData;

class GSF_SaveLoad {
 public:
  // Reads the file into SaveData::Instance() in place; a missing file is created from memory.
  static void LoadProgress();
  // Digests the record, stores the digest in it and writes the whole record to the file.
  static void SaveProgress();
  // Removes the file if present; the record in memory is untouched.
  static void DeleteProgress();
  // SHA-256 of the bytes of `saveContent` as 64 lower-case hex characters.
  static std::string HashGenerator(std::string_view saveContent);

  // The digest stored in the save file on disk now; empty when there is none to read.
  static std::string StoredDigest();

  // Empty while saving works; after a save that failed, why (for a notice to the player).
  static const std::string& SaveProblem();

  // Full path of the save file, computed on first use from eng::DataFolder::Current().
  static const std::string& FilePath();
  // Forgets the computed path (and what was learnt about the old file), so the next use takes
  // the data folder again (tests point the data folder at a scratch folder and call this).
  static void ForgetFilePath();

  // The one writer: the file form, also used as the digest input.
  static std::string Serialize(const SaveData& record);
  // Overwrites the fields of `into` that `text` holds. On any fault (not JSON, wrong member
  // type) returns a description of it and leaves `into` unchanged; returns "" on success.
  static std::string Deserialize(std::string_view text, SaveData& into);

 private:
  // Saves the live record; false (logged, SaveProblem set) when nothing was written.
  static bool Write();

  static std::string filePath;
  // A damaged file that could not be moved aside is still at filePath: never write over it.
  static bool keptDamaged;
  static std::string saveProblem;
};

}  // namespace game
