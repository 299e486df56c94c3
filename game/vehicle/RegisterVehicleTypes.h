#pragma once
// Registers the vehicle behaviour, chase camera, wheels, boats, camera orbit with eng::data, so
// scene files can build them and bind their buttons. Call once at start-up, before the first scene
// loads; calling again is harmless.

namespace game {
void RegisterVehicleTypes();
}
