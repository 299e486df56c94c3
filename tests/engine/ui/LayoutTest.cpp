#include <cmath>

#include "UiFixture.h"

namespace {

using eng::Rect;
using eng::Vec2;
using uitest::UiFixture;

using Layout = UiFixture;

TEST_F(Layout, AnchorsPivotPositionAndSizeGiveTheCanvasRect) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected;  // bottom-left x, y, width, height in canvas units
  } cases[] = {
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
      {"centred on the canvas",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {100, 50},
       {590, 335, 100, 50}},
      {"top-right, pivot at its own top right",
       {1, 1},
       {1, 1},
       {1, 1},
       {-5, -5},
       {40, 30},
       {1235, 685, 40, 30}},
      {"stretched with a 10 unit inset",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {-20, -20},
       {10, 10, 1260, 700}},
      {"bottom strip, stretched across",
       {0, 0},
       {1, 0},
       {.5f, 0},
       {0, 0},
       {0, 80},
       {0, 0, 1280, 80}},
  };
  for (const Case& c : cases) {
    auto& go = engine.CreateGameObject(c.what, &canvas->transform());
    auto& rt = go.AddComponent<eng::RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.sizeDelta;
    const Rect r = rt.canvasBounds();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3f) << c.what;
    EXPECT_NEAR(r.y, c.expected.y, 1e-3f) << c.what;
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f) << c.what;
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f) << c.what;
  }
}

