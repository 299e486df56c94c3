#include "engine/data/SceneFiles.h"

#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/internal/SceneBuild.h"

namespace eng::data {

bool IsValidContentName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  return name.find("..") == std::string_view::npos;
}

namespace {

// "the scenes are A, B, C" for the scene files in `folder`, so a mistyped name is easy to fix.
std::string SceneNamesIn(const std::string& folder) {
  constexpr std::string_view kSuffix = ".scene.json";
  std::set<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() > kSuffix.size() && file.ends_with(kSuffix))
      names.insert(file.substr(0, file.size() - kSuffix.size()));
  }
  if (names.empty()) return "there are no scene files in " + folder;
  std::string out = "the scenes are ";
  int listed = 0;
  for (const std::string& n : names) {
    if (listed == 40) {
      out += ", ...";
      break;
    }
    out += (listed++ ? ", " : "") + n;
  }
  return out;
}

}  // namespace

FileSceneSource::FileSceneSource(std::string folder) : folder_(std::move(folder)) {}

std::unique_ptr<SceneBuilder> FileSceneSource::Open(std::string_view name, std::string& error) {
  if (!IsValidContentName(name)) {
    error = "\"" + std::string(name) + "\" is not a scene name";
    return nullptr;
  }
  std::string folder = folder_.empty() ? ContentPath("scenes") : folder_;
  std::string file = folder + "/" + std::string(name) + ".scene.json";
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = "scene \"" + std::string(name) + "\" cannot be read: " + file +
            " is not a regular file";
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = "unknown scene \"" + std::string(name) + "\" (no file " + file + "); " +
            SceneNamesIn(folder);
    return nullptr;
  }
  return internal::DocumentBuilder::SceneFile(std::move(file));
}

std::unique_ptr<SceneBuilder> SceneFromText(std::string text, std::string label) {
  return internal::DocumentBuilder::SceneText(std::move(text), std::move(label));
}

namespace {

struct Templates {
  std::map<std::string, std::vector<std::unique_ptr<GameObject>>, std::less<>> byFile;
  std::set<std::string, std::less<>> building;
};
Templates& T() {
  static Templates t;
  return t;
}

}  // namespace

const GameObject* Prefabs::Get(std::string_view name, std::string* error) {
  auto report = [&](const std::string& m) -> const GameObject* {
    if (error)
      *error = m;
    else
      Log::Error(m);
    return nullptr;
  };
  std::string why;
  auto doc = internal::LoadPrefabDoc(name, why);
  if (!doc) return report(why);
  auto& t = T();
  if (auto it = t.byFile.find(doc->file); it != t.byFile.end()) return it->second.front().get();
  if (t.building.count(doc->file))
    return report("prefab \"" + std::string(name) + "\" refers to itself while it is being built");
  t.building.insert(doc->file);
  auto builder = internal::DocumentBuilder::Prefab(doc);
  bool ok = true;
  while (ok && !builder->finished()) ok = builder->Step(1 << 20, why);
  t.building.erase(doc->file);
  if (!ok) return report(why);
  auto objects = builder->TakeObjects();
  const GameObject* root = objects.front().get();
  t.byFile.emplace(doc->file, std::move(objects));
  return root;
}

void Prefabs::Clear() {
  T().byFile.clear();
  internal::ClearPrefabDocs();
}

}  // namespace eng::data
