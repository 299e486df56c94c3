#pragma once
// eng::DataFolder: where the game keeps what must survive a restart (save file, preferences,
// analytics). Resolves the folder once and creates it on first use; knows nothing of what
// is stored in it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class DataFolder {
 public:
  // Reads one environment variable; empty when unset. Injected so that the resolution order
  // can be tested without touching the process environment.
  using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

  explicit DataFolder(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }

  // root() / fileName. Creates the folder (and its parents) when it is missing; a failure to
  // create it is logged once, and the file operations on the path report their own errors.
  std::filesystem::path Path(std::string_view fileName) const;

  // Creates the folder if needed; false (logged) when it cannot be made.
  bool Ensure() const;

  // The resolution order: `override` when not empty (the --data-dir option), else
  // SKYSTUNT_DATA_DIR, else $XDG_DATA_HOME/skystunt, else $HOME/.local/share/skystunt.
  // Empty variables count as unset, and a relative XDG_DATA_HOME is ignored as the XDG rules
  // ask. With no usable variable at all the folder is "skystunt-data" in the working folder.
  static std::filesystem::path Resolve(const std::filesystem::path& override, const EnvLookup& env);
  static std::filesystem::path Resolve(const std::filesystem::path& override = {});

  // The process-wide folder, resolved on first use from the override below and the real
  // environment. Main thread only.
  static const DataFolder& Current();
  // Sets the --data-dir value; the next Current() resolves again (references it handed out
  // stay valid and see the new folder). Empty clears it.
  static void SetOverride(std::filesystem::path dir);

 private:
  std::filesystem::path root_;
  mutable bool failureLogged_ = false;
};

}  // namespace eng
