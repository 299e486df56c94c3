// Trigger zones on small scenes built in code, stepped with the manual clock (0.02 s a frame).
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/Tween.h"
#include "game/track/MRS_Manager.h"
#include "game/track/PhysicsEffects.h"
#include "game/track/RegisterTrackTypes.h"
#include "game/track/TriggerManager.h"
#include "vehiclekit/FollowCamera.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

// Stands in for the gameplay controller's air-time display.
struct FakeController : eng::Behaviour, AirTimeDisplayOwner {
  // Null until a test assigns it; the override returns whatever it refers to at the moment of the
  // call.
  eng::Ref<GameObject> display;
  GameObject* AirTimeDisplay() const override { return display.get(); }
};

struct Zones : ::testing::Test {
  void SetUp() override {
    eng::Log::SetEcho(false);
    RegisterTrackTypes();
    player.SetTag("Player");
    stranger.SetTag("Untagged");
  }
  // Must stay the first member: the references below are initialised in order of declaration, and
  // each creates its object through this engine.
  eng::Engine engine;
  GameObject& player = engine.CreateGameObject("Car");
  eng::BoxCollider& playerBox = player.AddComponent<eng::BoxCollider>();
  GameObject& stranger = engine.CreateGameObject("Crate");
  eng::BoxCollider& strangerBox = stranger.AddComponent<eng::BoxCollider>();

  TriggerManager& Zone(PatchType kind, float actionTime = 0.5f) {
    GameObject& z = engine.CreateGameObject("Zone");
    z.AddComponent<eng::BoxCollider>().SetIsTrigger(true);
    auto& tm = z.AddComponent<TriggerManager>();
    tm.patchType = kind;
    tm.actionTime = actionTime;
    return tm;
  }
  GameObject& Child(GameObject& parent, const std::string& name, Vec3 at = Vec3(0)) {
    GameObject& c = engine.CreateGameObject(name, &parent.transform());
    c.transform().SetLocalPosition(at);
    return c;
  }
  // Container child 0 with n pieces 3 units apart.
  std::vector<GameObject*> Pieces(TriggerManager& zone, int n) {
    GameObject& box = Child(zone.gameObject(), "Pieces");
    std::vector<GameObject*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(&Child(box, "P" + std::to_string(i), Vec3(0, 0, 3.0f * i)));
    return out;
  }
  static int ActiveCount(const std::vector<GameObject*>& v) {
    int n = 0;
    for (auto* g : v) n += g->activeSelf();
    return n;
  }
  void Step(double seconds) { engine.RunFor(seconds); }
};

TEST_F(Zones, BlastStepsAtActionTimeWithTheEffectAbovePiecesAndResets) {
  TriggerManager& zone = Zone(PatchType::Blast, 0.5f);
  auto pieces = Pieces(zone, 4);
  GameObject& fx = Child(zone.gameObject(), "Effect");
  zone.effectParticles = &fx.AddComponent<eng::ParticleSystem>();
  zone._audioEffect = &zone.gameObject().AddComponent<eng::AudioSource>();
  engine.Frame();

  zone.OnTriggerEnter(playerBox);
  EXPECT_TRUE(zone.isAction());
  EXPECT_EQ(ActiveCount(pieces), 4) << "nothing goes at the moment of entry";
  Step(0.45);
  EXPECT_EQ(ActiveCount(pieces), 4);
  for (int i = 0; i < 4; ++i) {
    Step(0.5);
    EXPECT_FALSE(pieces[i]->activeSelf())
        << "piece " << i << " goes after " << (i + 1) * 0.5 << " s";
    EXPECT_EQ(ActiveCount(pieces), 3 - i);
    EXPECT_EQ(fx.transform().localPosition(),
              pieces[i]->transform().localPosition() + Vec3(0, 1, 0));
  }
  // 2.0 s after the entry the last one is gone; entering again does nothing.
  zone.OnTriggerEnter(playerBox);
  Step(1.0);
  EXPECT_EQ(ActiveCount(pieces), 0);

  zone.ResetObject();
  EXPECT_FALSE(zone.isAction());
  EXPECT_EQ(ActiveCount(pieces), 4);
  zone.OnTriggerEnter(playerBox);
  Step(0.52);
  EXPECT_EQ(ActiveCount(pieces), 3) << "armed again after the reset";
}

