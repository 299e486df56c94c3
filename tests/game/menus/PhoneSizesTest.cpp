// The shipped menu and gameplay screens on small and upright windows: every label is readable (14 px or
// more) and every button big enough for a thumb, dialogs included (measured whether shown or
// not: the floor on the short side, not a moment of an animation, decides their size).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "tests/game/ShippedSceneTest.h"

namespace gametest {
namespace {

using PhoneSizes = ShippedSceneTest;

// Screen pixels per canvas unit of the object's own space: the canvas's scale times every
// floor growth from the canvas down to it.
float PixelsPerUnit(const eng::GameObject& go, const eng::Canvas& canvas) {
  float k = canvas.scaleFactor();
  for (const eng::Transform* t = &go.transform(); t; t = t->parent()) {
    if (const auto* rt = t->gameObject().GetComponent<eng::RectTransform>()) k *= rt->FloorGrowth();
    if (&t->gameObject() == &canvas.gameObject()) break;
  }
  return k;
}

TEST_F(PhoneSizes, MenuLabelsAreReadableAndButtonsThumbSized) {
  constexpr float kMinLabel = 14.0f, kMinButton = 40.0f;
  const char* scenes[] = {"MyMainMenu", "MyPlayerSelection", "MyLevelSelection", "MyGamePlay"};
  const eng::Vec2 screens[] = {{720, 1280}, {500, 700}, {1280, 720}};
  for (const eng::Vec2 screen : screens) {
    engine->System<eng::UISystem>().SetScreenSize(screen);
    for (const char* scene : scenes) {
      ASSERT_TRUE(engine->LoadSceneNow(scene)) << scene;
      engine->Frame();
      int labels = 0, buttons = 0;
      engine->ForEachObject(
          [&](eng::GameObject& go) {
            const eng::Canvas* canvas = go.GetComponentInParent<eng::Canvas>();
            if (!canvas || canvas->renderMode != eng::RenderMode::ScreenSpaceOverlay) return;
            const std::string where = std::string(scene) + " at " + std::to_string(int(screen.x)) + "x" +
                                      std::to_string(int(screen.y)) + ": " + go.path();
            if (const auto* text = go.GetComponent<eng::Text>(); text && !text->text.empty()) {
              ++labels;
              EXPECT_GE(float(text->fontSize) * PixelsPerUnit(go, *canvas), kMinLabel) << where;
            }
            if (go.GetComponent<eng::Button>()) {
              const auto* rt = go.GetComponent<eng::RectTransform>();
              if (!rt) return;
              ++buttons;
              const eng::Rect r = rt->rect();
              EXPECT_GE(std::min(r.width, r.height) * PixelsPerUnit(go, *canvas), kMinButton) << where;
            }
          },
          true);
      EXPECT_GT(labels, 10) << scene;
      EXPECT_GT(buttons, 3) << scene;
    }
  }
}

}  // namespace
}  // namespace gametest
