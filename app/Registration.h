#pragma once
// Registers every component type the program knows: the engine's modules, the car kit and
// the game. Safe to call more than once; tests that load the real scenes call it too.

namespace app {
void RegisterAllTypes();
}
