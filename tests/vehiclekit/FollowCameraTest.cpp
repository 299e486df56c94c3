// The follow camera's look-ahead, measured on the picture it makes: where the right edge of
// the screen meets the track plane, against the way the car covers in 1.2 s.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UISystem.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"
#include "vehiclekit/FollowCamera.h"

namespace vkit {
namespace {

struct Shot {
  float ahead;    // track in view ahead of the car, units along +Z
  float carNdcX;  // the car's place across the screen, -1 left edge .. 1 right edge
  float carNdcY;  // and up it, -1 bottom .. 1 top
  float across;   // the track plane's width in view at the car's height, units
};

struct LookCase {
  const char* what;
  float speed, topSpeed;
  float width, height;  // screen
  bool airborne;
  float extraDistance;  // a zone's framing on top
};

void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.what;
}

struct LookAhead : ::testing::TestWithParam<LookCase> {
  void SetUp() override { eng::Log::SetEcho(false); }
  std::unique_ptr<eng::Engine> scene;

  // The car held at `speed` along +Z for long enough that the framing settles, in a fresh
  // scene each time.
  Shot Settle(const LookCase& c) {
    scene = std::make_unique<eng::Engine>();
    eng::Engine& engine = *scene;
    engine.System<eng::UISystem>().SetScreenSize({c.width, c.height});
    BuildPiece(engine, {0, 0, 3000}, {10, 1, 6000});
    eng::GameObject& car = BuildCar(engine, {0, c.airborne ? 30.0f : 0.6f, 0});
    car.GetComponent<CarController>()->settings.useInputAxes = false;
    car.GetComponent<CarController>()->settings.maxSpeed = c.topSpeed;
    auto* rb = car.GetComponent<eng::Rigidbody>();
    if (c.airborne) rb->SetUseGravity(false);
    eng::GameObject& camObj = engine.CreateGameObject("Cam");
    auto& cam = camObj.AddComponent<eng::Camera>();
    cam.fieldOfView = 55;
    auto& follow = camObj.AddComponent<FollowCamera>();
    follow.distance = 18;
    follow.height = 4;
    follow.lookHeight = 1.5f;
    follow.extraDistance = c.extraDistance;
    follow.SetTarget(&car);
    for (int i = 0; i < 400; ++i) {
      rb->SetVelocity({0, 0, c.speed});
      engine.RunFrames(1);
    }
    // Where the screen's right edge, at the car's height on the screen, meets the plane x = 0.
    const float aspect = c.width / c.height;
    const glm::mat4 view = cam.ViewMatrix();
    const glm::mat4 proj = cam.ProjectionMatrix(aspect);
    const eng::Vec3 carAt = car.transform().position();
    const glm::vec4 clip = proj * view * glm::vec4(carAt, 1);
    const glm::vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    const glm::mat4 inv = glm::inverse(proj * view);
    auto unproject = [&](float x, float y, float z) {
      const glm::vec4 p = inv * glm::vec4(x, y, z, 1);
      return eng::Vec3(p) / p.w;
    };
    auto onPlane = [&](float x) {
      const eng::Vec3 nearP = unproject(x, ndc.y, -1), farP = unproject(x, ndc.y, 1);
      const float t = (0 - nearP.x) / (farP.x - nearP.x);
      return nearP + (farP - nearP) * t;
    };
    const eng::Vec3 right = onPlane(1), left = onPlane(-1);
    return {right.z - carAt.z, ndc.x, ndc.y, right.z - left.z};
  }
};

TEST_P(LookAhead, KeepsTheNextSecondsOfTrackInViewWithTheCarTrailing) {
  const LookCase& c = GetParam();
  const Shot s = Settle(c);
  const float framing = std::max(c.speed, 0.6f * c.topSpeed);
  const bool upright = c.height > c.width;
  const float seconds = (upright ? 0.85f : 1.2f) + (c.airborne ? 0.4f : 0.0f);
  EXPECT_GE(s.ahead, seconds * framing * 0.99f) << "track in view ahead";
  EXPECT_LT(s.carNdcX, -0.15f) << "the car sits towards the trailing side";
  EXPECT_GT(s.carNdcX, -0.8f) << "but well inside the screen";
  EXPECT_GT(s.carNdcY, 0.1f) << "above the controls along the bottom";
  EXPECT_LT(s.carNdcY, 0.6f);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, LookAhead,
    ::testing::Values(LookCase{"at rest, landscape", 0, 34, 1280, 720, false, 0},
                      LookCase{"slow, landscape", 12, 34, 1280, 720, false, 0},
                      LookCase{"top speed 34, landscape", 34, 34, 1280, 720, false, 0},
                      LookCase{"top speed 46, landscape", 46, 46, 1280, 720, false, 0},
                      LookCase{"boosted past top speed", 44, 34, 1280, 720, false, 0},
                      LookCase{"top speed 34, portrait", 34, 34, 720, 1280, false, 0},
                      LookCase{"top speed 46, portrait", 46, 46, 720, 1280, false, 0},
                      LookCase{"in the air at top speed, landscape", 34, 34, 1280, 720, true, 0},
                      LookCase{"in the air at top speed, portrait", 40, 40, 720, 1280, true, 0},
                      LookCase{"a zone's extra distance on top", 34, 34, 1280, 720, false, 8}));

// Upright, the same seconds across a short width would leave the car a speck: it keeps a
// shorter way ahead, so the car shows at least 1.5 times as large across the screen.
TEST_F(LookAhead, UprightScreensShowTheCarLargerAndStillTheWayAhead) {
  struct Size {
    float width, height;
  };
  for (bool airborne : {false, true}) {
    SCOPED_TRACE(airborne ? "in the air" : "on the ground");
    const float wide = Settle({"", 34, 34, 1280, 720, airborne, 0}).across;
    for (Size up : {Size{720, 1280}, Size{412, 915}, Size{360, 800}}) {
      SCOPED_TRACE(up.width);
      const Shot s = Settle({"", 34, 34, up.width, up.height, airborne, 0});
      EXPECT_LT(s.across * 1.5f, wide) << "the car's share of the width";
      EXPECT_GE(s.ahead, 0.85f * 34 * 0.99f);
    }
  }
}

TEST(LookAheadFraming, FasterAndAirborneLookFurtherAndAZoneAddsOnTop) {
  eng::Log::SetEcho(false);
  eng::Engine engine;
  eng::GameObject& go = engine.CreateGameObject("Cam");
  go.AddComponent<eng::Camera>().fieldOfView = 55;
  auto& f = go.AddComponent<FollowCamera>();
  const float tan = f.ViewHalfTan();
  const auto slow = f.LookAheadFor(20, 40, false, tan);
  const auto fast = f.LookAheadFor(40, 40, false, tan);
  const auto air = f.LookAheadFor(40, 40, true, tan);
  EXPECT_LT(slow.extraDistance, fast.extraDistance);
  EXPECT_LT(fast.extraDistance, air.extraDistance);
  EXPECT_LT(slow.lead, fast.lead);
  EXPECT_GT(slow.lead, 0.0f);
  // Portrait: a narrower view, so the camera stands further back for the same speed.
  engine.System<eng::UISystem>().SetScreenSize({720, 1280});
  EXPECT_GT(f.LookAheadFor(40, 40, false, f.ViewHalfTan()).extraDistance, fast.extraDistance);
}

}  // namespace
}  // namespace vkit
