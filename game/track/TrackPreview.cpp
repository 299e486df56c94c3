/*
 * Awake loads a level file, builds it and creates a kinematic probe; Update then moves that probe
 * along the layout's surface until the end point. Awake sets the ready flag as its last step, so a
 * failed load leaves Update idle.
 */
#include "game/track/TrackPreview.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/core/Tags.h"
#include "game/track/LevelBuilder.h"
#include "vehiclekit/FollowCamera.h"

namespace game {

void TrackPreview::Reflect(eng::data::Visitor& v) {
  v.Field("level", level);
  v.Field("startZ", startZ);
  v.Field("speed", speed);
}

void TrackPreview::Awake() {
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  // An empty environment value counts as unset and keeps the field's value.
  if (const char* l = std::getenv("SKYSTUNT_PREVIEW_LEVEL"); l && *l) level = l;
  if (const char* s = std::getenv("SKYSTUNT_PREVIEW_START"); s && *s) startZ = float(std::atof(s));
  LevelFile file;
  std::string error;
  if (!LoadLevel(level, file, error)) {
    eng::Log::Error("TrackPreview: " + error);
    return;
  }
  auto built = BuildLevelFromFile(*e, file, &transform(), error);
  if (!built) {
    eng::Log::Error("TrackPreview: " + error);
    return;
  }
  State& s = *state;
  s.layout = LayOut(file);
  // A start of 0 or less means the level's spawn point.
  s.z = startZ > 0 ? startZ : built->record.spawnPosition.z;
  // The run goes on 4 units past the finish position.
  s.endZ = built->record.finishPosition.z + 4;

  eng::GameObject& probe = e->CreateGameObject("PreviewProbe");
  probe.SetTag(std::string(Tags::playerTag));
  probe.transform().SetPosition(eng::Vec3(0, s.layout.SurfaceY(s.z) + 0.8f, s.z));
  auto& box = probe.AddComponent<eng::BoxCollider>();
  box.SetSize(eng::Vec3(1.8f, 1.2f, 3.8f));
  auto& rb = probe.AddComponent<eng::Rigidbody>();
  rb.SetIsKinematic(true);
  eng::GameObject& look = e->CreateGameObject("Body", &probe.transform());
  look.transform().SetLocalScale(eng::Vec3(1.8f, 1.0f, 3.8f));
  look.AddComponent<eng::MeshRenderer>().color = eng::Color{0.9f, 0.15f, 0.15f, 1};
  s.probe = &probe;
  s.body = &rb;
  if (auto* cam = e->FindObjectOfType<vkit::FollowCamera>()) cam->SetTarget(&probe);
  s.ready = true;
}

void TrackPreview::Update() {
  State& s = *state;
  if (!s.ready || !s.body) return;
  // At the default speed of 14 this is 0.28 units a frame, whatever the frame time.
  if (s.z < s.endZ) s.z += speed * 0.02f;
  const float y = s.layout.SurfaceY(s.z);
  const float ahead = s.layout.SurfaceY(s.z + 1.5f);
  // The slope is measured over the next 1.5 units: a rise of 1.5 gives 45 degrees, negated to a
  // pitch of -45, while level track gives 0.
  const float pitch = -std::atan2(ahead - y, 1.5f) * 57.29578f;
  s.body->MovePosition(eng::Vec3(0, y + 0.8f, s.z));
  s.body->MoveRotation(eng::EulerToQuat(eng::Vec3(pitch, 0, 0)));
}

}  // namespace game
