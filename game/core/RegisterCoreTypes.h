#pragma once
// Registers the game-core behaviours (consent, splash, music keeper) and enums (Scenes,
// BlinkType) with eng::data, so scene files can build them and bind their buttons.
// Call once at start-up, before the first scene loads; calling again is harmless.

namespace game {
void RegisterCoreTypes();
}
