#include "engine/data/internal/SceneBuild.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/data/SceneFiles.h"

namespace eng::data::internal {
namespace {

// Bounds the recursion of Flatten. The top object is at depth 0, and a child or a prefab's root
// each count one level more, so depth 128 still passes and 129 fails.
constexpr int kMaxDepth = 128;

// Ends a check early, after a fault that makes every later one meaningless; already noted.
struct StopCheck : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Quote(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// A string written as such, not a marked number that overflowed.
bool IsText(const Json& j) {
  return j.is_string() && !OverflowToken(j);
}

// Returns the reason of a failure, or an empty string when `out` holds the text.
std::string ReadFile(const std::string& path, std::string& out) {
  return ReadContentFile(path, out);
}

// Parses `text`; a syntax error becomes a message naming the file.
Json ParseText(const std::string& text, const std::string& label) {
  try {
    return ParseContent(text);
  } catch (const Json::exception& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    throw LoadError(label + ": not valid JSON: " + what);
  }
}

// Fields of an object itself, loaded through the same strict walk as components.
struct ObjectProps {
  std::string tag;
  int layer = 0;
  bool active = true;
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
  // Gives the visitor a nested "transform" record while the values stay flat in ObjectProps; it
  // borrows `p` just for the walk.
  struct TransformRecord {
    ObjectProps* p;
    void Reflect(Visitor& v) {
      v.Field("position", p->position);
      v.Field("rotation", p->rotation);
      v.Field("scale", p->scale);
    }
  };
  void Reflect(Visitor& v) {
    v.Field("tag", tag);
    v.Layer("layer", layer);
    v.Field("active", active);
    TransformRecord t{this};
    v.Field("transform", t);
  }
  // Taking the object's current values first is what lets a layer name a few keys and leave the
  // others as earlier layers set them.
  void From(const GameObject& go) {
    tag = go.tag();
    layer = go.layer();
    active = go.activeSelf();
    position = go.transform().localPosition();
    rotation = go.transform().localRotation();
    scale = go.transform().localScale();
  }
  // Writes every property back, changed or not, so it needs a From on the same object before it.
  void To(GameObject& go) const {
    go.SetTag(tag);
    go.SetLayer(layer);
    go.SetActive(active);
    go.transform().SetLocalPosition(position);
    go.transform().SetLocalRotation(rotation);
    go.transform().SetLocalScale(scale);
  }
};

// Parsed prefabs by resolved file path. Holders share ownership, so an entry can leave the map
// while a build still reads its JSON.
struct PrefabDocs {
  std::map<std::string, std::shared_ptr<const PrefabDoc>, std::less<>> byFile;
};
PrefabDocs& Docs() {
  static PrefabDocs d;
  return d;
}

}  // namespace

// The name is checked before it becomes part of a path. A document is cached only when it was read
// and parsed, so a failed prefab is read again at the next request.
std::shared_ptr<const PrefabDoc> LoadPrefabDoc(std::string_view name, std::string& error) {
  if (!IsValidPrefabName(name)) {
    error = "bad prefab name " + Quote(name);
    return nullptr;
  }
  std::string file = ContentPath("prefabs/" + std::string(name) + ".prefab.json");
  auto& docs = Docs().byFile;
  if (auto it = docs.find(file); it != docs.end()) return it->second;
  auto doc = ReadPrefabDoc(std::string(name), file, error);
  if (doc) docs.emplace(file, doc);
  return doc;
}

// Reads past the cache and does not fill it. Returns null with `error` set when the file is
// unreadable, is not valid JSON or has a root that is not an object.
std::shared_ptr<const PrefabDoc> ReadPrefabDoc(std::string name, std::string file,
                                               std::string& error) {
  std::string text;
  if (std::string why = ReadFile(file, text); !why.empty()) {
    // Relies on the wording of ReadContentFile: a reason starting with "no file " is reported as
    // an unknown prefab, any other as a read failure. Changing that text there changes the message
    // here.
    error = why.starts_with("no file ") ? "unknown prefab " + Quote(name) + " (" + why + ")"
                                        : "prefab " + Quote(name) + " cannot be read: " + why;
    return nullptr;
  }
  auto doc = std::make_shared<PrefabDoc>();
  doc->name = std::move(name);
  doc->file = std::move(file);
  try {
    doc->root = ParseText(text, doc->file);
  } catch (const LoadError& e) {
    error = e.what();
    return nullptr;
  }
  if (!doc->root.is_object()) {
    error = doc->file + ": a prefab file holds one object, its root";
    return nullptr;
  }
  return doc;
}

void ClearPrefabDocs() {
  Docs().byFile.clear();
}

// ---------------------------------------------------------------- construction

std::unique_ptr<DocumentBuilder> DocumentBuilder::SceneFile(std::string path) {
  std::unique_ptr<DocumentBuilder> b(new DocumentBuilder());
  // The label must be copied before the path is moved away. A non-empty path_ later tells Parse to
  // read a file.
  b->label_ = path;
  b->path_ = std::move(path);
  return b;
}

std::unique_ptr<DocumentBuilder> DocumentBuilder::SceneText(std::string text, std::string label) {
  std::unique_ptr<DocumentBuilder> b(new DocumentBuilder());
  // With path_ left empty, Parse takes this text as it is; the label stands in for a file name in
  // messages.
  b->text_ = std::move(text);
  b->label_ = std::move(label);
  return b;
}

std::unique_ptr<DocumentBuilder> DocumentBuilder::Prefab(std::shared_ptr<const PrefabDoc> doc) {
  std::unique_ptr<DocumentBuilder> b(new DocumentBuilder());
  // Read the file name before `doc` is moved from, as the pointer is null afterwards.
  b->label_ = doc->file;
  b->prefab_ = std::move(doc);
  return b;
}

float DocumentBuilder::fraction() const {
  if (finished_) return 1;
  if (!parsed_) return 0;
  // The 2 stands for the parse and resolve units. With 8 objects, parsing gives 1/10 and four
  // built objects give 5/10. Before parsing the number of tasks is unknown, so the result is 0.
  return float(done_) / float(tasks_.size() + 2);
}

// Hands over ownership of all objects, children included, in task order. Gives an empty list
// before the build has finished and on a second call.
std::vector<std::unique_ptr<GameObject>> DocumentBuilder::TakeObjects() {
  if (!finished_) return {};
  return std::move(objects_);
}

// Does up to `maxUnits` units: the whole parse, one object, or all references. True means no fatal
// failure, not that the build is finished; with a fault list, faults may have been noted as well.
// After a failure each call returns the same error.
bool DocumentBuilder::Step(int maxUnits, std::string& error) {
  if (failed_) {
    error = error_;
    return false;
  }
  try {
    for (int unit = 0; unit < maxUnits && !finished_; ++unit) {
      if (!parsed_) {
        Parse();
        parsed_ = true;
      } else if (nextTask_ < tasks_.size()) {
        BuildTask(int(nextTask_++));
      } else {
        Resolve();
        finished_ = true;
      }
      ++done_;
    }
    // StopCheck has to be caught before std::exception, its base, because its message is already
    // in the fault list and would be added twice.
    return true;
  } catch (const StopCheck& e) {
    error_ = e.what();
  } catch (const std::exception& e) {
    error_ = e.what();
    if (faults_) faults_->push_back(error_);
  }
  // Nothing half-built stays behind.
  failed_ = true;
  // Destroying the objects leaves the tasks' `built` pointers and the fixups' component pointers
  // dangling, so both lists go with them.
  objects_.clear();
  tasks_.clear();
  fixups_.clear();
  error = error_;
  return false;
}

// ---------------------------------------------------------------- messages

std::string DocumentBuilder::ObjectPath(int task) const {
  // Climbs the parent indices and puts each name in front: Hand, then Arm/Hand, then
  // Robot/Arm/Hand.
  std::string p;
  for (int t = task; t >= 0; t = tasks_[std::size_t(t)].parent)
    p = p.empty() ? tasks_[std::size_t(t)].name : tasks_[std::size_t(t)].name + "/" + p;
  return p;
}

// Like ObjectPath, but stops below `root` and leaves its name out, so renaming an instance does
// not change the paths its overrides use. The root itself gives an empty path.
std::string DocumentBuilder::RelativePath(int task, int root) const {
  std::string p;
  for (int t = task; t != root && t >= 0; t = tasks_[std::size_t(t)].parent)
    p = p.empty() ? tasks_[std::size_t(t)].name : tasks_[std::size_t(t)].name + "/" + p;
  return p;
}

// Always throws. A null `file` falls back to the label, and a negative `task` leaves the object
// out of the message.
void DocumentBuilder::Fail(const std::string* file, int task, const std::string& field,
                           const std::string& message) const {
  std::string m = file ? *file : label_;
  if (task >= 0) m += ": object " + Quote(ObjectPath(task));
  if (!field.empty()) m += ": field " + Quote(field);
  throw LoadError(m + ": " + message);
}

// Runs one independent piece of work. Without a fault list exceptions pass straight through; with
// one, a LoadError is noted and false is returned. Other exceptions, StopCheck among them, still
// end the step.
template <class F>
bool DocumentBuilder::Try(F&& f) {
  if (!faults_) {
    f();
    return true;
  }
  const std::size_t expanding = expanding_.size();
  try {
    f();
    return true;
  } catch (const LoadError& e) {
    faults_->push_back(e.what());
  }
  // A throw out of Flatten skips its pop_back and may leave an unused instance name. Without this
  // reset, the next sibling could be reported as a prefab containing itself, or take the wrong
  // name.
  expanding_.resize(expanding);
  instanceName_.reset();
  return false;
}

// ---------------------------------------------------------------- parsing and flattening

void DocumentBuilder::Parse() {
  // Scope 0 belongs to the loaded document itself; every prefab instance adds its own, which keeps
  // ids apart.
  scopes_.push_back(Scope{});
  if (prefab_) {
    scopes_[0].file = &prefab_->file;
    // The prefab counts as being expanded from the start, so an instance of it anywhere inside is
    // caught as a cycle.
    expanding_.push_back(prefab_->name);
    int root = Flatten(prefab_->root, -1, 0, &prefab_->file, 0);
    // Only a prefab document sets a root for scope 0. In a scene, paths instead begin with the
    // name of a root object.
    scopes_[0].root = root;
    return;
  }
  if (!path_.empty()) {
    if (std::string why = ReadFile(path_, text_); !why.empty())
      throw LoadError(label_ + ": cannot read the file (" + why + ")");
  }
  doc_ = ParseText(text_, label_);
  // The parsed document replaces the text, so its memory is released before the objects are built.
  text_.clear();
  text_.shrink_to_fit();
  scopes_[0].file = &label_;
  if (!doc_.is_object()) Fail(&label_, -1, "", "a scene file holds an object {\"objects\": [...]}");
  for (auto it = doc_.begin(); it != doc_.end(); ++it)
    if (it.key() != "objects") Try([&] { Fail(&label_, -1, it.key(), "unknown field"); });
  auto objects = doc_.find("objects");
  // A scene without "objects" is valid and builds nothing.
  if (objects == doc_.end()) return;
  if (!objects->is_array()) Fail(&label_, -1, "objects", "expected a list of objects");
  for (auto& o : *objects) Try([&] { Flatten(o, -1, 0, &label_, 0); });
}

std::string DocumentBuilder::PrefabChain() const {
  std::string chain;
  for (auto& name : expanding_) chain += (chain.empty() ? "" : " > ") + name;
  return chain;
}

// A prefab instance: the prefab's objects flattened in a scope of their own, the instance's
// fields over its root and its overrides over the objects they name. Returns the root's task.
int DocumentBuilder::ExpandPrefab(const Json& node, int parent, int scope, const std::string* file,
                                  int depth) {
  auto nameIt = node.find("name");
  auto prefabIt = node.find("prefab");
  auto overridesIt = node.find("overrides");
  if (!IsText(*prefabIt)) Fail(file, parent, "prefab", "expected a prefab name");
  const std::string& name = prefabIt->get_ref<const std::string&>();
  for (auto& e : expanding_)
    if (e == name) Fail(file, parent, "prefab", "prefab " + Quote(name) + " contains itself");
  std::string error;
  auto doc = LoadPrefabDoc(name, error);
  if (!doc) Fail(file, parent, "prefab", error);
  prefabsUsed_.push_back(doc);
  const int inner = int(scopes_.size());
  scopes_.push_back(Scope{});
  scopes_[std::size_t(inner)].file = &doc->file;
  expanding_.push_back(name);
  // The instance's own name from the start, so that messages about its inside use it.
  if (nameIt != node.end()) instanceName_ = nameIt->get<std::string>();
  const int task = Flatten(doc->root, parent, inner, &doc->file, depth + 1);
  expanding_.pop_back();
  scopes_[std::size_t(inner)].root = task;
  tasks_[std::size_t(task)].layers.push_back({LayerKind::Object, &node, scope, file});
  if (nameIt != node.end()) tasks_[std::size_t(task)].name = nameIt->get<std::string>();
  if (overridesIt != node.end()) LayOverrides(*overridesIt, task, scope, file, name);
  return task;
}

// An instance's overrides, each laid over the object of the prefab its path names.
void DocumentBuilder::LayOverrides(const Json& overrides, int task, int scope,
                                   const std::string* file, const std::string& prefab) {
  if (!overrides.is_object())
    Fail(file, task, "overrides", "expected an object of paths inside the prefab");
  const int end = int(tasks_.size());
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    if (!it->is_object()) {
      Try([&] { Fail(file, task, "overrides." + it.key(), "expected an object"); });
      continue;
    }
    int target = -1;
    for (int t = task; t < end && target < 0; ++t)
      if (RelativePath(t, task) == it.key()) target = t;
    if (target < 0) {
      Try([&] {
        Fail(file, task, "overrides",
             "no object " + Quote(it.key()) + " in prefab " + Quote(prefab));
      });
      continue;
    }
    tasks_[std::size_t(target)].layers.push_back({LayerKind::Override, &*it, scope, file});
  }
}

// A plain object: its task, with its own fields as its first layer.
int DocumentBuilder::NewObject(const Json& node, int parent, int scope, const std::string* file) {
  auto nameIt = node.find("name");
  // A fault of the whole load, named by the file loaded; the chain shows how it grew.
  if (tasks_.size() >= kMaxObjects)
    Fail(&label_, parent, expanding_.empty() ? "children" : "prefab",
         "more than " + std::to_string(kMaxObjects) + " objects in one load" +
             (expanding_.empty() ? std::string()
                                 : " (prefab chain " + PrefabChain() + ", in " + *file + ")"));
  const int task = int(tasks_.size());
  Task t;
  t.name = nameIt != node.end() ? nameIt->get<std::string>() : "GameObject";
  if (instanceName_) t.name = *std::exchange(instanceName_, std::nullopt);
  t.parent = parent;
  t.layers.push_back({LayerKind::Object, &node, scope, file});
  tasks_.push_back(std::move(t));
  // Named by the object itself, now that it has its place.
  if (node.contains("overrides"))
    Try([&] { Fail(file, task, "overrides", "only prefab instances have overrides"); });
  return task;
}

int DocumentBuilder::Flatten(const Json& node, int parent, int scope, const std::string* file,
                             int depth) {
  if (depth > kMaxDepth) Fail(file, parent, "children", "objects nested too deeply");
  if (!node.is_object())
    Fail(file, parent, "children", std::string("expected an object, got ") + JsonTypeName(node));
  auto nameIt = node.find("name");
  if (nameIt != node.end() && !IsText(*nameIt)) Fail(file, parent, "name", "expected a string");
  const int task = node.contains("prefab") ? ExpandPrefab(node, parent, scope, file, depth)
                                           : NewObject(node, parent, scope, file);
  if (auto id = node.find("id"); id != node.end())
    Try([&] {
      if (!IsText(*id) || id->get_ref<const std::string&>().empty())
        Fail(file, task, "id", "expected a non-empty string");
      auto [it, fresh] = scopes_[std::size_t(scope)].ids.emplace(id->get<std::string>(), task);
      if (!fresh)
        Fail(file, task, "id",
             "id " + Quote(it->first) + " is already used by object " +
                 Quote(ObjectPath(it->second)));
    });
  if (auto ch = node.find("children"); ch != node.end()) {
    if (!ch->is_array()) Fail(file, task, "children", "expected a list of objects");
    for (auto& c : *ch) {
      const bool ok = Try([&] { Flatten(c, task, scope, file, depth + 1); });
      // Past the object cap, every further child would say the same.
      if (!ok && tasks_.size() >= kMaxObjects) throw StopCheck(faults_->back());
    }
  }
  return task;
}

// ---------------------------------------------------------------- building objects

void DocumentBuilder::BuildTask(int index) {
  Task& t = tasks_[std::size_t(index)];
  auto obj = std::make_unique<GameObject>(t.name);
  if (t.parent >= 0)
    obj->transform().SetParent(&tasks_[std::size_t(t.parent)].built->transform(), false);
  t.built = obj.get();
  objects_.push_back(std::move(obj));
  const std::size_t fixupsFrom = fixups_.size();
  for (const Layer& layer : t.layers) {
    Try([&] {
      if (layer.kind == LayerKind::Object)
        ApplyObject(index, layer, fixupsFrom);
      else
        ApplyOverride(index, layer, fixupsFrom);
    });
  }
}

void DocumentBuilder::LoadComponent(int task, const Layer& layer, Component& c,
                                    const TypeInfo& type, const Json& patch,
                                    std::vector<std::string_view> reserved,
                                    std::size_t fixupsFrom) {
  LoadContext ctx;
  ctx.where = [this, task, file = layer.file, name = &type.name] {
    return *file + ": object " + Quote(ObjectPath(task)) + ": component " + *name;
  };
  ctx.fixups = &fixups_;
  ctx.fixupsFrom = fixupsFrom;
  ctx.component = &c;
  ctx.scope = layer.scope;
  ctx.task = task;
  ctx.file = layer.file;
  ctx.componentType = type.name;
  ctx.faults = faults_;
  reserved.push_back("enabled");
  FieldLoader loader(ctx, patch, std::move(reserved));
  if (auto e = patch.find("enabled"); e != patch.end()) {
    if (!type.isBehaviour)
      Fail(layer.file, task, "",
           "component " + type.name + ": field \"enabled\": " + type.name +
               " is not a behaviour and has no enabled flag");
    if (!e->is_boolean())
      Fail(layer.file, task, "",
           "component " + type.name + ": field \"enabled\": expected true or false");
    static_cast<Behaviour&>(c).SetEnabled(e->get<bool>());
  }
  WalkFields(loader, type.reflect
                         ? std::function<void(Visitor&)>([&](Visitor& v) { type.reflect(c, v); })
                         : nullptr);
}

// The object's own keys (active, tag, layer, transform); `reserved` are the other keys
// the caller reads itself.
void DocumentBuilder::LoadObjectProps(int task, const Layer& layer, std::size_t fixupsFrom,
                                      std::vector<std::string_view> reserved) {
  GameObject& go = *tasks_[std::size_t(task)].built;
  LoadContext ctx;
  ctx.where = [this, task, file = layer.file] {
    return *file + ": object " + Quote(ObjectPath(task));
  };
  ctx.fixups = &fixups_;
  ctx.fixupsFrom = fixupsFrom;
  ctx.faults = faults_;
  ObjectProps props;
  props.From(go);
  FieldLoader loader(ctx, *layer.json, std::move(reserved));
  WalkFields(loader, [&](Visitor& v) { props.Reflect(v); });
  props.To(go);
}

void DocumentBuilder::ApplyObject(int task, const Layer& layer, std::size_t fixupsFrom) {
  const Json& j = *layer.json;
  GameObject& go = *tasks_[std::size_t(task)].built;
  LoadObjectProps(task, layer, fixupsFrom,
                  {"id", "name", "components", "children", "prefab", "overrides"});

  auto comps = j.find("components");
  if (comps == j.end()) return;
  if (!comps->is_array()) Fail(layer.file, task, "components", "expected a list of components");
  for (std::size_t i = 0; i < comps->size(); ++i)
    Try([&] {
      const Json& cj = (*comps)[i];
      const std::string field = "components[" + std::to_string(i) + "]";
      if (!cj.is_object()) Fail(layer.file, task, field, "expected a component object");
      auto typeIt = cj.find("type");
      if (typeIt == cj.end())
        Fail(layer.file, task, field + ".type", "missing: the component's type name");
      if (!IsText(*typeIt))
        Fail(layer.file, task, field + ".type",
             std::string("expected the component's type name, got ") + JsonTypeName(*typeIt));
      const std::string& typeName = typeIt->get_ref<const std::string&>();
      const TypeInfo* type = FindType(typeName);
      const ComponentType* core = ComponentTypes::Find(typeName);
      if (!type || !core)
        Fail(layer.file, task, field + ".type", "unknown component type " + Quote(typeName));
      if (!core->create)
        Fail(layer.file, task, field + ".type",
             typeName + " cannot be created from a file (no default constructor)");
      auto made = core->create();
      Component& c = *made;
      go.AttachComponent(std::move(made));
      LoadComponent(task, layer, c, *type, cj, {"type"}, fixupsFrom);
    });
}

void DocumentBuilder::ApplyOverride(int task, const Layer& layer, std::size_t fixupsFrom) {
  const Json& j = *layer.json;
  GameObject& go = *tasks_[std::size_t(task)].built;
  std::vector<std::string_view> typeKeys;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "active" && it.key() != "tag" && it.key() != "layer" && it.key() != "transform")
      typeKeys.push_back(it.key());
  LoadObjectProps(task, layer, fixupsFrom, typeKeys);

