#pragma once
// Registers every component type and enum of the game with eng::data. Each game folder has
// its own Register...Types(); adding a behaviour touches only its folder's function.

namespace game {
void RegisterGameTypes();
}
