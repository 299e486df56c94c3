#pragma once
// Registers the main menu, vehicle selection, level and mode selection, interface animations, daily
// rewards with eng::data, so scene files can build them and bind their buttons. Call once at
// start-up, before the first scene loads; calling again is harmless.

namespace game {
void RegisterMenuTypes();
}
