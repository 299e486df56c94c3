/*
 * Feeds changes into InputSystem through its Set calls, runs frames, and checks what the static
 * Input reads then report. Fed changes are held until the next frame, so a check that follows a
 * Set call has to run a frame first. The static reads find the running engine by themselves, which
 * is why the fixture merely has to own one. The closing test has no fixture and checks that the
 * same reads fall back to released and zero when no engine exists.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace {

using eng::Input;
using eng::InputSystem;

struct InputFixture : ::testing::Test {
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    engine.Frame();  // the first frame has no delta; later ones 0.02 s
  }
  InputSystem& in() { return engine.System<InputSystem>(); }
  void Frames(int n) { engine.RunFrames(n); }
  eng::Engine engine;
};

TEST_F(InputFixture, KeyEdgesLastExactlyOneFrame) {
  in().SetKey("Space", true);
  EXPECT_FALSE(Input::GetKey("space")) << "fed input waits for the next frame";
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::GetKey("SPACE")) << "names are case-insensitive";
  EXPECT_FALSE(Input::GetKeyUp("space"));
  Frames(1);
  EXPECT_FALSE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::GetKey("space"));
  in().SetKey("space", true);  // a repeat while held is no new press
  Frames(1);
  EXPECT_FALSE(Input::GetKeyDown("space"));
  in().SetKey("space", false);
  Frames(1);
  EXPECT_TRUE(Input::GetKeyUp("space"));
  EXPECT_FALSE(Input::GetKey("space"));
  Frames(1);
  EXPECT_FALSE(Input::GetKeyUp("space"));
}

// A tap shorter than a frame ends in the released state, yet both edges must show, or quick taps
// would be lost.
TEST_F(InputFixture, PressAndReleaseBeforeOneFrameGiveBothEdges) {
  in().SetKey("escape", true);
  in().SetKey("escape", false);
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown("escape"));
  EXPECT_TRUE(Input::GetKeyUp("escape"));
  EXPECT_FALSE(Input::GetKey("escape"));
  EXPECT_TRUE(Input::GetBackKeyDown());
  Frames(1);
  EXPECT_FALSE(Input::GetBackKeyDown());
}

TEST_F(InputFixture, KeyboardAxisIsSmoothedAndRawIsNot) {
  in().SetKey("right", true);
  Frames(1);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.06f, 1e-5f) << "sensitivity 3/s over 0.02 s";
  // Unclamped, 21 steps of 0.06 would reach 1.26, so this run also exercises the limit.
  Frames(20);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f) << "and it stops at 1";

  // Snap: the opposite key jumps through zero at once.
  in().SetKey("right", false);
  // Without the snap one step from 1 would give 0.94, not -0.06.
  in().SetKey("a", true);
  Frames(1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.06f, 1e-5f);

  // The return to 0 must stop there and not overshoot to the positive side.
  in().SetKey("a", false);
  Frames(1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.0f, 1e-5f) << "gravity takes it back to 0";
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

  // Both directions held cancel out.
  in().SetKey("up", true);
  in().SetKey("down", true);
  Frames(1);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(InputFixture, AxisRunsWhileTimeIsFrozen) {
  eng::Time::SetTimeScale(0);
  in().SetKey("d", true);
  // 5 frames of 0.06 make 0.3, so the smoothing must use a delta that the time scale does not
  // touch.
  Frames(5);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-4f);
}

TEST_F(InputFixture, FedAxisValueIsDirectClampedAndStays) {
  // A key would have moved the axis by 0.06 in this frame; a fed value arrives whole.
  in().SetAxis("Horizontal", -0.4f);
  Frames(1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.4f);
  Frames(3);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.4f) << "a held stick stays put";
  in().SetAxis("Throttle", 7.0f);  // an axis nobody defined becomes an analog one
  Frames(1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Throttle"), 1.0f);
}

TEST_F(InputFixture, UnknownAxisReadsZeroAndWarnsOnce) {
  // The smoothed and the raw read ask for the same unknown name, and together they may log one
  // warning.
  EXPECT_EQ(Input::GetAxis("Nope"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("Nope"), 0.0f);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 1);
  EXPECT_TRUE(eng::Log::Contains("Nope"));
}

TEST_F(InputFixture, PrimaryPointerButtonPositionAndTouches) {
  in().SetPointer(100, 200, true);
  in().SetTouchCount(1);
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), eng::Vec2(100, 200));
  EXPECT_EQ(Input::touchCount(), 1);
  // The press leaves one pointer sample for this frame; the move below, made with
  // SetPointerPosition, leaves none.
  ASSERT_EQ(in().pointerSamples().size(), 1u);

  in().SetPointerPosition(150, 200);
  Frames(1);
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), eng::Vec2(150, 200));
  EXPECT_TRUE(in().pointerSamples().empty());

  in().SetPointer(150, 200, false);
  in().SetMouseButton(1, true);
  in().SetTouchCount(0);
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(7)) << "out-of-range buttons read released";
}

TEST_F(InputFixture, ReleaseAllDropsHeldInput) {
  in().SetKey("w", true);
  in().SetPointer(5, 5, true);
  in().SetAxis("Horizontal", 1);
  Frames(1);
  // The release still passes through a frame, so code waiting for an up edge gets one for the key
  // and for the button.
  in().ReleaseAll();
  Frames(1);
  EXPECT_TRUE(Input::GetKeyUp("w"));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST(InputWithoutEngine, ReadsReleased) {
  // The reads below mean something only if no engine from an earlier test is still alive.
  ASSERT_EQ(eng::Engine::CurrentOrNull(), nullptr);
  EXPECT_FALSE(Input::GetKey("space"));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::system(), nullptr);
}

}  // namespace
