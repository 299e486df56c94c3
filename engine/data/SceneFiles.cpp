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
  // Folders are separated by '/'; every part is a plain name, so a name never leaves its
  // content folder.
  if (name.empty() || name.size() > 200) return false;
  // Refuses two dots anywhere, so "a..b" fails as well as "../a". The loop then needs to look out
  // for just the empty part and the single ".".
  if (name.find("..") != std::string_view::npos) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = name.find('/', start);
    // Without a further '/', `end` is npos and the count is huge; substr cuts it to the rest of
    // the name. "a//b" and "a/" both yield an empty part and are refused.
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == ".") return false;
    for (char c : part)
      if (c == '\\' || c == '\0' || c == ':') return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool IsValidPrefabName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part =
        name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
    if (!IsValidContentName(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

namespace {

// "the scenes are A, B, C" for the scene files in `folder`, so a mistyped name is easy to fix.
std::string SceneNamesIn(const std::string& folder) {
  constexpr std::string_view kSuffix = ".scene.json";
  std::set<std::string> names;
  std::error_code ec;
  // The error_code forms don't throw: a missing folder sets `ec`, the loop never runs and the "no
  // scene files" text is returned.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string file = it->path().filename().string();
    // The size must exceed the suffix, so a file called just ".scene.json" does not add an empty
    // name.
    if (file.size() > kSuffix.size() && file.ends_with(kSuffix))
      names.insert(file.substr(0, file.size() - kSuffix.size()));
  }
  if (names.empty()) return "there are no scene files in " + folder;
  std::string out = "the scenes are ";
  int listed = 0;
  for (const std::string& n : names) {
    // The set is sorted, so the list is in a stable order. With 41 names, 40 are written and the
    // last becomes "...".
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
    error =
        "scene \"" + std::string(name) + "\" cannot be read: " + file + " is not a regular file";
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

// Runs a build to its end for its faults. CollectFaults must come before the first Step, and
// `faults` is local, so the builder must not be stepped again after the return.
std::vector<std::string> RunCheck(internal::DocumentBuilder& builder) {
  std::vector<std::string> faults;
  builder.CollectFaults(&faults);
  std::string error;
  while (!builder.finished() && builder.Step(1 << 20, error)) {
  }
  return faults;
}

}  // namespace

std::vector<std::string> CheckContentFile(const std::string& path) {
  constexpr std::string_view kPrefab = ".prefab.json";
  const bool prefab = path.size() > kPrefab.size() &&
                      path.compare(path.size() - kPrefab.size(), kPrefab.size(), kPrefab) == 0;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {path + ": no such file"};
  if (!prefab) return RunCheck(*internal::DocumentBuilder::SceneFile(path));
  std::string error;
  auto doc = internal::ReadPrefabDoc(
      std::filesystem::path(path).filename().string().substr(
          0, std::filesystem::path(path).filename().string().size() - kPrefab.size()),
      path, error);
  if (!doc) return {error};
  return RunCheck(*internal::DocumentBuilder::Prefab(doc));
}

std::vector<std::string> CheckSceneText(std::string text, std::string label) {
  return RunCheck(*internal::DocumentBuilder::SceneText(std::move(text), std::move(label)));
}

// Parses, loads and then refuses references. The loader records a reference as a fixup instead of
// failing, so this function looks at the fixups afterwards; a null reference records none and is
// accepted.
std::vector<std::string> LoadRecordText(const std::string& text, const std::string& where,
                                        const std::function<void(Visitor&)>& reflect, bool all) {
  std::vector<std::string> faults;
  internal::Json j;
  try {
    j = internal::ParseContent(text);
  } catch (const std::exception& e) {
    return {where + ": not valid JSON: " + e.what()};
  }
  if (!j.is_object()) return {where + ": expected an object, got " + internal::JsonTypeName(j)};
  std::vector<internal::Fixup> fixups;
  internal::LoadContext ctx;
  ctx.where = [&where] { return where; };
  ctx.fixups = &fixups;
  // With no fault list in the context, the first fault is thrown as LoadError and caught below.
  if (all) ctx.faults = &faults;
  internal::FieldLoader loader(ctx, j, {});
  try {
    internal::WalkFields(loader, reflect);
  } catch (const internal::LoadError& e) {
    faults.push_back(e.what());
  }
  for (const internal::Fixup& f : fixups)
    faults.push_back(where + ": field \"" + internal::PathText(f.path) +
                     "\": references are not allowed here");
  // Several references, or a LoadError after a reference, can leave more than one fault here, even
  // without `all`.
  if (!all && faults.size() > 1) faults.resize(1);
  return faults;
}

namespace {

// Each entry owns all objects of one template, the root first. `building` holds the files whose
// build is still on the call stack.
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
  // A build can come back here through the "prefab" asset resolver. If A needs B and B needs A,
  // the inner call finds A in `building` and fails instead of recursing without end.
  if (t.building.count(doc->file))
    return report("prefab \"" + std::string(name) + "\" refers to itself while it is being built");
  t.building.insert(doc->file);
  auto builder = internal::DocumentBuilder::Prefab(doc);
  bool ok = true;
  while (ok && !builder->finished()) ok = builder->Step(1 << 20, why);
  // Erased on failure too, so that a later call may try the file again.
  t.building.erase(doc->file);
  if (!ok) return report(why);
  auto objects = builder->TakeObjects();
  // Taken before the vector moves; the object itself stays where it is, so the pointer remains
  // good until Clear.
  const GameObject* root = objects.front().get();
  t.byFile.emplace(doc->file, std::move(objects));
  return root;
}

// Destroys the templates, so pointers handed out by Get are dead afterwards.
void Prefabs::Clear() {
  T().byFile.clear();
  internal::ClearPrefabDocs();
}

}  // namespace eng::data
