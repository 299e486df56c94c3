#pragma once
// Builds the kept level of the gameplay scene from its level file, under the level entry's
// gameLevel object, and keeps the file's record (rewards, chances, countdown, instruction)
// and the built spawn and finish in the entry. Only the kept level is ever built, so the scene
// loads at the same speed however many levels it lists.

#include <string>

namespace eng {
class GameObject;
}

namespace game {

struct Gameplay_Level_Props;

// False with `error` naming the file and the fault; the entry is then left as configured.
bool BuildLevelInto(Gameplay_Level_Props& level, eng::GameObject& root, std::string& error);

// Puts every zone, piece and prop under `root` back to its first state (the respawn).
void ResetBuiltLevel(eng::GameObject& root);

}  // namespace game
