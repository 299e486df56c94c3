#pragma once
// LevelBuilder: turns a level file into the level's objects under a given parent, laid out
// as the trigger zones and props expect (zones with their pieces, props, tagged volumes, a
// dead zone under the whole track), with colliders, meshes, the theme's materials and the
// layers the vehicle's probes use ("Ground" and "Track" for the driven surface, "Trigger"
// for volumes, "Prop" for props). A bad file is refused whole: nothing is added and the
// running scene stays as it was. Returns the plain level record the controller copies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "game/track/LevelFile.h"
#include "game/track/Themes.h"

namespace eng {
class Engine;
class GameObject;
class Transform;
}  // namespace eng
namespace eng::data {
class Visitor;
}

namespace game {

class TriggerManager;

struct BuiltLevel {
  LevelRecord record;
  eng::GameObject* root = nullptr;         // "Level <name>", child of the given parent
  eng::GameObject* spawnPoint = nullptr;   // at record.spawnPosition / spawnRotation
  eng::GameObject* finishPoint = nullptr;  // at record.finishPosition
  std::vector<TriggerManager*> zones;      // in file order (checkpoints included)
};

// Builds the level `nameOrPath` ("island/01" or a file path). Null with `error` set (file,
// index, field) when the file cannot be read or is faulty.
std::optional<BuiltLevel> BuildLevel(eng::Engine& engine, std::string_view nameOrPath,
                                     eng::Transform* parent, std::string& error);
// Same from text already read (tests, tools); `label` names it in messages.
std::optional<BuiltLevel> BuildLevelFromText(eng::Engine& engine, std::string_view text,
                                             std::string_view label, eng::Transform* parent,
                                             std::string& error);
std::optional<BuiltLevel> BuildLevelFromFile(eng::Engine& engine, const LevelFile& file,
                                             eng::Transform* parent, std::string& error);

// Puts every zone, piece and prop of a built level back to its first state: each
// TriggerManager's ResetObject, and the flip hurdles lying down again. The controller's
// respawn calls it (calling ResetObject on each zone alone leaves flip hurdles standing).
void ResetLevel(eng::GameObject& levelRoot);

// A behaviour that builds a level under its own object when it wakes (preview scenes,
// tests): `level` is a name such as "island/01" or a path. A bad file is logged.
class LevelLoader : public eng::Behaviour {
 public:
  std::string level;
  void Awake() override;
  void Reflect(eng::data::Visitor& v);
  const std::optional<BuiltLevel>& built() const { return *built_; }

 private:
  eng::Fresh<std::optional<BuiltLevel>> built_;
};

}  // namespace game
