#include "game/track/TriggerManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "game/core/Tags.h"
#include "game/track/MRS_Manager.h"
#include "game/track/PhysicsEffects.h"
#include "vehiclekit/FollowCamera.h"

namespace game {

namespace {

// Gives null for an index past the last child, so callers can ask for child 0 or 1 without
// counting first; i must not be negative.
eng::GameObject* Child(eng::GameObject& go, int i) {
  auto& t = go.transform();
  return i < int(t.childCount()) ? &t.GetChild(i)->gameObject() : nullptr;
}

int ChildCount(eng::GameObject* go) {
  return go ? int(go->transform().childCount()) : 0;
}

eng::MeshRenderer* MeshOf(eng::GameObject& go) {
  return go.GetComponentInChildren<eng::MeshRenderer>(true);
}

}  // namespace

void TriggerManager::Reflect(eng::data::Visitor& v) {
  SKY_FIELD(v, patchType);
  SKY_FIELD(v, disableMesh);
  SKY_FIELD(v, effectParticles);
  SKY_FIELD(v, _audioEffect);
  SKY_FIELD(v, actionTime);
  SKY_FIELD(v, tempHeight);
  SKY_FIELD(v, tempDis);
  SKY_FIELD(v, tempAngle);
}

vkit::FollowCamera* TriggerManager::camera() const {
  return state->_Camera.get();
}

void TriggerManager::Awake() {
  // Taken at the first activation, so a reset before the first frame keeps the zone in place.
  state->initialPosition = transform().localPosition();
  state->initialRotation = transform().localRotation();
}

void TriggerManager::Start() {
  State& s = *state;
  if (eng::Engine* e = gameObject().engine()) {
    for (eng::Behaviour* b : e->FindObjectsOfType<eng::Behaviour>()) {
      if (auto* owner = dynamic_cast<AirTimeDisplayOwner*>(b)) {
        s._GameController = owner;
        // The interface pointer cannot show that its object is gone, so a Ref to the same
        // behaviour is kept beside it and tested before the pointer is used.
        s.controllerLife = b;
        break;
      }
    }
  }
  StartRoutine(FindFollowCamera());
}

// A zone entered before this wait is over finds _Camera empty, and ApplyCameraValues then changes
// nothing.
eng::Routine TriggerManager::FindFollowCamera() {
  co_await eng::WaitForSecondsRealtime(1.0);
  if (eng::Engine* e = gameObject().engine())
    state->_Camera = e->FindObjectOfType<vkit::FollowCamera>();
}

void TriggerManager::ApplyCameraValues() {
  if (auto* cam = state->_Camera.get()) {
    cam->extraDistance = tempDis;
    cam->extraAngle = tempAngle;
    cam->extraHeight = tempHeight;
  }
}

void TriggerManager::OnTriggerEnter(eng::Collider& other) {
  State& s = *state;
  // The latch holds until ResetObject, so a second player collider or a second pass does not start
  // the action again.
  if (!other.gameObject().CompareTag(Tags::playerTag) || s.isAction) return;
  if (s._GameController && s.controllerLife) {
    if (eng::GameObject* display = s._GameController->AirTimeDisplay())
      if (display->activeSelf()) display->SetActive(false);
  }
  s.isAction = true;
  // Transparent, CheckPoint and Rotate leave the camera's extra values as they are.
  switch (patchType) {
    case PatchType::Blast:
      ApplyCameraValues();
      StartRoutine(BlastTrack());
      break;
    case PatchType::Move:
      ApplyCameraValues();
      StartRoutine(MoveTrack());
      break;
    case PatchType::Appear:
      ApplyCameraValues();
      StartRoutine(AppearsTracks());
      break;
    case PatchType::Transparent:
      StartRoutine(TransparingContainers());
      break;
    case PatchType::CamAngle:
      ApplyCameraValues();
      break;
    case PatchType::CheckPoint:
      if (auto* a = _audioEffect.get()) a->Play();
      StartRoutine(EnableCheckPoint());
      break;
    case PatchType::Rotate:
      StartRoutine(RotateObject());
      break;
    case PatchType::PhysicsEffects:
      ApplyCameraValues();
      StartRoutine(PhysicsEffect());
      break;
  }
}

// Leaving brings the first look back after actionTime. The latch stays set, so entering again does
// not swap the looks before a reset.
void TriggerManager::OnTriggerExit(eng::Collider& other) {
  if (patchType != PatchType::Transparent) return;
  if (!other.gameObject().CompareTag(Tags::playerTag)) return;
  StartRoutine(ResetContainers());
}

// Acts on each piece in turn, `actionTime` apart: the children of the pieces container
// (child 0) or of the zone itself. The count is read again before every step, so pieces added
// while a sequence runs are taken too.
eng::Routine TriggerManager::EachInTurn(Pieces where, std::function<void(eng::GameObject&)> act) {
  auto holder = [this, where] {
    return where == Pieces::InContainer ? Child(gameObject(), 0) : &gameObject();
  };
  for (int i = 0;; ++i) {
    if (i >= ChildCount(holder())) co_return;
    // The wait comes before the act: with actionTime 0.5 the first piece is handled after about
    // 0.5 s and the third after about 1.5 s.
    co_await eng::WaitForSecondsRealtime(actionTime);
    // The container or the piece may have gone during the wait, so both are looked up again.
    eng::GameObject* h = holder();
    if (eng::GameObject* piece = h ? Child(*h, i) : nullptr) act(*piece);
  }
}

namespace {
// Starts a mover's tween; pieces without one are passed over.
void StartMover(eng::GameObject& piece, bool showMesh) {
  auto* mrs = piece.GetComponent<MRS_Manager>();
  if (!mrs) return;
  // Move zones may have hidden the mesh on reset and need it shown; Rotate zones do not hide
  // theirs and pass false.
  if (showMesh)
    if (auto* mesh = MeshOf(piece)) mesh->SetEnabled(true);
  // ResetObject leaves the mover disabled, so it is enabled before its tween starts.
  mrs->SetEnabled(true);
  mrs->StartTweening();
}
}  // namespace

eng::Routine TriggerManager::BlastTrack() {
  return EachInTurn(Pieces::InContainer, [this](eng::GameObject& piece) {
    if (auto* fx = effectParticles.get()) {
      // This copies a local position, so the effect lands one unit above the piece only when its
      // parent's frame matches the container's.
      fx->transform().SetLocalPosition(piece.transform().localPosition() + eng::Vec3(0, 1, 0));
      fx->Play();
      if (auto* a = _audioEffect.get()) a->Play();
    }
    piece.SetActive(false);
  });
}

eng::Routine TriggerManager::MoveTrack() {
  return EachInTurn(Pieces::OfZone, [](eng::GameObject& piece) { StartMover(piece, true); });
}

eng::Routine TriggerManager::AppearsTracks() {
  return EachInTurn(Pieces::InContainer, [this](eng::GameObject& piece) {
    piece.SetActive(true);
    if (auto* a = _audioEffect.get()) a->Play();
  });
}

eng::Routine TriggerManager::RotateObject() {
  return EachInTurn(Pieces::OfZone, [](eng::GameObject& piece) { StartMover(piece, false); });
}

eng::Routine TriggerManager::PhysicsEffect() {
  return EachInTurn(Pieces::OfZone, [](eng::GameObject& piece) {
    if (auto* rb = piece.GetComponent<eng::Rigidbody>()) {
      rb->SetIsKinematic(false);
      // A sleeping body is not simulated, so it is woken once it is no longer kinematic.
      rb->WakeUp();
    }
  });
}

// After the wait one look is shown and the other hidden: child 1 is active when showAfter is true,
// child 0 when it is false. Either may be missing.
eng::Routine TriggerManager::Swap(bool showAfter) {
  co_await eng::WaitForSecondsRealtime(actionTime);
  eng::GameObject* before = Child(gameObject(), 0);
  eng::GameObject* after = Child(gameObject(), 1);
  if (before) before->SetActive(!showAfter);
  if (after) after->SetActive(showAfter);
}

eng::Routine TriggerManager::TransparingContainers() {
  return Swap(true);
}
eng::Routine TriggerManager::EnableCheckPoint() {
  return Swap(true);
}
eng::Routine TriggerManager::ResetContainers() {
  return Swap(false);
}

void TriggerManager::ResetObject() {
  State& s = *state;
  transform().SetLocalPosition(s.initialPosition);
  transform().SetLocalRotation(s.initialRotation);
  s.isAction = false;
  // A sequence still stepping from before the death would go on blowing away or showing
  // pieces the player is about to drive again: the reset ends it.
  StopAllRoutines();
  eng::GameObject& go = gameObject();
  switch (patchType) {
    case PatchType::Blast:
    case PatchType::Appear: {
      eng::GameObject* pieces = Child(go, 0);
      // Blast starts with its pieces shown and Appear with them hidden, so one comparison gives
      // the first state of both.
      for (int i = 0; i < ChildCount(pieces); ++i)
        Child(*pieces, i)->SetActive(patchType == PatchType::Blast);
      break;
    }
    case PatchType::Move:
      for (int i = 0; i < ChildCount(&go); ++i) {
        eng::GameObject* child = Child(go, i);
        auto* mrs = child->GetComponent<MRS_Manager>();
        if (!mrs) continue;
        // With disableMesh set, the pieces stay unseen until StartMover shows them.
        if (disableMesh)
          if (auto* mesh = MeshOf(*child)) mesh->SetEnabled(false);
        // The tween is stopped before the piece is put back, so that it cannot move the piece
        // again afterwards.
        mrs->StopAnimations();
        mrs->ResetObject();
        mrs->SetEnabled(false);
      }
      break;
    // As for Move, except that the mesh is left alone because this kind does not hide it.
    case PatchType::Rotate:
      for (int i = 0; i < ChildCount(&go); ++i) {
        auto* mrs = Child(go, i)->GetComponent<MRS_Manager>();
        if (!mrs) continue;
        mrs->StopAnimations();
        mrs->ResetObject();
        mrs->SetEnabled(false);
      }
      break;
    case PatchType::PhysicsEffects:
      for (int i = 0; i < ChildCount(&go); ++i)
        if (auto* p = Child(go, i)->GetComponent<PhysicsEffects>()) p->ResetObject();
      break;
    case PatchType::Transparent:
      // The stopped restore of a last exit would have brought the solid look back.
    case PatchType::CheckPoint:
      // Set directly rather than through Swap, which would wait actionTime first.
      if (eng::GameObject* before = Child(go, 0)) before->SetActive(true);
      if (eng::GameObject* after = Child(go, 1)) after->SetActive(false);
      break;
    case PatchType::CamAngle:
      break;
  }
  // Still before the first second: the camera look-up was stopped with the rest.
  if (!s._Camera) StartRoutine(FindFollowCamera());
}

}  // namespace game