TEST_F(Zones, ResetBeforeTheFirstFrameKeepsTheZoneWhereItStands) {
  GameObject& z = engine.CreateGameObject("Zone");
  z.SetActive(false);
  z.transform().SetLocalPosition(Vec3(0, 4, 120));
  auto& zone = z.AddComponent<TriggerManager>();
  z.SetActive(true);
  // No frame has run yet, so the position to return to must already be known from activation. A
  // zone that learned it only in its first frame would be moved away from (0, 4, 120) here.
  zone.ResetObject();  // a respawn in the same frame the level was built
  EXPECT_EQ(z.transform().localPosition(), Vec3(0, 4, 120));
}

TEST_F(Zones, AResetBeforeTheZoneEverFiredLeavesItsPiecesWhereTheyWereBuilt) {
  // A death before the car reaches a move or rotate zone resets it too.
  for (PatchType kind : {PatchType::Move, PatchType::Rotate}) {
    TriggerManager& zone = Zone(kind);
    // Placed away from the origin so that a reset to a pose nobody had recorded would show as a
    // jump.
    GameObject& piece = Child(zone.gameObject(), "Piece", Vec3(0, -6, 12));
    piece.AddComponent<eng::MeshRenderer>();
    auto& m = piece.AddComponent<MRS_Manager>();
    m.movementProps.moveNow = MoveNow::yes;
    // The mover is disabled and the zone never fires, so the motion has not started when the reset
    // arrives.
    m.SetEnabled(false);
    engine.Frame();
    zone.ResetObject();
    EXPECT_EQ(piece.transform().localPosition(), Vec3(0, -6, 12)) << int(kind);
  }
}

TEST_F(Zones, OnlyThePlayerFiresAZoneOfAnyKind) {
  // Walks the kinds by number and relies on PhysicsEffects being the last; a kind added after it
  // would not be covered.
  for (int k = 0; k <= int(PatchType::PhysicsEffects); ++k) {
    TriggerManager& zone = Zone(PatchType(k));
    zone.OnTriggerEnter(strangerBox);
    EXPECT_FALSE(zone.isAction()) << "kind " << k;
  }
}

TEST_F(Zones, ResetDuringASequenceStopsItSoRespawnedPiecesStay) {
  TriggerManager& zone = Zone(PatchType::Blast, 0.5f);
  auto pieces = Pieces(zone, 4);
  engine.Frame();
  zone.OnTriggerEnter(playerBox);
  // Covers the steps at 0.5 and 1.0 s, so two of the four pieces are gone when the reset comes.
  Step(1.02);
  EXPECT_EQ(ActiveCount(pieces), 2);
  zone.ResetObject();
  // Long enough for the steps that were due at 1.5 and 2.0 s; had the sequence survived, it would
  // hide pieces that the reset had just shown.
  Step(3.0);
  EXPECT_EQ(ActiveCount(pieces), 4) << "the old sequence does not go on after the respawn";
}

TEST_F(Zones, SequenceKeepsSteppingInRealTimeWhilePaused) {
  TriggerManager& zone = Zone(PatchType::Appear, 0.5f);
  auto pieces = Pieces(zone, 3);
  // Appear works the other way round from Blast: its pieces start hidden and are shown one by one.
  for (auto* p : pieces) p->SetActive(false);
  engine.Frame();
  zone.OnTriggerEnter(playerBox);
  eng::Time::SetTimeScale(0);
  // The steps fall at 0.5, 1.0 and 1.5 s of real time. With the time scale at 0 a sequence on game
  // time would show nothing.
  Step(1.55);
  EXPECT_EQ(ActiveCount(pieces), 3);
  // The time scale is set through a static call, so it is put back before the test ends.
  eng::Time::SetTimeScale(1);
  zone.ResetObject();
  EXPECT_EQ(ActiveCount(pieces), 0) << "appear pieces hide again on reset";
}

