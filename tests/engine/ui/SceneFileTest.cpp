// Widgets written in a scene file load through their registered fields and work.

#include "UiFixture.h"
#include "engine/data/SceneFiles.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Slider.h"

namespace {

using uitest::UiFixture;

// A menu whose widgets point at each other by id. The slider's fillRect names "fill", which is
// written further down as its own child, so a reference may come before the object it names. The
// slider's value of 25 lies above its maximum of 10 on purpose.
const char* kMenu = R"({ "objects": [
  { "name": "Menu", "components": [ { "type": "Canvas", "sortOrder": 2 } ], "children": [
    { "id": "logo", "name": "Logo", "components": [
        { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
          "sizeDelta": [0, 100] },
        { "type": "Image", "sprite": "logo", "color": "#ff000080", "imageType": "Filled", "fillAmount": 0.25 } ] },
    { "name": "Play", "components": [
        { "type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
          "sizeDelta": [200, 80] },
        { "type": "Image" },
        { "type": "Button", "onClick": [
            { "target": {"ref": "logo"}, "component": "GameObject", "method": "SetActive",
              "argument": false } ] },
        { "type": "Animator", "updateMode": "UnscaledTime", "states": [
            { "name": "Idle", "loop": true },
            { "name": "Grow", "tracks": [ { "property": "Scale",
                "keys": [ { "time": 0, "value": [1, 1, 1, 0] }, { "time": 1, "value": [2, 2, 2, 0] } ] } ] } ] } ],
      "children": [
        { "name": "Label", "components": [ { "type": "Text", "text": "PLAY", "fontSize": 40,
            "alignment": "MiddleCenter" } ] } ] },
    { "name": "Volume", "components": [
        { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [300, 30] },
        { "type": "Slider", "minValue": 0, "maxValue": 10, "value": 25,
          "fillRect": {"ref": "fill"} } ],
      "children": [
        { "id": "fill", "name": "Fill", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] } ] } ] } ] })";

using SceneFile = UiFixture;

TEST_F(SceneFile, WidgetsLoadAndWork) {
  eng::RegisterDataBuiltins();
  auto builder = eng::data::SceneFromText(kMenu, "Menu.scene.json");
  std::string error;
  // Loading goes in steps until the builder is finished. A failed step returns false and fills in
  // the error; the ASSERT then leaves the test, so the loop cannot spin on a builder that will not
  // finish.
  while (!builder->finished()) {
    const bool ok = builder->Step(64, error);
    ASSERT_TRUE(ok) << error;
  }
  // The loaded objects move from the builder into the engine; only then can the path lookups below
  // find them.
  engine.Adopt(builder->TakeObjects());

  auto* logo = engine.FindByPath("Menu/Logo");
  auto* play = engine.FindByPath("Menu/Play");
  // An ASSERT, since both pointers are dereferenced further down.
  ASSERT_TRUE(logo && play);
  EXPECT_EQ(engine.FindByPath("Menu")->GetComponent<eng::Canvas>()->sortOrder, 2);
  // Anchored along the whole top edge of a 1280 x 720 canvas and hung from its top by the pivot:
  // 100 high, so its bottom is at 720 - 100 = 620.
  EXPECT_EQ(logo->GetComponent<eng::RectTransform>()->canvasBounds(),
            (eng::Rect{0, 620, 1280, 100}));
  // The last two digits of "#ff000080" are the alpha: hex 80 is 128, of 255.
  EXPECT_NEAR(logo->GetComponent<eng::Image>()->color.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(logo->GetComponent<eng::Image>()->type, eng::ImageType::Filled);
  EXPECT_FLOAT_EQ(logo->GetComponent<eng::Image>()->fillAmount(), 0.25f);
  auto* label = engine.FindByPath("Menu/Play/Label")->GetComponent<eng::Text>();
  EXPECT_EQ(label->text, "PLAY");
  EXPECT_EQ(label->alignment, eng::TextAnchor::MiddleCenter);

  auto* slider = engine.FindByPath("Menu/Volume")->GetComponent<eng::Slider>();
  EXPECT_FLOAT_EQ(slider->value(), 10) << "a loaded value is held to the range";
  // The value was held to 10 in a range of 0 to 10, so the fill reaches 10 / 10 = 1 of the width.
  EXPECT_FLOAT_EQ(
      engine.FindByPath("Menu/Volume/Fill")->GetComponent<eng::RectTransform>()->anchorMax.x, 1);

  // The label is over the button: a tap on it presses the button, whose binding hides the logo.
  Tap(640, 360);
  EXPECT_FALSE(logo->activeSelf());

  auto* anim = play->GetComponent<eng::Animator>();
  // Time scale 0 proves that "UnscaledTime" was read from the file. 25 frames of 0.02 s make 0.5
  // s, halfway from scale 1 to 2, hence 1.5.
  anim->Play("Grow");
  eng::Time::SetTimeScale(0);
  engine.RunFrames(25);
  EXPECT_NEAR(play->transform().localScale().x, 1.5f, 1e-3f);
}

// A widget value outside what it can show refuses the whole file, naming the field.
TEST_F(SceneFile, ValuesOutOfRangeRefuseTheLoad) {
  const struct {
    const char* component;
    const char* field;
  } cases[] = {
      {R"({ "type": "Image", "fillAmount": 1.5 })", "fillAmount"},
      {R"({ "type": "Image", "fillOrigin": 4 })", "fillOrigin"},
      {R"({ "type": "Canvas", "matchWidthOrHeight": -0.25 })", "matchWidthOrHeight"},
      {R"({ "type": "Text", "fontSize": -12 })", "fontSize"},
      {R"({ "type": "Text", "fontSize": 0 })", "fontSize"},
      {R"({ "type": "Text", "fontSize": 100000 })", "fontSize"},
      {R"({ "type": "Text", "lineSpacing": 1e400 })", "lineSpacing"},
  };
  for (auto& c : cases) {
    const std::string text =
        std::string(
            R"({ "objects": [ { "name": "Menu", "children": [ { "name": "W", "components": [ )") +
        c.component + " ] } ] } ] }";
    auto builder = eng::data::SceneFromText(text, "Bad.scene.json");
    std::string error;
    while (!builder->finished() && builder->Step(64, error)) {
    }
    EXPECT_NE(error.find("object \"Menu/W\""), std::string::npos) << error;
    EXPECT_NE(error.find("field \"" + std::string(c.field) + "\""), std::string::npos) << error;
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  }
}

TEST_F(SceneFile, SpriteNamesAreHeldToTheSpriteList) {
  eng::data::SetNameList("sprite", [](std::string_view n) { return n == "logo" || n == "panel"; });
  auto load = [](const char* sprite) {
    auto builder = eng::data::SceneFromText(
        std::string(R"({"objects": [{"name": "W", "components": [{"type": "Image", "sprite": )") +
            sprite + "}]}]}",
        "Sprites.scene.json");
    std::string error;
    while (!builder->finished() && builder->Step(64, error)) {
    }
    return error;
  };
  EXPECT_EQ(load(R"("logo")"), "");
  EXPECT_EQ(load(R"("")"), "") << "no sprite: a plain rectangle";
  EXPECT_EQ(
      load(R"("lgoo")"),
      R"(Sprites.scene.json: object "W": component Image: field "sprite": unknown sprite "lgoo")");
  EXPECT_NE(load("7").find("expected a sprite name, got an integer"), std::string::npos);
  eng::data::SetNameList("sprite", nullptr);
  EXPECT_EQ(load(R"("lgoo")"), "") << "without a list any name loads";
}

}  // namespace
