#pragma once
// Internal: the incremental build of a scene or prefab document into detached objects.
// Units of work: reading and parsing the file, one per object, resolving references.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/data/internal/FieldLoader.h"

namespace eng::data::internal {

struct PrefabDoc {
  std::string name;
  std::string file;  // as shown in messages
  Json root;
};
// The parsed prefab file, cached; null with `error` set.
std::shared_ptr<const PrefabDoc> LoadPrefabDoc(std::string_view name, std::string& error);
void ClearPrefabDocs();
// A prefab file read from `file` as the prefab `name`, not cached (checking a file).
std::shared_ptr<const PrefabDoc> ReadPrefabDoc(std::string name, std::string file,
                                               std::string& error);

class DocumentBuilder final : public SceneBuilder {
 public:
  static std::unique_ptr<DocumentBuilder> SceneFile(std::string path);
  static std::unique_ptr<DocumentBuilder> SceneText(std::string text, std::string label);
  static std::unique_ptr<DocumentBuilder> Prefab(std::shared_ptr<const PrefabDoc> doc);

  // Checking: every fault is added to `faults` and the build goes on past it; the objects
  // built are only good for finding more faults. Call before the first Step.
  void CollectFaults(std::vector<std::string>* faults) { faults_ = faults; }

  // The most objects one load may build, prefab instances included.
  static constexpr std::size_t kMaxObjects = 100000;

  bool Step(int maxUnits, std::string& error) override;
  float fraction() const override;
  bool finished() const override { return finished_; }
  std::vector<std::unique_ptr<GameObject>> TakeObjects() override;

 private:
  enum class LayerKind : std::uint8_t { Object, Override };
  struct Layer {
    LayerKind kind;
    const Json* json;
    int scope;
    const std::string* file;
  };
  struct Task {
    std::string name;
    int parent = -1;
    std::vector<Layer> layers;
    GameObject* built = nullptr;
  };
  struct Scope {
    std::unordered_map<std::string, int> ids;
    int root = -1;  // the prefab instance's root task; -1 for the scene
    const std::string* file = nullptr;
  };

  DocumentBuilder() = default;
  void Parse();
  int Flatten(const Json& node, int parent, int scope, const std::string* file, int depth);
  int ExpandPrefab(const Json& node, int parent, int scope, const std::string* file, int depth);
  void LayOverrides(const Json& overrides, int task, int scope, const std::string* file,
                    const std::string& prefab);
  int NewObject(const Json& node, int parent, int scope, const std::string* file);
  void BuildTask(int index);
  void LoadObjectProps(int task, const Layer& layer, std::size_t fixupsFrom,
                       std::vector<std::string_view> reserved);
  void ApplyObject(int task, const Layer& layer, std::size_t fixupsFrom);
  void ApplyOverride(int task, const Layer& layer, std::size_t fixupsFrom);
  void LoadComponent(int task, const Layer& layer, Component& c, const TypeInfo& type,
                     const Json& patch, std::vector<std::string_view> reserved,
                     std::size_t fixupsFrom);
  void Resolve();
  GameObject* FindTarget(const Fixup& f, std::string& error) const;
  std::string ObjectPath(int task) const;
  std::string RelativePath(int task, int root) const;
  std::string PrefabChain() const;  // "Outer > Inner" while flattening prefabs
  [[noreturn]] void Fail(const std::string* file, int task, const std::string& field,
                         const std::string& message) const;
  // Runs `f`. Strict, a fault stops the build; checking, it is noted and false returned.
  template <class F>
  bool Try(F&& f);

  std::string path_;  // file to read in the first unit, or empty
  std::string text_;
  std::string label_;
  std::shared_ptr<const PrefabDoc> prefab_;
  Json doc_;
  std::vector<std::shared_ptr<const PrefabDoc>> prefabsUsed_;
  std::vector<std::string> expanding_;       // prefab names being flattened (cycle check)
  std::optional<std::string> instanceName_;  // for the prefab root flattened next

  std::vector<Task> tasks_;
  std::vector<Scope> scopes_;
  std::vector<Fixup> fixups_;
  std::vector<std::unique_ptr<GameObject>> objects_;

  bool parsed_ = false;
  bool finished_ = false;
  bool failed_ = false;
  std::string error_;
  std::size_t nextTask_ = 0;
  std::vector<std::string>* faults_ = nullptr;
  std::size_t done_ = 0;
};

}  // namespace eng::data::internal