  for (std::string_view key : typeKeys)
    Try([&] {
      const Json& patch = j.at(std::string(key));
      // "Type" or "Type[n]": the n-th component of that type on the object.
      std::string_view typeName = key;
      int nth = 0;
      if (auto open = key.find('['); open != std::string_view::npos && key.back() == ']') {
        typeName = key.substr(0, open);
        const std::string_view digits = key.substr(open + 1, key.size() - open - 2);
        nth = -1;
        if (!digits.empty() && digits.size() <= 4 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos)
          nth = std::stoi(std::string(digits));
        if (nth < 0)
          Fail(layer.file, task, std::string(key),
               "expected Type or Type[n] with n a number from 0");
      }
      const TypeInfo* type = FindType(typeName);
      if (!type)
        Fail(layer.file, task, std::string(key),
             "unknown component type " + Quote(typeName) + " in an override");
      if (!patch.is_object())
        Fail(layer.file, task, std::string(key), "expected an object of fields");
      Component* target = nullptr;
      int seen = 0;
      for (auto& c : go.components())
        if (!target && type->isInstance(*c) && seen++ == nth) target = c.get();
      if (!target)
        Fail(layer.file, task, std::string(key),
             nth == 0 ? "the object has no " + std::string(typeName) + " to override"
                      : "the object has " + std::to_string(seen) + " " + std::string(typeName) +
                            ", no " + std::string(key) + " to override");
      LoadComponent(task, layer, *target, *type, patch, {}, fixupsFrom);
    });
}

