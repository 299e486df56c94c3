// The vehicle's track events, blast and reset on small levels built in code.
#include <algorithm>
#include "tests/support/Skips.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentTypes.h"
#include "engine/data/SceneFiles.h"
#include "engine/render/RenderComponents.h"
#include "tests/game/vehicle/VehicleScene.h"
#include "vehiclekit/FollowCamera.h"

namespace game::test {
namespace {

// Many of these tests put a trigger volume over the resting car and step two frames, so that
// physics itself reports the contact. Others call the manager's handlers directly, where a contact
// has to come at an exact moment or a second time.
struct TrackEvents : VehicleScene {
  // The car resting on the track at z = 0, the controller's level set up.
  void Resting(int chances = 3) {
    Track();
    Controller(chances);
    Car({0, 0.3f, 0});
    // The second lets the car drop onto its wheels and come to rest, so a speed measured later
    // comes from the event under test.
    Seconds(1);
  }
  eng::Vec3 CarAt() const { return car->transform().position(); }
};

TEST_F(TrackEvents, BoostAddsTenAlongForwardOnEveryEntry) {
  Resting();
  ASSERT_LT(std::abs(rb->velocity().z), 0.05f);
  eng::GameObject& pad = Volume("Boost", CarAt() + eng::Vec3(0, 1, 0));
  Frames(2);
  EXPECT_NEAR(rb->velocity().z, 10.0f, 0.5f);
  // Out and in again: no one-shot guard.
  pad.SetActive(false);
  // The frame with the pad switched off lets the overlap end, so that switching it on again counts
  // as a new entry.
  Frames(1);
  // At 10 units/s the car has rolled on by about 0.2 units a frame, so the pad is moved to where
  // the car is now.
  pad.transform().SetPosition(CarAt() + eng::Vec3(0, 1, 0));
  pad.SetActive(true);
  Frames(2);
  // The second entry adds to the speed already there, 10 + 10 = 20. A boost that set the speed to
  // a fixed value would stay at 10.
  EXPECT_NEAR(rb->velocity().z, 20.0f, 1.0f);
}

TEST_F(TrackEvents, ConfettiFiresOncePerLevelLoadEvenAcrossRespawns) {
  Resting();
  eng::GameObject& sfx = engine->CreateGameObject("Cheer");
  auto& cheer = sfx.AddComponent<eng::AudioSource>();
  cheer.clip = "cheer";
  // With play on awake switched off, the sound can be heard playing below because of the confetti
  // contact and not because the scene started.
  cheer.playOnAwake = false;
  gc->soundProps.cheerUpSFX.Reset(&cheer);
  eng::GameObject& zone = Volume("Confetti", CarAt() + eng::Vec3(0, 1, 0));
  eng::GameObject& burstA = engine->CreateGameObject("BurstA", &zone.transform());
  eng::GameObject& burstB = engine->CreateGameObject("BurstB", &zone.transform());
  // The bursts start inactive below the volume, so finding them active shows that the contact
  // switched on the children.
  burstA.SetActive(false);
  burstB.SetActive(false);
  Frames(2);
  EXPECT_TRUE(burstA.activeSelf());
  EXPECT_TRUE(burstB.activeSelf());
  EXPECT_FALSE(zone.GetComponent<eng::BoxCollider>()->enabled());
  EXPECT_TRUE(cheer.isPlaying());

  // A second contact reported in the same step finds it spent too.
  burstA.SetActive(false);
  // The call passes in the collider that is already disabled. The handler has to check that for
  // itself, because a contact gathered earlier in the same step can still arrive. burstA was
  // switched off first so that a second firing would be visible.
  cm->OnTriggerEnter(*zone.GetComponent<eng::BoxCollider>());
  EXPECT_FALSE(burstA.activeSelf());

  // After a respawn in the same place the volume stays spent.
  gc->resetPosition = CarAt() + eng::Vec3(0, 0.2f, 0);
  gc->ResetVehicle();
  Frames(5);
  EXPECT_FALSE(burstA.activeSelf());
}

TEST_F(TrackEvents, FinishCompletesStopsAndFreezesOnlyWorldZ) {
  Track();
  Controller();
  Car({0, 0.3f, 0});
  car->GetComponent<vkit::CarController>()->SetScriptedInput(1);
  eng::GameObject& finish = Volume("Finish", {0, 1, 20});
  Frames(1);
  GameManager::Instance().airTimeReward = 30;  // earned in the air on the way
  // The save data is a singleton and may already hold coins, so the check at the end compares the
  // difference.
  const int coins = SaveData::Instance().Coins;
  bool passed = false;
  // The loop ends in the very frame that deactivates the finish, so speed and constraints are read
  // before later frames can change them. Its limit of 300 frames is 6 s, after which a car that
  // never arrived fails the assertion.
  for (int i = 0; i < 300 && !passed; ++i) {
    Frames(1);
    passed = !finish.activeSelf();
  }
  ASSERT_TRUE(passed);
  EXPECT_TRUE(gc->ResultDecided());
  EXPECT_TRUE(GameManager::Instance().showStats);
  EXPECT_LT(glm::length(rb->velocity()), 1e-3f);
  // The comparison is for equality, so a freeze flag on another axis left over from before would
  // fail it too.
  EXPECT_EQ(rb->constraints(), eng::kFreezePositionZ);
  // With 30 earned in the air the total rises by 130, which shows that both amounts are paid once.
  EXPECT_EQ(SaveData::Instance().Coins, coins + 100 + 30);  // the win reward and the air time
}

TEST_F(TrackEvents, ExitTriggerEasesTheFollowCameraBackToItsBaseFraming) {
  eng::GameObject& camObject = engine->CreateGameObject("FollowCam");
  // The camera has to be in the scene before Resting, because the binding checked below happens
  // while the level starts. The three extras start away from zero so that their reset can be seen.
  auto& cam = camObject.AddComponent<vkit::FollowCamera>();
  cam.extraDistance = 3;
  cam.extraHeight = 4;
  cam.extraAngle = 5;
  Resting();
  EXPECT_EQ(cam.target(), car);  // bound at start-up, in gameplay mode
  EXPECT_TRUE(cam.gameplayMode());
  Volume("ExitTrigger", CarAt() + eng::Vec3(0, 1, 0));
  Frames(2);
  EXPECT_EQ(cam.extraDistance, 0.0f);
  EXPECT_EQ(cam.extraHeight, 0.0f);
  EXPECT_EQ(cam.extraAngle, 0.0f);
}

TEST_F(TrackEvents, FlipHurdleEnablesTheAnimatedPropOnItsParent) {
  Resting();
  eng::GameObject& hurdle = engine->CreateGameObject("FlipHurdle");
  hurdle.transform().SetPosition({0, 3, 30});
  const eng::ComponentType* type = eng::ComponentTypes::Find("MRS_Manager");
  if (type == nullptr || !type->create)
    SKY_SKIP_OR_FAIL("MRS_Manager is not registered in this build");
  std::unique_ptr<eng::Component> made = type->create();
  auto* propPtr = dynamic_cast<eng::Behaviour*>(made.get());
  ASSERT_NE(propPtr, nullptr);
  hurdle.AttachComponent(std::move(made));
  eng::Behaviour& prop = *propPtr;
  prop.SetEnabled(false);
  eng::GameObject& zone = Volume("FlipHurdle", CarAt() + eng::Vec3(0, 1, 0));
  zone.transform().SetParent(&hurdle.transform());
  Frames(2);
  EXPECT_TRUE(prop.enabled());
}

TEST_F(TrackEvents, OtherTagsAreIgnoredAndTagsAreCaseSensitive) {
  Resting();
  eng::GameObject& a = Volume("finish", CarAt() + eng::Vec3(0, 1, 0));
  Volume("Untagged", CarAt() + eng::Vec3(0, 1, 0));
  Volume("deadzone", CarAt() + eng::Vec3(0, 1, 0));
  Frames(3);
  // A real finish contact deactivates its volume, so a volume that is still active shows that the
  // lower-case tag did not match.
  EXPECT_TRUE(a.activeSelf());
  EXPECT_FALSE(gc->ResultDecided());
  EXPECT_FALSE(cm->isDead());
  EXPECT_EQ(gc->deathCount, 0);
}

// Checkpoints overwrite the respawn pose, also when driven back through; a dead zone reports
// 0.5 s once and the controller respawns there in real time.
TEST_F(TrackEvents, DeadZoneRespawnsAtTheLastCheckpointEnteredAfterHalfASecond) {
  Resting();
  eng::GameObject& first = Volume("CheckPoint", {0, 1, 0});
  eng::GameObject& second = Volume("CheckPoint", {0, 1, 12});
  second.transform().SetRotation(eng::EulerToQuat({-10, 0, 0}));
  Frames(2);
  // The respawn position is the volume's position raised by 1, here (0, 2, 0), so the car comes
  // back above the track and drops onto it.
  EXPECT_EQ(gc->resetPosition, first.transform().position() + eng::Vec3(0, 1, 0));
  car->transform().SetPosition({0, 0.3f, 12});
  Frames(2);
  EXPECT_EQ(gc->resetPosition, second.transform().position() + eng::Vec3(0, 1, 0));
  // The second volume is pitched by 10 degrees so that its rotation differs from the first one's.
  // The absolute dot product accepts q and -q as equal.
  EXPECT_GT(std::abs(glm::dot(gc->resetRotation, second.transform().rotation())), 0.99999f);
  car->transform().SetPosition({0, 0.3f, 0});  // back through the first
  Frames(2);
  EXPECT_EQ(gc->resetPosition, first.transform().position() + eng::Vec3(0, 1, 0));

  car->transform().SetPosition({0, 0.3f, 40});
  Frames(1);
  Volume("DeadZone", {0, 1, 40});
  // Both zones overlap the car at the same time, yet the death count must stay at 1.
  Volume("DeadZone", {0, 1, 40}, {6, 4, 3});  // a second zone in the same fall
  Frames(2);
  EXPECT_TRUE(cm->isDead());
  EXPECT_FALSE(GameManager::Instance().followCar);
  EXPECT_EQ(gc->deathCount, 1);
  // With the two frames before it this makes at most 0.44 s since the contact, still short of the
  // delay. The next 0.2 s take it to about 0.64 s, past the half second.
  Seconds(0.4f);
  EXPECT_TRUE(cm->isDead());
  EXPECT_GT(CarAt().z, 35.0f);
  Seconds(0.2f);
  EXPECT_FALSE(cm->isDead());
  EXPECT_TRUE(GameManager::Instance().followCar);
  // About 0.14 s have passed since the respawn, in which a fall covers roughly 0.1 units, so 0.2
  // is enough tolerance.
  EXPECT_LT(glm::length(CarAt() - (first.transform().position() + eng::Vec3(0, 1, 0))), 0.2f);
  EXPECT_EQ(gc->deathCount, 1);
}

TEST_F(TrackEvents, DeathWithNoChancesLeftFailsTheLevelInsteadOfRespawning) {
  Resting(0);
  Volume("DeadZone", CarAt() + eng::Vec3(0, 1, 0));
  Frames(2);
  EXPECT_TRUE(cm->isDead());
  EXPECT_TRUE(gc->ResultDecided());
  // One second is twice the respawn delay, so a respawn that had been scheduled in spite of the
  // result would have happened by now.
  Seconds(1);
  EXPECT_TRUE(cm->isDead());  // no respawn
}

// ---------------------------------------------------------------- the blast

struct Blast : TrackEvents {
  eng::ParticleSystem* fx = nullptr;
  void WithWreck() {
    std::string error;
    const eng::GameObject* wreck = eng::data::Prefabs::Get("vehicles/StockWreck", &error);
    // A failed assertion in a helper returns from the helper alone, and the test that called it
    // carries on without the wreck. Car and Controller must have run before, since cm and gc are
    // used below.
    ASSERT_NE(wreck, nullptr) << error;
    cm->destroyableObject =
        eng::data::AssetRef<const eng::GameObject>(wreck, "vehicles/StockWreck");
    eng::GameObject& blast = engine->CreateGameObject("Blast");
    fx = &blast.AddComponent<eng::ParticleSystem>();
    fx->settings.preset = "blast";
    fx->settings.looping = false;
    gc->blastParticles.Reset(fx);
  }
};

TEST_F(Blast, HurdleBlowsTheVehicleUpAndTheRespawnClearsTheWreckAfterThreeSeconds) {
  Track();
  Controller();
  Car({0, 0.3f, 0});
  WithWreck();
  eng::GameObject& hurdle = vkit::BuildPiece(*engine, {0, 2, 20}, {6, 2, 1});
  hurdle.SetTag("Hurdle");
  Volume("CheckPoint", {0, 1, 0});
  car->GetComponent<vkit::CarController>()->SetScriptedInput(1);
  eng::Vec3 last = CarAt();
  for (int i = 0; i < 400 && !cm->canBlast(); ++i) {
    // The blast moves the car to the parking place within one frame. The position is therefore
    // kept from before each frame, as the place where the wreck should appear.
    last = CarAt();
    Frames(1);
  }
  ASSERT_TRUE(cm->canBlast());
  EXPECT_FALSE(GameManager::Instance().followCar);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_EQ(CarAt(), CarManager::kParking);
  eng::GameObject* wreck = cm->run->_DestroyAble.get();
  ASSERT_NE(wreck, nullptr);
  // The allowance covers the distance travelled in the last frame, which is not part of last.
  EXPECT_LT(glm::length(wreck->transform().position() - last), 1.5f);
  EXPECT_LT(glm::length(fx->transform().position() -
                        (wreck->transform().position() + eng::Vec3(0, 1, 0))),
            1e-4f);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(gc->deathCount, 1);

  // A second hurdle hit and the danger probe are ignored while blown up.
  cm->OnCollisionEnter(eng::Collision{&hurdle});
  // A second blast would have replaced the wreck, so the same pointer shows that the hit was
  // ignored.
  EXPECT_EQ(cm->run->_DestroyAble.get(), wreck);

  Seconds(2.9f);
  EXPECT_EQ(CarAt(), CarManager::kParking);
  EXPECT_TRUE(cm->canBlast());
  // 2.9 s and 0.2 s add up to 3.1 s, which puts the two groups of checks on either side of the
  // three-second delay.
  Seconds(0.2f);
  EXPECT_FALSE(cm->canBlast());
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_TRUE(GameManager::Instance().followCar);
  EXPECT_FALSE(cm->run->_DestroyAble);  // removed at the end of the respawn's frame
  EXPECT_LT(std::abs(CarAt().z), 0.5f);
  EXPECT_LT(glm::length(rb->velocity()), 1.0f);
  EXPECT_EQ(gc->deathCount, 1);
}

TEST_F(Blast, WreckPiecesFlyApartTwoOneWayTheRestTheOther) {
  Track();
  Controller();
  Car({0, 0.3f, 0});
  WithWreck();
  Seconds(1);
  // Up in the air, so that no piece meets the track in the first step, and pitched, so that
  // each piece's own axes differ from the world's.
  car->transform().SetPositionAndRotation({0, 20, 0}, eng::EulerToQuat({-30, 0, 0}));
  cm->DestroyVehicle();
  eng::GameObject* wreck = cm->run->_DestroyAble.get();
  ASSERT_NE(wreck, nullptr);
  const std::vector<eng::SphereCollider*> pieces =
      wreck->GetComponentsInChildren<eng::SphereCollider>();
  // Five pieces leave at least three for the second group, so both directions are tested.
  ASSERT_GE(pieces.size(), 5u);
  Frames(1);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    eng::GameObject& piece = pieces[i]->gameObject();
    eng::Rigidbody* body = piece.GetComponent<eng::Rigidbody>();
    const eng::Vec3 v = body->velocity();
    // The first two pieces in hierarchy order are pushed down and right along their own axes, the
    // others up and left. Multiplying by a lets one pair of checks serve both groups.
    const float a = i < 2 ? 1.0f : -1.0f;
    SCOPED_TRACE(piece.name());
    // Impulses of 2000 and 3000 on 150 kg: about 13 and 20 m/s.
    EXPECT_GT(-a * glm::dot(v, piece.transform().up()), 8.0f);
    EXPECT_GT(a * glm::dot(v, piece.transform().right()), 12.0f);
  }
}

TEST_F(Blast, WithoutAWreckTemplateTheDeathStillReachesTheController) {
  Resting();
  eng::GameObject& hurdle = vkit::BuildPiece(*engine, {0, 2, 3}, {6, 2, 1});
  hurdle.SetTag("Hurdle");
  // The hurdle stands away from the car and the collision is passed in by hand, so the blast
  // happens at a known moment.
  cm->OnCollisionEnter(eng::Collision{&hurdle});
  EXPECT_TRUE(cm->canBlast());
  EXPECT_FALSE(cm->run->_DestroyAble);
  EXPECT_EQ(CarAt(), CarManager::kParking);
  EXPECT_EQ(gc->deathCount, 1);
}

TEST_F(Blast, HurdleAfterADeadZoneBlastsWithoutCountingASecondDeath) {
  Resting();
  WithWreck();
  eng::GameObject& zone = Volume("DeadZone", CarAt() + eng::Vec3(0, 1, 0));
  Frames(2);
  ASSERT_TRUE(cm->isDead());
  zone.SetActive(false);  // the respawn comes back to this place
  eng::GameObject& hurdle = vkit::BuildPiece(*engine, {0, 2, 3}, {6, 2, 1});
  hurdle.SetTag("Hurdle");
  cm->OnCollisionEnter(eng::Collision{&hurdle});
  EXPECT_TRUE(cm->canBlast());
  EXPECT_TRUE(cm->run->_DestroyAble);
  EXPECT_EQ(gc->deathCount, 1);
  // The dead zone has already started its half-second respawn, and that one also ends the blast,
  // well before the three seconds of a blast on its own.
  Seconds(0.6f);  // the one respawn clears both flags and the wreck
  EXPECT_FALSE(cm->isDead());
  EXPECT_FALSE(cm->canBlast());
  EXPECT_FALSE(cm->run->_DestroyAble);
  // The wait runs past the time when a respawn three seconds after the hurdle would come, so a
  // second one or a late death count would show up.
  Seconds(3);
  EXPECT_EQ(gc->deathCount, 1);
}

TEST_F(Blast, DangerLayerUnderTheWheelsBlowsUpAndStopsTheAirCheck) {
  Controller();
  eng::GameObject& lava = vkit::BuildPiece(*engine, {0, 0, 0}, {8, 1, 40});
  lava.SetLayer(Layer("DangerZone"));
  // There is no track here, so the danger piece is the ground under the car and the probe below
  // the car meets it in the first frame.
  Car({0, 0.3f, 0});
  WithWreck();
  Frames(1);
  EXPECT_TRUE(cm->canBlast());
  EXPECT_TRUE(cm->run->_DestroyAble);
  EXPECT_EQ(cm->run->hitInfo.distance,
            0.0f);  // the ground probe from the parking place hit nothing
  const float air = cm->airTime();
  Frames(10);
  // The car is parked high up with nothing in reach below it, which would otherwise count as being
  // in the air. The blast has to stop the count.
  EXPECT_EQ(cm->airTime(), air);
}

}  // namespace
}  // namespace game::test
