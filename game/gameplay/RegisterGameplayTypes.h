#pragma once
// Registers the gameplay controller and its records, rewarded offers, tutorial with eng::data, so
// scene files can build them and bind their buttons. Call once at start-up, before the first scene
// loads; calling again is harmless.

namespace game {
void RegisterGameplayTypes();
}