// ---------------------------------------------------------------- references

namespace {

// Follows child names one segment at a time, taking the first child that matches. An empty path
// gives `from` itself; a leading or doubled slash makes an empty segment and gives null.
GameObject* Descend(GameObject* from, std::string_view path) {
  while (from && !path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty()) return nullptr;
    GameObject* next = nullptr;
    for (Transform* c : from->transform().children())
      if (c->gameObject().name() == seg) {
        next = &c->gameObject();
        break;
      }
    from = next;
  }
  return from;
}

}  // namespace

GameObject* DocumentBuilder::FindTarget(const Fixup& f, std::string& error) const {
  const Scope& scope = scopes_[std::size_t(f.scope)];
  GameObject* start = nullptr;
  std::string_view path = f.written.path;
  if (f.written.hasId) {
    auto it = scope.ids.find(f.written.id);
    if (it == scope.ids.end()) {
      error = "unknown reference " + Quote(f.written.id);
      return nullptr;
    }
    start = tasks_[std::size_t(it->second)].built;
  } else if (scope.root >= 0) {
    start = tasks_[std::size_t(scope.root)].built;
  } else {
    // From the scene's roots: the first segment names a root.
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& t : tasks_)
      if (t.parent < 0 && t.built->name() == first) {
        start = t.built;
        break;
      }
  }
  GameObject* target = start ? Descend(start, path) : nullptr;
  if (!target)
    error = "no object at path " + Quote(f.written.path) +
            (f.written.hasId ? " below " + Quote(f.written.id) : std::string());
  return target;
}

void DocumentBuilder::Resolve() {
  for (const Fixup& f : fixups_)
    Try([&] {
      auto fail = [&](const std::string& m) {
        Fail(f.file, f.task, "",
             "component " + f.componentType + ": field " + Quote(PathText(f.path)) + ": " + m);
      };
      std::string error;
      GameObject* target = FindTarget(f, error);
      if (!target) fail(error);
      const TypeInfo* pick = f.written.component.empty() ? nullptr : FindType(f.written.component);
      if (f.kind == RefKind::BindingTarget && !f.requiredType.empty()) {
        const TypeInfo* need = FindType(f.requiredType);
        bool has = false;
        for (auto& c : target->components()) has = has || (need && need->isInstance(*c));
        if (!has) fail("object " + Quote(target->path()) + " has no " + f.requiredType);
      }
      SetResult r = SetReference(*f.component, f.path, f.kind, *target, pick);
      if (r == SetResult::NoComponent)
        fail("object " + Quote(target->path()) + " has no " +
             (pick ? pick->name : std::string("component of the field's type")));
      if (r == SetResult::Missing) fail("the field is no longer there (internal)");
    });
  fixups_.clear();
}

}  // namespace eng::data::internal