TEST_F(Zones, CameraValuesOnlyForTheKindsThatReFrame) {
  GameObject& camObj = engine.CreateGameObject("FollowCam");
  auto& cam = camObj.AddComponent<vkit::FollowCamera>();
  struct Row {
    PatchType kind;
    bool reframes;
  } rows[] = {
      {PatchType::Blast, true},    {PatchType::Move, true},
      {PatchType::Appear, true},   {PatchType::Transparent, false},
      {PatchType::CamAngle, true}, {PatchType::CheckPoint, false},
      {PatchType::Rotate, false},  {PatchType::PhysicsEffects, true},
  };
  std::vector<TriggerManager*> zones;
  for (auto& r : rows) {
    TriggerManager& z = Zone(r.kind);
    z.tempDis = 4;
    z.tempHeight = 2;
    z.tempAngle = 10;
    zones.push_back(&z);
  }
  // Before the camera is looked up (1 s of real time after start) the values are skipped.
  engine.Frame();
  zones[int(PatchType::CamAngle)]->OnTriggerEnter(playerBox);
  EXPECT_EQ(cam.extraDistance, 0);
  zones[int(PatchType::CamAngle)]->ResetObject();
  Step(1.1);
  for (std::size_t i = 0; i < zones.size(); ++i) {
    cam.extraDistance = cam.extraHeight = cam.extraAngle = 0;
    zones[i]->OnTriggerEnter(playerBox);
    const bool changed = cam.extraDistance == 4 && cam.extraHeight == 2 && cam.extraAngle == 10;
    const bool untouched = cam.extraDistance == 0 && cam.extraHeight == 0 && cam.extraAngle == 0;
    EXPECT_TRUE(rows[i].reframes ? changed : untouched) << "kind " << i;
  }
}

TEST_F(Zones, TransparentSwapsOnEntryAndBackOnEveryExit) {
  TriggerManager& zone = Zone(PatchType::Transparent, 0.3f);
  // The order of creation matters: the solid look is the first child and the clear one the second.
  GameObject& solid = Child(zone.gameObject(), "Solid");
  GameObject& clear = Child(zone.gameObject(), "Clear");
  clear.SetActive(false);
  engine.Frame();
  zone.OnTriggerEnter(playerBox);
  Step(0.2);
  EXPECT_TRUE(solid.activeSelf()) << "the swap waits actionTime";
  Step(0.15);
  EXPECT_FALSE(solid.activeSelf());
  EXPECT_TRUE(clear.activeSelf());
  zone.OnTriggerExit(playerBox);
  // The swap back waits actionTime as well: 0.35 s is just past 0.3 s.
  Step(0.35);
  EXPECT_TRUE(solid.activeSelf());
  EXPECT_FALSE(clear.activeSelf());
  // Exits restore also when the zone has not fired since its reset.
  zone.ResetObject();
  // The swapped state is set by hand after the reset, so only the exit can bring the solid look
  // back.
  solid.SetActive(false);
  clear.SetActive(true);
  zone.OnTriggerExit(playerBox);
  Step(0.35);
  EXPECT_TRUE(solid.activeSelf());
  // Leaving restores the look but does not count as firing, so the zone stays ready for the next
  // entry.
  EXPECT_FALSE(zone.isAction());
}

TEST_F(Zones, CheckPointPlaysAtEntrySwapsLaterAndResets) {
  TriggerManager& zone = Zone(PatchType::CheckPoint, 0.2f);
  auto& sound = zone.gameObject().AddComponent<eng::AudioSource>();
  sound.clip = "coin";
  // Without this the source might log a play of its own at the start, and the check for a sound at
  // entry would prove nothing.
  sound.playOnAwake = false;
  zone._audioEffect = &sound;
  GameObject& off = Child(zone.gameObject(), "Flag");
  GameObject& on = Child(zone.gameObject(), "FlagReached");
  on.SetActive(false);
  engine.Frame();
  zone.OnTriggerEnter(playerBox);
  // Checked before any time passes: the sound does not wait for actionTime, while the flags below
  // swap only after 0.2 s.
  EXPECT_FALSE(sound.log().empty()) << "the sound plays at entry";
  EXPECT_TRUE(off.activeSelf());
  Step(0.25);
  EXPECT_FALSE(off.activeSelf());
  EXPECT_TRUE(on.activeSelf());
  zone.ResetObject();
  EXPECT_TRUE(off.activeSelf());
  EXPECT_FALSE(on.activeSelf());
}

