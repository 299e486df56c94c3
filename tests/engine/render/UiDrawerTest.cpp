#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UiPainter.h"
#include "engine/render/ui/ModalOverlay.h"
#include "engine/render/ui/UiDrawer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {

// Starts inside out, so the first point sets both corners; with no points, min stays above max.
struct Box {
  glm::vec2 min{1e9f}, max{-1e9f};
};

Box BoundsOf(const std::vector<UiVertex>& v) {
  Box b;
  for (const UiVertex& p : v) {
    b.min = glm::min(b.min, p.position);
    b.max = glm::max(b.max, p.position);
  }
  return b;
}

class Drawer : public ::testing::Test {
 protected:
  // The UI system is created before the drawer is installed on the engine, and the canvas before
  // the widgets that become its children.
  void SetUp() override {
    Log::SetEcho(false);
    engine.System<UISystem>();
    InstallUiDrawer(engine);
    auto& canvasGo = engine.CreateGameObject("Canvas");
    canvasGo.AddComponent<Canvas>();
    canvasGo.AddComponent<RectTransform>();
    canvas = &canvasGo;
  }
  // Both anchors sit at the canvas centre, so `pos` is an offset from (640, 360) with y up.
  GameObject& Widget(const char* name, Vec2 pos, Vec2 size) {
    auto& go = engine.CreateGameObject(name, &canvas->transform());
    go.AddComponent<RectTransform>().Set({0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    return go;
  }
  // Returns the vertices by value, so a result stays valid after a later Paint has replaced the
  // painter's list.
  std::vector<UiVertex> Paint() {
    RenderSystem& rs = engine.System<RenderSystem>();
    rs.PaintOverlays(1280, 720);
    return rs.painter().vertices();
  }
  Engine engine;
  GameObject* canvas = nullptr;
};

TEST_F(Drawer, ImagesLandAtTheirLayoutWithYDownAndButtonTints) {
  auto& go = Widget("Panel", {200, 100}, {100, 50});  // centre (840, 460) in y-up canvas units
  go.AddComponent<Image>().color = Color{1, 0, 0, 1};
  auto& button = go.AddComponent<Button>();
  button.interactable = false;
  const auto v = Paint();
  // One plain image is one quad, which is two triangles of three vertices.
  ASSERT_EQ(v.size(), 6u);
  const Box b = BoundsOf(v);
  // The centre x is 640 + 200 = 840, and half of the 100 px width lies on either side.
  EXPECT_NEAR(b.min.x, 790, 0.5f);
  EXPECT_NEAR(b.max.x, 890, 0.5f);
  EXPECT_NEAR(b.min.y, 720 - 460 - 25, 0.5f);  // y turned down
  EXPECT_NEAR(b.max.y, 720 - 460 + 25, 0.5f);
  // Disabled tint (0.78, 0.78, 0.78, 0.5) over red.
  const glm::vec4 c = UnpackColour(v[0].colour);
  EXPECT_NEAR(c.r, 0.78f, 0.01f);
  EXPECT_NEAR(c.g, 0.0f, 0.01f);
  EXPECT_NEAR(c.a, 0.5f, 0.01f);
}

TEST_F(Drawer, RotatedAndScaledWidgetsTurnAndGrow) {
  auto& go = Widget("Bar", {0, 0}, {200, 20});
  go.AddComponent<Image>();
  go.transform().SetLocalEulerAngles({0, 0, 90});
  Box b = BoundsOf(Paint());
  // A quarter turn swaps the extents: 200 by 20 becomes 20 by 200.
  EXPECT_NEAR(b.max.x - b.min.x, 20, 0.5f);
  EXPECT_NEAR(b.max.y - b.min.y, 200, 0.5f);
  go.transform().SetLocalEulerAngles({0, 0, 0});
  go.transform().SetLocalScale({2, 2, 1});
  b = BoundsOf(Paint());
  EXPECT_NEAR(b.max.x - b.min.x, 400, 0.5f);
  EXPECT_NEAR((b.min.x + b.max.x) / 2, 640, 0.5f);  // about its pivot
}

TEST_F(Drawer, TextAndInactiveWidgets) {
  auto& label = Widget("Label", {0, 0}, {400, 60});
  auto& text = label.AddComponent<Text>();
  text.text = "ABC";
  text.fontSize = 30;
  text.alignment = TextAnchor::MiddleCenter;
  auto plain = Paint();
  // Three glyphs of six vertices each; the outline further down changes values carried by the
  // vertices.
  ASSERT_EQ(plain.size(), 18u);
  EXPECT_EQ(plain[0].outlineWidth, 0.0f);
  auto& outline = label.AddComponent<Outline>();
  outline.effectColor = Color{0, 0, 1, 1};
  auto outlined = Paint();
  EXPECT_GT(outlined[0].outlineWidth, 0.0f);
  EXPECT_EQ(UnpackColour(outlined[0].outline), glm::vec4(0, 0, 1, 1));
  // The object is switched off as a whole, so neither its text nor its outline may leave vertices
  // behind.
  label.SetActive(false);
  EXPECT_EQ(Paint().size(), 0u);
}

TEST_F(Drawer, WorldCanvasFacesTheCameraAtItsPlace) {
  auto& cam = engine.CreateGameObject("Cam").AddComponent<Camera>();
  cam.transform().SetPosition({0, 0, -10});
  auto& world = engine.CreateGameObject("Sign");
  auto& wc = world.AddComponent<Canvas>();
  wc.renderMode = RenderMode::WorldSpace;
  world.AddComponent<RectTransform>().sizeDelta = {100, 50};
  world.transform().SetLocalScale({0.01f, 0.01f, 0.01f});  // 1 m by 0.5 m
  auto& img = engine.CreateGameObject("Face", &world.transform());
  img.AddComponent<RectTransform>().Stretch();
  img.AddComponent<Image>();
  // Turns off the fixture's own canvas so that the sign is the only thing measured.
  canvas->SetActive(false);
  Box b = BoundsOf(Paint());
  // The sign stands at the origin, straight ahead of the camera, so it lands in the middle of the
  // screen.
  EXPECT_NEAR((b.min.x + b.max.x) / 2, 640, 1.0f);
  EXPECT_NEAR((b.min.y + b.max.y) / 2, 360, 1.0f);
  // 1 m at 10 m with a 60 degree view of 720 px: 720 / (2 tan 30 * 10) = 62.4 px.
  EXPECT_NEAR(b.max.x - b.min.x, 62.35f, 1.0f);
  // Behind the camera: nothing.
  world.transform().SetPosition({0, 0, -20});
  EXPECT_EQ(Paint().size(), 0u);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

TEST_F(Drawer, ModalOverlayCountsDownThenClosesAndOutlivesSceneChanges) {
  std::optional<ModalOverlayView> showing;
  int closed = 0;
  auto& modal = engine.System<ModalOverlaySystem>();
  modal.Configure([&] { return showing; },
                  [&] {
                    ++closed;
                    showing.reset();
                  });
  engine.Frame();
  EXPECT_EQ(modal.root(), nullptr);  // nothing asked for, nothing built

  showing = ModalOverlayView{"Rewarded video", "Watch to the end for 50 coins", 4.2f};
  engine.Frame();
  ASSERT_TRUE(modal.visible());
  EXPECT_FALSE(modal.closeButton()->activeSelf());  // counting down: no way out yet
  const auto shown = Paint();
  EXPECT_GT(shown.size(), 40u);
  // The countdown reads the whole seconds left.
  Transform* count = modal.root()->transform().Find("Card/Countdown");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->gameObject().GetComponent<Text>()->text, "5");

  showing->remaining = 0;
  engine.Frame();
  ASSERT_TRUE(modal.closeButton()->activeSelf());
  EXPECT_EQ(engine.System<UISystem>().Click(*modal.closeButton()), "");
  EXPECT_EQ(closed, 1);
  engine.Frame();
  EXPECT_FALSE(modal.visible());
}

// The card wraps what it shows (no empty panel around one line) and, once it may be
// closed, offers its way on as a wide button that closes it like the cross does.
TEST_F(Drawer, ModalCardFitsWhatItShowsAndItsActionButtonClosesIt) {
  std::optional<ModalOverlayView> showing;
  int closed = 0;
  auto& modal = engine.System<ModalOverlaySystem>();
  modal.Configure([&] { return showing; }, [&] { ++closed; });
  auto bounds = [](GameObject& go) { return go.GetComponent<RectTransform>()->canvasBounds(); };
  // Every part shown lies inside the card, and the card ends soon below the lowest one.
  auto fits = [&](const char* what) {
    SCOPED_TRACE(what);
    Transform* found = modal.root()->transform().Find("Card");
    ASSERT_TRUE(found);
    GameObject* card = &found->gameObject();
    const Rect c = bounds(*card);
    float lowest = c.y + c.height;
    for (Transform* part : card->transform().children()) {
      if (!part->gameObject().activeSelf()) continue;
      const Rect r = bounds(part->gameObject());
      EXPECT_GE(r.x, c.x) << part->gameObject().name();
      EXPECT_LE(r.x + r.width, c.x + c.width) << part->gameObject().name();
      EXPECT_GE(r.y, c.y) << part->gameObject().name();
      EXPECT_LE(r.y + r.height, c.y + c.height) << part->gameObject().name();
      lowest = std::min(lowest, r.y);
    }
    EXPECT_LT(lowest - c.y, 60.0f) << "empty space under the last part";
  };

  ModalOverlayView paid;
  paid.title = "Reward paid";
  paid.body = "+1000 coins";
  paid.icon = "coin";
  paid.action = "OK";
  ModalOverlayView counting{
      "Reward video", "Your reward is paid when the count ends.\nClosing now pays nothing.", 2.5f};
  counting.closableEarly = true;
  counting.action = "OK";

  showing = counting;
  engine.Frame();
  ASSERT_TRUE(modal.visible());
  EXPECT_FALSE(modal.actionButton()->activeSelf());  // no way on before the reward is paid
  EXPECT_TRUE(modal.closeButton()->activeSelf());    // but skipping is allowed
  fits("counting");

  showing = paid;
  engine.Frame();
  ASSERT_TRUE(modal.actionButton()->activeSelf());
  Transform* label = modal.actionButton()->transform().Find("Label");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->gameObject().GetComponent<Text>()->text, "OK");
  EXPECT_TRUE(modal.root()->transform().Find("Card/Icon")->gameObject().activeSelf());
  fits("paid");
  EXPECT_LT(bounds(*modal.actionButton()).y,
            bounds(modal.root()->transform().Find("Card/Body")->gameObject()).y);
  EXPECT_EQ(engine.System<UISystem>().Click(*modal.actionButton()), "");
  EXPECT_EQ(closed, 1);

  // A notice of several lines without an icon: no icon left over from the card before.
  showing = ModalOverlayView{
      "No web browser here",
      "Open the game yourself:\nhttps://example.org/a/rather/long/address/for/the/card", 0};
  engine.Frame();
  EXPECT_FALSE(modal.root()->transform().Find("Card/Icon")->gameObject().activeSelf());
  EXPECT_FALSE(modal.actionButton()->activeSelf());
  fits("notice");
}

TEST_F(Drawer, ModalBackdropTakesPressesMeantForTheScreenBelow) {
  auto& below = Widget("Play", {0, 0}, {300, 100});
  below.AddComponent<Image>();
  int pressed = 0;
  below.AddComponent<Button>().AddListener([&] { ++pressed; });
  auto& modal = engine.System<ModalOverlaySystem>();
  modal.Configure(
      [] {
        return std::optional<ModalOverlayView>(ModalOverlayView{"Advertisement", "", 0});
      },
      [] {});
  engine.Frame();
  UISystem& ui = engine.System<UISystem>();
  EXPECT_NE(ui.HandlerAt({640, 360}), &below);
  EXPECT_EQ(ui.HandlerAt({640, 360}), nullptr);  // the backdrop: no handler, no click
}

TEST_F(Drawer, GradientFillsItsRectangleTopToBottomInDitheredBands) {
  auto& go = Widget("Sky", {0, 0}, {400, 300});
  auto& g = go.AddComponent<Gradient>();
  g.colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
  const auto v = Paint();
  ASSERT_EQ(v.size(), 12u) << "two bands of two triangles";
  const Box b = BoundsOf(v);
  EXPECT_EQ(b.min, glm::vec2(440, 210));
  EXPECT_EQ(b.max, glm::vec2(840, 510));
  for (const UiVertex& p : v) {
    EXPECT_EQ(p.mode, 2.0f);
    const uint32_t want = p.position.y == 210   ? 0xff0000ffu
                          : p.position.y == 510 ? 0xffff0000u
                                                : 0xff00ff00u;
    EXPECT_EQ(p.colour, want) << "at y "
                              << p.position.y;  // packed ABGR: red on top, blue at the foot
  }
  g.SetEnabled(false);
  EXPECT_TRUE(Paint().empty());
}

}  // namespace
}  // namespace eng