TEST_F(Layout, ChildrenAreLaidOutInTheirParentsRect) {
  auto& panel = Widget("panel", *canvas, 100, 100, 400, 200);
  auto& half = engine.CreateGameObject("half", &panel.transform());
  auto& rt = half.AddComponent<eng::RectTransform>();
  rt.anchorMin = {0.5f, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  EXPECT_EQ(rt.canvasBounds(), (Rect{300, 100, 200, 200}));
  // Without a RectTransform an object fills its parent.
  auto& plain = engine.CreateGameObject("plain", &half.transform());
  EXPECT_EQ(eng::ComputeUiLayout(plain).CanvasBounds(), (Rect{300, 100, 200, 200}));
  // Moving the panel moves its children.
  panel.GetComponent<eng::RectTransform>()->anchoredPosition = {0, 0};
  EXPECT_EQ(rt.canvasBounds(), (Rect{200, 0, 200, 200}));
}

TEST_F(Layout, TransformOffsetsScalesAndTurnsAboutThePivot) {
  auto& w = Widget("w", *canvas, 0, 0, 100, 100);
  auto* rt = w.GetComponent<eng::RectTransform>();
  rt->Set({0, 0}, {.5f, .5f}, {100, 100}, {100, 100});  // centre at (100, 100)
  w.transform().SetLocalPosition({10, -20, 0});
  EXPECT_EQ(rt->canvasBounds(), (Rect{60, 30, 100, 100})) << "local position is an offset";

  w.transform().SetLocalPosition({0, 0, 0});
  w.transform().SetLocalScale({2, 0.5f, 1});
  EXPECT_EQ(rt->canvasBounds(), (Rect{0, 75, 200, 50})) << "scaled about the pivot";

  w.transform().SetLocalScale({1, 1, 1});
  w.transform().SetLocalEulerAngles({0, 0, 45});
  const Rect r = rt->canvasBounds();
  EXPECT_NEAR(r.width, 100 * std::sqrt(2.0f), 1e-3f) << "turned about z";
  EXPECT_NEAR(r.center().x, 100, 1e-3f);
}

TEST_F(Layout, OverlayScalesFromTheReferenceResolution) {
  auto* c = canvas->GetComponent<eng::Canvas>();
  EXPECT_FLOAT_EQ(c->scaleFactor(), 1.0f);
  ui().SetScreenSize({1920, 1080});
  EXPECT_FLOAT_EQ(c->scaleFactor(), 1.5f);
  EXPECT_EQ(c->size(), Vec2(1280, 720));
  auto& w = Widget("w", *canvas, 100, 10, 40, 20);
  EXPECT_EQ(w.GetComponent<eng::RectTransform>()->screenBounds(), (Rect{150, 15, 60, 30}));
  // Other shapes: the whole reference area fits, from a wide phone to one held upright.
  struct Shape {
    Vec2 screen;
    float scale;
  };
  for (const Shape& s :
       {Shape{{2340, 1080}, 1.5f}, Shape{{720, 1280}, 0.5625f}, Shape{{1080, 1080}, 0.84375f}}) {
    ui().SetScreenSize(s.screen);
    EXPECT_FLOAT_EQ(c->scaleFactor(), s.scale) << s.screen.x << "x" << s.screen.y;
    EXPECT_GE(c->size().x, 1280 - 1e-3f);
    EXPECT_GE(c->size().y, 720 - 1e-3f);
  }
  c->screenMatchMode = eng::ScreenMatchMode::Shrink;
  ui().SetScreenSize({720, 1280});
  EXPECT_FLOAT_EQ(c->scaleFactor(), 1280.0f / 720.0f) << "covers the screen";
  // The blend of width and height scales in log space (match 0.5).
  c->screenMatchMode = eng::ScreenMatchMode::MatchWidthOrHeight;
  ui().SetScreenSize({2560, 1080});
  EXPECT_NEAR(c->scaleFactor(), std::sqrt(2.0f * 1.5f), 1e-5f);
  EXPECT_NEAR(c->size().y * c->scaleFactor(), 1080, 1e-3f);
  c->matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(c->size().y, 720) << "matching height keeps the reference height";

  // The pointer is in screen pixels: a widget is hit where it is drawn.
  ui().SetScreenSize({1920, 1080});
  MakeButton("b", *canvas, 100, 100, 50, 50);
  Tap(140, 140);  // canvas (93, 93): outside
  Tap(200, 200);  // canvas (133, 133): inside
  EXPECT_EQ(clicks["b"], 1);
}

// A corner control with a floor keeps its size against the screen's short side on screens
// taller than wide and is left exactly as it was on landscape ones, however narrow for their
// height (there a grown row would run into itself).
TEST_F(Layout, AFloorGrowsCornerControlsOnNarrowScreensOnly) {
  auto& pedal = engine.CreateGameObject("pedal", &canvas->transform());
  auto& rt = pedal.AddComponent<eng::RectTransform>();
  rt.Set({1, 0}, {1, 0}, {-60, 40}, {110, 150});
  rt.minShortSideScale = 1;
  auto& icon = Widget("icon", pedal, 10, 10, 50, 50);
  pedal.AddComponent<eng::Button>().AddListener([this] { ++clicks["pedal"]; });

  struct Shape {
    Vec2 screen;
    float pixelsPerUnit;  // the pedal's scale on screen
  } shapes[] = {
      {{1280, 720}, 1.0f},             // the reference: unchanged
      {{2340, 1080}, 1.5f},            // wide phone: the canvas's own 1.5, unchanged
      {{2560, 1080}, 1.5f},            // wider still
      {{720, 1280}, 1.0f},             // upright: 720 / 720 instead of the canvas's 0.5625
      {{1080, 2340}, 1.5f},            // upright wide phone: 1080 / 720 instead of 0.84375
      {{1080, 1080}, 1080 / 1280.0f},  // square: the canvas's own scale
      {{1280, 960}, 1.0f},             // 4:3: the canvas's 1.0, no growth
      {{768, 1024}, 768 / 720.0f},     // 3:4: grows, 768 / 720 instead of 0.6
  };
  for (const Shape& s : shapes) {
    ui().SetScreenSize(s.screen);
    const float k = s.pixelsPerUnit;
    const std::string what =
        std::to_string(int(s.screen.x)) + "x" + std::to_string(int(s.screen.y));
    const Rect r = rt.screenBounds();
    EXPECT_NEAR(r.width, 110 * k, 1e-2f) << what;
    EXPECT_NEAR(r.height, 150 * k, 1e-2f) << what;
    EXPECT_NEAR(r.x + r.width, s.screen.x - 60 * k, 1e-2f)
        << what << ": its gap to the corner grows too";
    EXPECT_NEAR(r.y, 40 * k, 1e-2f) << what;
    const Rect ri = icon.GetComponent<eng::RectTransform>()->screenBounds();
    EXPECT_NEAR(ri.width, 50 * k, 1e-2f) << what << ": children grow with it";
    EXPECT_NEAR(ri.x, r.x + 10 * k, 1e-2f) << what;
    EXPECT_NEAR(
        rt.FloorGrowth() * pedal.GetComponent<eng::RectTransform>()->rootCanvas()->scaleFactor(), k,
        1e-4f)
        << what;
  }

  // Landscape is bit-for-bit the layout without a floor.
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{2340, 1080}, Vec2{1920, 1080}, Vec2{1280, 800},
                      Vec2{1024, 768}, Vec2{900, 900}}) {
    ui().SetScreenSize(screen);
    const Rect with = rt.screenBounds();
    rt.minShortSideScale = 0;
    EXPECT_EQ(rt.screenBounds(), with) << screen.x << "x" << screen.y;
    EXPECT_EQ(rt.FloorGrowth(), 1.0f);
    rt.minShortSideScale = 1;
  }

  // A floor under the canvas's own scale changes nothing (0.5 < 0.5625 upright).
  ui().SetScreenSize({720, 1280});
  rt.minShortSideScale = 0.5f;
  EXPECT_NEAR(rt.screenBounds().width, 110 * 0.5625f, 1e-3f);

  // The pointer hits the pedal where it is drawn: upright at 720 wide the grown pedal spans
  // x 550..660, the ungrown one 624..686.
  rt.minShortSideScale = 1;
  Tap(560, 100);
  EXPECT_EQ(clicks["pedal"], 1) << "inside the grown pedal only";
  rt.minShortSideScale = 0;
  Tap(560, 100);
  EXPECT_EQ(clicks["pedal"], 1) << "outside it ungrown";
}

