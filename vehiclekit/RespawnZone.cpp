/*
 * Puts one car back at its start after a reset key, a touch of the trigger or a drop below the
 * floor. Update and OnTriggerEnter only raise a pending flag with a reason, and FixedUpdate
 * carries it out. Start has to record the car's pose first, or Respawn does nothing.
 */
#include "vehiclekit/RespawnZone.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/FollowCamera.h"

namespace vkit {

void RespawnZone::Start() {
  // This path does not set started, so assigning a car later does not make Respawn work.
  if (!car) {
    eng::Log::Warning("RespawnZone " + gameObject().path() + ": no car set; it resets nothing");
    return;
  }
  state->startPosition = car->transform().position();
  state->startRotation = car->transform().rotation();
  state->started = true;
}

float RespawnZone::FloorBottom() const {
  // The bottom is found in local space first: centre 0 and height 4 give -2, which is then
  // transformed to world.
  if (const auto* box = gameObject().GetComponent<eng::BoxCollider>())
    return transform().TransformPoint(box->center() - eng::Vec3(0, box->size().y * 0.5f, 0)).y;
  return transform().position().y;
}

void RespawnZone::Update() {
  if (!resetKey.empty() && eng::Input::GetKeyDown(resetKey)) {
    // Kept until the next physics step, since a frame may pass without one.
    state->pending = true;
    state->why = "reset key";
  }
}

void RespawnZone::OnTriggerEnter(eng::Collider& other) {
  if (!car) return;
  eng::Rigidbody* body = other.attachedRigidbody();
  // Other cars and loose bodies are ignored.
  if (body && &body->gameObject() == &car->gameObject()) {
    state->pending = true;
    state->why = "fell off the track";
  }
}

void RespawnZone::FixedUpdate() {
  // A car falling fast enough to pass through the volume in one step still comes back.
  if (car && !state->pending && car->transform().position().y < FloorBottom()) {
    state->pending = true;
    state->why = "fell below the floor";
  }
  if (state->pending) Respawn();
}

void RespawnZone::Respawn() {
  // Cleared before the early return, so a request that cannot be met is dropped, not retried every
  // step.
  state->pending = false;
  if (!car || !state->started) return;
  eng::Vec3 position = state->startPosition;
  eng::Quat rotation = state->startRotation;
  if (spawnPoint) {
    position = spawnPoint->transform().position();
    rotation = spawnPoint->transform().rotation();
  }
  position.y += spawnLift;
  car->transform().SetPositionAndRotation(position, rotation);
  // Without this the car would keep its falling speed and spin after the move.
  if (eng::Rigidbody* body = car->body()) {
    body->SetVelocity({0, 0, 0});
    body->SetAngularVelocity({0, 0, 0});
    body->WakeUp();
  }
  // The camera cuts to the car instead of swooping up from where it fell.
  for (FollowCamera* cam : eng::FindObjectsOfType<FollowCamera>())
    if (cam->target() == &car->gameObject()) cam->Snap();
  ++state->respawns;
  eng::Log::Info(std::string("Car back at the start (") + state->why + ")");
  state->why = "";
}

}  // namespace vkit