TEST_F(Zones, MovePiecesShowOnlyWhenTheZoneFiresAndComeBackOnReset) {
  TriggerManager& zone = Zone(PatchType::Move, 0.25f);
  zone.disableMesh = true;
  std::vector<MRS_Manager*> movers;
  std::vector<eng::MeshRenderer*> meshes;
  for (int i = 0; i < 2; ++i) {
    GameObject& p = Child(zone.gameObject(), "Mover", Vec3(0, -5, 4.0f * i));
    // The mesh sits on a child of the mover, so the zone has to look below the piece itself to
    // hide and show it.
    GameObject& look = Child(p, "Look");
    meshes.push_back(&look.AddComponent<eng::MeshRenderer>());
    auto& m = p.AddComponent<MRS_Manager>();
    m.movementProps.moveNow = MoveNow::yes;
    // Only the height changes: each piece rises from y -5 to 0 and keeps its own z.
    m.movementProps.movePosition = Vec3(0, 0, 4.0f * i);
    m.movementProps.moveTime = 0.5f;
    m.SetEnabled(false);
    movers.push_back(&m);
  }
  // A child without an MRS_Manager; the zone must pass over it without failing.
  GameObject& plain = Child(zone.gameObject(), "NoMotion");  // skipped
  (void)plain;
  engine.Frame();
  // A reset before any entry is enough to hide the meshes, since disableMesh is set.
  zone.ResetObject();
  for (auto* m : meshes) EXPECT_FALSE(m->enabled());

  zone.OnTriggerEnter(playerBox);
  Step(0.27);
  EXPECT_TRUE(meshes[0]->enabled());
  EXPECT_FALSE(meshes[1]->enabled()) << "one piece per actionTime";
  // At 1.27 s in all the second piece, started at 0.5 s with a move of 0.5 s, has had time to
  // arrive.
  Step(1.0);
  EXPECT_TRUE(meshes[1]->enabled());
  EXPECT_NEAR(movers[1]->transform().localPosition().y, 0, 1e-3) << "moved to its target";

  zone.ResetObject();
  // Time passes before the checks, so a tween or sequence that outlived the reset would have moved
  // a piece or shown its mesh by then.
  Step(0.5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(meshes[i]->enabled());
    EXPECT_FALSE(movers[i]->enabled());
    EXPECT_NEAR(movers[i]->transform().localPosition().y, -5, 1e-3) << "back at its first pose";
    EXPECT_TRUE(eng::tween::Tweens(movers[i]->gameObject()).empty()) << "and held there";
  }
}

TEST_F(Zones, PhysicsZoneFreesBodiesOneByOneAndResetFreezesThem) {
  TriggerManager& zone = Zone(PatchType::PhysicsEffects, 0.2f);
  std::vector<eng::Rigidbody*> bodies;
  for (int i = 0; i < 3; ++i) {
    GameObject& c = Child(zone.gameObject(), "Crate", Vec3(0, 10, 2.0f * i));
    c.AddComponent<eng::BoxCollider>();
    auto& rb = c.AddComponent<eng::Rigidbody>();
    // The bodies hang still at y 10 until the zone frees them; otherwise they would fall from the
    // first frame on.
    rb.SetIsKinematic(true);
    c.AddComponent<PhysicsEffects>();
    bodies.push_back(&rb);
  }
  engine.Frame();
  zone.OnTriggerEnter(playerBox);
  // Just past the first step at 0.2 s, so only the first body is free; the others follow at 0.4
  // and 0.6 s.
  Step(0.21);
  EXPECT_FALSE(bodies[0]->isKinematic());
  EXPECT_TRUE(bodies[1]->isKinematic());
  Step(1.0);
  for (auto* b : bodies) EXPECT_FALSE(b->isKinematic());
  EXPECT_LT(bodies[0]->transform().localPosition().y, 9) << "it fell";
  zone.ResetObject();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(bodies[i]->isKinematic());
    // Exact equality is right here, because the reset writes the stored start pose back and does
    // not compute a new one.
    EXPECT_EQ(bodies[i]->transform().localPosition(), Vec3(0, 10, 2.0f * i));
  }
  Step(1.0);
  EXPECT_EQ(bodies[0]->transform().localPosition(), Vec3(0, 10, 0)) << "stays until fired again";
}

