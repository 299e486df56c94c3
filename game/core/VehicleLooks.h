#pragma once
// The vehicles' shapes, made in code: for each of the eight a body with bonnet, cab and
// glass, fenders, bumpers, grille, head and tail lights, its own extras (roll cage, wing,
// pickup bed, bull bar, scoop, splitter, an exposed chassis), and wheels with treaded tyres
// and spoked rims that turn with the wheel. Slots: 0 paint (the only part a paint
// changes), 1 trim, 2 glass, 3 head lights, 4 tail lights, 5 chrome.
//
// Only what is drawn changes: meshes and materials of objects the vehicle already has, and
// components on them; no object is added, moved or removed, and no collider, mass or layer
// is touched, so runs and their replays stay exactly as they were.

#include <string>

namespace eng {
class GameObject;
class Material;
}  // namespace eng

namespace game {

// Registers "vehicle/wheel", "vehicle/body/<Name>", "vehicle/display/<Name>" and the
// wreck pieces "vehicle/wreck/<Name>/<front|rear|cabin>" with the renderer's mesh builders.
void RegisterVehicleMeshes();
// The names of the vehicles in the catalogue's order ("Stock", "DuneHopper", ...).
int VehicleLookCount();
const char* VehicleLookName(int index);

// Dresses a drivable vehicle (a kit car prefab's instance) in its body and wheels; false
// when the name has no look (the prefab's own boxes stay).
bool DressVehicle(eng::GameObject& vehicle);
// Dresses a selection screen's display model (its box parts give way to the body).
void DressDisplayModel(eng::GameObject& display, int vehicleIndex);
// Gives a wreck's pieces the shapes of the vehicle that blew up, charred.
void DressWreck(eng::GameObject& wreck, const eng::GameObject& vehicle);
// The chrome of every vehicle's rims, bars and struts.
eng::Material* CarChromeMaterial();

}  // namespace game
