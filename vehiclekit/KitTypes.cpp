#include "vehiclekit/KitTypes.h"

#include "engine/data/Reflect.h"
#include "vehiclekit/BoostZone.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/DragControl.h"
#include "vehiclekit/EngineSound.h"
#include "vehiclekit/FollowCamera.h"
#include "vehiclekit/Pedal.h"
#include "vehiclekit/RespawnZone.h"

namespace vkit {

void CarSettings::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, maxMotorTorque, {0, 1e6});
  SKY_FIELD(v, maxBrakeTorque, {0, 1e6});
  SKY_FIELD(v, maxReverseTorque, {0, 1e6});
  SKY_FIELD(v, maxSpeed, {0, 500});
  SKY_FIELD(v, maxReverseSpeed, {0, 500});
  SKY_FIELD(v, maxSteerAngle, {0, 90});
  SKY_FIELD(v, throttleAxis);
  SKY_FIELD(v, steerAxis);
  SKY_FIELD(v, useInputAxes);
  SKY_FIELD(v, isPlayer);
  SKY_FIELD(v, gasPedal);
  SKY_FIELD(v, brakePedal);
  SKY_FIELD(v, idleRpm, {0, 30000});
  SKY_FIELD(v, maxRpm, {0, 30000});
  SKY_FIELD(v, gears, {1, 20});
}

void FollowCamera::Reflect(eng::data::Visitor& v) {
  v.Field("target", target_);
  SKY_FIELD(v, distance);
  SKY_FIELD(v, height);
  SKY_FIELD(v, angle);
  SKY_FIELD(v, lookHeight);
  SKY_FIELD(v, extraDistance);
  SKY_FIELD(v, extraHeight);
  SKY_FIELD(v, extraAngle);
  SKY_FIELD(v, easeRate);
  SKY_FIELD(v, followRate);
  SKY_FIELD(v, orbitSpeed);
  SKY_FIELD(v, orbitAngle);
  SKY_FIELD(v, lookAheadTime, {0, 10});
  SKY_FIELD(v, airLookAhead, {0, 10});
  SKY_FIELD(v, minLookShare, {0, 1});
  SKY_FIELD(v, trailing, {0, 0.9f});
  SKY_FIELD(v, lookEaseRate, {0, 100});
  SKY_FIELD(v, raise, {-0.9f, 0.9f});
}

void Pedal::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, kind);
  SKY_FIELD(v, riseRate);
  SKY_FIELD(v, fallRate);
  SKY_FIELD(v, pressedColor);
  SKY_FIELD(v, pressedScale, {0.1f, 2.0f});
}

void RespawnZone::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, car);
  SKY_FIELD(v, spawnPoint);
  SKY_FIELD(v, resetKey);
  SKY_FIELD(v, spawnLift, {0, 10});
}

void RegisterTypes() {
  eng::data::RegisterEnum<PedalKind>("PedalKind", {"Gas", "Brake"});
  eng::data::Register<CarController>("CarController");
  eng::data::Register<FollowCamera>("FollowCamera")
      .Operation("AdvanceOrbit", &FollowCamera::AdvanceOrbit);
  // Press and Release may also be bound to an EventTrigger's pointer down and up.
  eng::data::Register<Pedal>("Pedal")
      .Operation("Press", &Pedal::Press)
      .Operation("Release", &Pedal::Release);
  eng::data::Register<DragControl>("DragControl");
  eng::data::Register<EngineSound>("EngineSound");
  eng::data::Register<BoostZone>("BoostZone");
  eng::data::Register<RespawnZone>("RespawnZone").Operation("Respawn", &RespawnZone::Respawn);
}

}  // namespace vkit