TEST_F(Zones, RotateZoneStartsMotionsAndResetTurnsThemBack) {
  TriggerManager& zone = Zone(PatchType::Rotate, 0.1f);
  GameObject& bar = Child(zone.gameObject(), "Bar");
  auto& m = bar.AddComponent<MRS_Manager>();
  m.rotationProps.rotateNow = RotateNow::yes;
  m.rotationProps.rotationAngle = Vec3(0, 0, 90);
  m.rotationProps.rotationTime = 0.5f;
  // Disabled so that the motion waits for the zone, which switches it on when its turn comes and
  // off again at the reset.
  m.SetEnabled(false);
  engine.Frame();
  zone.OnTriggerEnter(playerBox);
  // The turn starts at 0.1 s and takes 0.5 s, so it is over by about 0.6 s.
  Step(1.0);
  EXPECT_NEAR(bar.transform().localEulerAngles().z, 90, 0.1);
  zone.ResetObject();
  EXPECT_FALSE(m.enabled());
  // The quaternion's angle is used because an Euler angle near zero may read as almost 360.
  EXPECT_NEAR(glm::angle(bar.transform().localRotation()), 0, 1e-3);
}

TEST_F(Zones, EntryHidesTheAirTimeDisplay) {
  GameObject& ctl = engine.CreateGameObject("Controller");
  auto& fake = ctl.AddComponent<FakeController>();
  GameObject& display = engine.CreateGameObject("AirTime");
  // Assigned before the first frame, so the display is in place whenever the zone asks its owner
  // for it.
  fake.display = &display;
  TriggerManager& zone = Zone(PatchType::CamAngle);
  engine.Frame();
  zone.OnTriggerEnter(playerBox);
  // No time is stepped after the entry, so the display must be hidden by the entry itself and not
  // after actionTime.
  EXPECT_FALSE(display.activeSelf());
}

TEST_F(Zones, APlayerBodyDrivingThroughFiresTheZoneOnce) {
  TriggerManager& zone = Zone(PatchType::Appear, 0.1f);
  // Two units deep along the path. The car advances 0.4 a frame, so it spends several frames
  // inside and cannot jump over the zone.
  zone.gameObject().GetComponent<eng::BoxCollider>()->SetSize(Vec3(6, 6, 2));
  auto pieces = Pieces(zone, 2);
  for (auto* p : pieces) p->SetActive(false);
  auto& rb = player.AddComponent<eng::Rigidbody>();
  // Kinematic, so the car follows the given path exactly and gravity does not pull it under the
  // zone.
  rb.SetIsKinematic(true);
  player.transform().SetPosition(Vec3(0, 0, -10));
  for (int i = 0; i < 60; ++i) {
    // Runs from z -10 to 13.6 in 1.2 s. The car meets the zone a little before frame 25, which
    // leaves ample time for the two pieces due 0.1 and 0.2 s after the entry.
    rb.MovePosition(Vec3(0, 0, -10 + 0.4f * i));
    engine.Frame();
  }
  EXPECT_TRUE(zone.isAction());
  EXPECT_EQ(ActiveCount(pieces), 2);
}

}  // namespace
}  // namespace game
