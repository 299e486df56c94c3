#pragma once
// Scene files (content/scenes/<Name>.scene.json) and prefab files
// (content/prefabs/<Name>.prefab.json): the engine's SceneSource, and the cache of prefab
// templates for Instantiate. Loading is strict and atomic: any fault stops the build with
// a message naming the file, the object path and the field, and nothing built escapes.
//
// A scene file:
//   { "objects": [ OBJECT, ... ] }
// An OBJECT (every key optional):
//   { "id": "play", "name": "Play", "tag": "Untagged", "layer": "UI", "active": true,
//     "transform": { "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "Button", "enabled": true, "onClick": [
//         { "target": {"ref": "menu"}, "component": "GSF_MainMenu", "method": "Play",
//           "argument": 2 } ] } ],
//     "children": [ OBJECT, ... ] }
// "rotation" is Euler degrees; "enabled" is for behaviours. Other component keys are the
// fields the type reflects. References: null, {"ref": "id"}, {"ref": "id", "path":
// "Child/Sub"} (below that object), {"path": "Root/Child"} (from the file's roots; in a
// prefab, from its root, "" being the root itself), with "component": "Type" to pick a
// component (else the first one of the field's type). Ids are unique within their file.
// A prefab instance is an OBJECT with "prefab":
//   { "prefab": "LevelButton", "id": "level1", "name": "Level1", "transform": {...},
//     "overrides": { "": { "Button": { "interactable": false } },
//                    "Label": { "Text": { "text": "1" }, "active": false } } }
// Override keys are paths inside the prefab ("" is its root); an override holds fields
// per component type, and "active", "tag", "layer", "transform". The instance's own
// "components" and "children" are added to the prefab's. Ids inside the prefab are its
// own; the scene reaches into an instance with {"ref": "level1", "path": "Label"}.
// An override key "Type[n]" addresses the n-th component of that type on the object
// (from 0; "Type" is "Type[0]").
// Prefab and scene names may hold folders: {"prefab": "track/Ramp"} is
// content/prefabs/track/Ramp.prefab.json.
// A prefab file is one OBJECT, its root.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Scene.h"

namespace eng {
class GameObject;
}

namespace eng::data {

class Visitor;

class FileSceneSource final : public SceneSource {
 public:
  // `folder` holds the scene files; empty means ContentPath("scenes") at each Open.
  explicit FileSceneSource(std::string folder = {});
  std::unique_ptr<SceneBuilder> Open(std::string_view name, std::string& error) override;

 private:
  std::string folder_;
};

// A build of scene text already in memory (tools, fuzzing); `label` names it in errors.
std::unique_ptr<SceneBuilder> SceneFromText(std::string text, std::string label);

// Checking: every fault of a scene or prefab file at once, each message naming the file,
// the object path and the field; empty when the file would load. Nothing built is kept.
// A path ending in ".prefab.json" is checked as a prefab, anything else as a scene.
std::vector<std::string> CheckContentFile(const std::string& path);
std::vector<std::string> CheckSceneText(std::string text, std::string label);

// Loads a JSON object (as text) into a reflected record by the loader's rules, for content
// with a format of its own (level files). Messages start with `where` ("file: piece 3").
// Returns the faults: the first only when `all` is false, else every one. References are
// refused: a record has no scene to point into.
std::vector<std::string> LoadRecordText(const std::string& text, const std::string& where,
                                        const std::function<void(Visitor&)>& reflect, bool all);

// Scene and prefab names are file stems below their content folder, with '/' between
// folders ("track/Ramp"): no empty part, no "." or "..", no '\\' or ':'.
bool IsValidContentName(std::string_view name);
// Prefab names may also name a file in a folder below content/prefabs/ ("vehicles/Stock"):
// plain stems joined by '/', none of them empty or "..".
bool IsValidPrefabName(std::string_view name);

class Prefabs {
 public:
  // The template of content/prefabs/<name>.prefab.json, built once and kept: a detached
  // tree for Engine::Instantiate, never activated. Null when it cannot be built, with the
  // reason in `error` (or the log when `error` is null).
  static const GameObject* Get(std::string_view name, std::string* error = nullptr);
  // Forgets every template and parsed prefab file (after content changes; tests).
  static void Clear();
};

}  // namespace eng::data
