/*
 * Works out one root folder from an override and environment variables, and tries to create it
 * whenever a file path inside it is requested. Resolution takes its environment as a function and
 * touches no disk; Current() feeds it the real environment and caches the result in a
 * function-local static. SetOverride() only marks that cache stale, so the environment is read
 * again at the next Current() call, not before.
 */
#include "engine/platform/DataFolder.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace eng {
namespace {

constexpr const char* kAppFolder = "skystunt";

std::optional<std::string> SystemEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> NonEmpty(const DataFolder::EnvLookup& env, const char* name) {
  // Calling an empty std::function would throw, so a missing lookup counts as the variable being
  // unset.
  auto value = env ? env(name) : std::nullopt;
  if (!value || value->empty()) return std::nullopt;
  return value;
}

struct CurrentState {
  std::filesystem::path override;
  // Kept in place (assigned, never reallocated) so references from Current() stay valid.
  DataFolder folder{std::filesystem::path()};
  bool resolved = false;
};

CurrentState& State() {
  static CurrentState state;
  return state;
}

}  // namespace

DataFolder::DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

bool DataFolder::Ensure() const {
  // Checked every time (one stat when it exists), so a folder removed while the game runs
  // comes back at the next write.
  std::error_code ec;
  std::filesystem::create_directories(root_, ec);
  // If ec is still clear when this test fails, something other than a folder holds the name, hence
  // the two messages below.
  if (!ec && std::filesystem::is_directory(root_, ec)) return true;
  if (!failureLogged_) {
    failureLogged_ = true;
    Log::Error("Data folder " + root_.string() + " could not be created: " +
               (ec ? ec.message() : std::string("a file of that name is in the way")));
  }
  return false;
}

std::filesystem::path DataFolder::Path(std::string_view fileName) const {
  Ensure();
  return root_ / std::filesystem::path(fileName);
}

std::filesystem::path DataFolder::Resolve(const std::filesystem::path& override,
                                          const EnvLookup& env) {
  if (!override.empty()) return override;
  if (auto dir = NonEmpty(env, "SKYSTUNT_DATA_DIR")) return std::filesystem::path(*dir);
  if (auto xdg = NonEmpty(env, "XDG_DATA_HOME")) {
    std::filesystem::path base(*xdg);
    // A relative value falls through to HOME: XDG_DATA_HOME=data with HOME=/home/u gives
    // /home/u/.local/share/skystunt.
    if (base.is_absolute()) return base / kAppFolder;
  }
  if (auto home = NonEmpty(env, "HOME"))
    return std::filesystem::path(*home) / ".local" / "share" / kAppFolder;
  return std::filesystem::path("skystunt-data");
}

std::filesystem::path DataFolder::Resolve(const std::filesystem::path& override) {
  return Resolve(override, SystemEnv);
}

const DataFolder& DataFolder::Current() {
  auto& s = State();
  if (!s.resolved) {
    // Assignment also replaces the failure flag, so a newly resolved folder can log its own
    // failure once.
    s.folder = DataFolder(Resolve(s.override));
    s.resolved = true;
    Log::Info("Data folder: " + s.folder.root().string());
  }
  return s.folder;
}

void DataFolder::SetOverride(std::filesystem::path dir) {
  auto& s = State();
  s.override = std::move(dir);
  s.resolved = false;
}

}  // namespace eng
