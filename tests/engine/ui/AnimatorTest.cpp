/*
 * Plays short hand-made animations on one widget and checks the state name, position, scale and
 * colour after a set number of frames. The fixture builds a looping Idle, a one-shot Shake that
 * leads to Idle and a looping Pulse, then activates the object, which starts the animator in its
 * first state. The tests steer it with Play or with triggers, and engine frames of 0.02 s carry it
 * forward.
 */
#include "UiFixture.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"

namespace {

using eng::AnimProperty;
using eng::Vec3;
using uitest::UiFixture;

struct AnimatorFixture : UiFixture {
  void SetUp() override {
    UiFixture::SetUp();
    obj = &Widget("btn", *canvas, 0, 0, 100, 100);
    obj->SetActive(false);  // set up as a scene file would, then activate
    anim = &obj->AddComponent<eng::Animator>();
    eng::AnimState idle{"Idle", 0, true, "", {}};
    eng::AnimState shake{"Shake",
                         0,
                         false,
                         "Idle",
                         {{AnimProperty::Position,
                           {{0, {0, 0, 0, 0}}, {0.1f, {10, 0, 0, 0}}, {0.2f, {0, 0, 0, 0}}}}}};
    // The last key of both tracks is at 0.5 s, so one lap of the loop takes 0.5 s.
    eng::AnimState pulse{"Pulse",
                         0,
                         true,
                         "",
                         {{AnimProperty::Scale, {{0, {1, 1, 1, 0}}, {0.5f, {2, 2, 2, 0}}}},
                          {AnimProperty::Color, {{0, {1, 1, 1, 1}}, {0.5f, {1, 0, 0, 1}}}}}};
    anim->states = {idle, shake, pulse};
    // Each entry reads: from state, trigger, to state. The "*" lets "pulse" be taken from Idle
    // without naming it.
    anim->transitions = {{"*", "pulse", "Pulse"}, {"Pulse", "stop", "Idle"}};
    obj->SetActive(true);
  }
  float X() const { return obj->transform().localPosition().x; }
  eng::GameObject* obj = nullptr;
  eng::Animator* anim = nullptr;
};

TEST_F(AnimatorFixture, PlayRunsAStateThenMovesToItsNext) {
  EXPECT_EQ(anim->currentStateName(), "Idle") << "the first state is the default";
  anim->Play("Shake");
  EXPECT_EQ(anim->currentStateName(), "Shake");
  engine.RunFrames(5);  // 0.1 s
  EXPECT_NEAR(X(), 10, 1e-3f);
  // Seven frames make 0.14 s, which is 0.04 s into the 0.1 s fall from 10 to 0: 10 - 4 = 6.
  engine.RunFrames(2);
  EXPECT_NEAR(X(), 6, 1e-3f) << "linear between keys";
  engine.RunFrames(4);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_NEAR(X(), 0, 1e-3f) << "landed on the last key before moving on";
}

TEST_F(AnimatorFixture, LoopingStateWrapsAndDrivesScaleAndColour) {
  anim->Play("Pulse");
  engine.RunFrames(10);  // 0.2 s
  // 0.2 s is 0.4 of a lap, so scale is 1 + 0.4 and green is 1 - 0.4.
  EXPECT_NEAR(obj->transform().localScale().x, 1.4f, 1e-3f);
  EXPECT_NEAR(obj->GetComponent<eng::Image>()->color.g, 0.6f, 1e-3f);
  engine.RunFrames(25);  // 0.7 s: 0.2 s into the second lap
  EXPECT_EQ(anim->currentStateName(), "Pulse");
  EXPECT_NEAR(obj->transform().localScale().x, 1.4f, 1e-3f);
}

TEST_F(AnimatorFixture, TriggersTakeMatchingTransitionsAndWaitOtherwise) {
  anim->SetTrigger("stop");  // no transition from Idle: it waits
  engine.Frame();
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->SetTrigger("pulse");
  engine.Frame();
  EXPECT_EQ(anim->currentStateName(), "Pulse");
  engine.Frame();
  EXPECT_EQ(anim->currentStateName(), "Idle") << "the waiting trigger was taken from Pulse";
  anim->SetTrigger("pulse");
  anim->ResetTrigger("pulse");
  engine.Frame();
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorFixture, UnknownStateWarnsAndChangesNothing) {
  anim->Play("NoVideoAnim");
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "NoVideoAnim"));
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "Canvas/btn"));
}

TEST_F(AnimatorFixture, ScaledTimeFreezesAtTimeScaleZeroUnscaledDoesNot) {
  eng::Time::SetTimeScale(0);
  anim->Play("Shake");
  engine.RunFrames(5);
  EXPECT_NEAR(X(), 0, 1e-3f);
  anim->updateMode = eng::AnimatorUpdateMode::UnscaledTime;
  // Shake must still be at its start here: had the frozen frames counted, ten frames would make
  // 0.2 s and x would be back at 0.
  engine.RunFrames(5);
  EXPECT_NEAR(X(), 10, 1e-3f);
}

TEST_F(AnimatorFixture, ReactivationStartsFromTheDefaultState) {
  anim->Play("Pulse");
  obj->SetActive(false);
  // No frame runs before the checks, so activation itself must reset the state and its time.
  obj->SetActive(true);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(anim->stateTime(), 0);
}

}  // namespace