// A tall screen (the reference shape turned upright, or taller) takes the upright values
// given, each in place of its wide one; any other screen keeps the wide layout.
TEST_F(Layout, UprightValuesTakeOverOnTallScreensOnly) {
  auto& grid = engine.CreateGameObject("grid", &canvas->transform());
  auto& rt = grid.AddComponent<eng::RectTransform>();
  rt.Set({.5f, .5f}, {.5f, .5f}, {100, 0}, {200, 100});
  rt.upright.anchoredPosition = {0, 50};
  rt.upright.minShortSideScale = 1;  // the size is not given: it stays 200x100
  grid.AddComponent<eng::Image>();
  grid.AddComponent<eng::Button>().AddListener([this] { ++clicks["grid"]; });

  struct Shape {
    Vec2 screen;
    bool tall;
  } shapes[] = {{{1280, 720}, false}, {{1080, 1080}, false}, {{768, 1024}, false},
                {{720, 1280}, true},  {{412, 915}, true},    {{1080, 2340}, true}};
  for (const Shape& s : shapes) {
    ui().SetScreenSize(s.screen);
    const std::string what =
        std::to_string(int(s.screen.x)) + "x" + std::to_string(int(s.screen.y));
    const float fit = std::min(s.screen.x / 1280, s.screen.y / 720);
    // Upright, a floor of 1 makes the short side 720 units.
    const float k = s.tall ? s.screen.x / 720 : fit;
    const Vec2 centre = s.screen / 2.0f + (s.tall ? Vec2{0, 50} : Vec2{100, 0}) * k;
    const Rect r = rt.screenBounds();
    EXPECT_NEAR(r.width, 200 * k, 1e-2f) << what;
    EXPECT_NEAR(r.height, 100 * k, 1e-2f) << what;
    EXPECT_NEAR(r.center().x, centre.x, 1e-2f) << what;
    EXPECT_NEAR(r.center().y, centre.y, 1e-2f) << what;
  }
  // The pointer finds it where the upright layout put it: above the middle, not right of it.
  ui().SetScreenSize({720, 1280});
  Tap(360, 640 + 50 + 40);
  EXPECT_EQ(clicks["grid"], 1);
  Tap(360 + 100 + 90, 640);
  EXPECT_EQ(clicks["grid"], 1);
}

}  // namespace
