#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"

namespace {

using uitest::UiFixture;

using Widgets = UiFixture;

TEST_F(Widgets, SliderClampsAndRoundsToItsRange) {
  struct Case {
    const char* what;
    float min, max;
    bool whole;
    float set, expected;
  } cases[] = {
      {"inside", 0, 1, false, 0.25f, 0.25f},
      {"below", 0, 1, false, -3, 0},
      {"above", 0, 1, false, 7, 1},
      {"not a number", 2, 5, false, std::numeric_limits<float>::quiet_NaN(), 2},
      {"whole numbers round", 0, 10, true, 3.6f, 4},
      {"whole numbers within a fractional range", 0.5f, 3.5f, true, 3.49f, 3},
      {"reversed range still clamps", 10, 0, false, 12, 10},
  };
  for (const Case& c : cases) {
    auto& s = Widget(c.what, *canvas, 0, 0, 100, 20).AddComponent<eng::Slider>();
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    // Range and rounding are set first, so the value is judged against the case's own limits.
    // Not-a-number falls to the minimum, which is 2 here so that it cannot be mistaken for a
    // default 0. With the range reversed to 10 and 0, setting 12 gives the larger bound, 10.
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.expected) << c.what;
  }
}

TEST_F(Widgets, SliderNotifiesOnlyOnChangeAndMovesItsFill) {
  auto& sliderObj = Widget("bar", *canvas, 100, 0, 200, 20);
  auto& fill = *Widget("fill", sliderObj, 0, 0, 0, 0).GetComponent<eng::RectTransform>();
  auto& s = sliderObj.AddComponent<eng::Slider>();
  s.fillRect.Reset(&fill);
  std::vector<float> seen;
  s.AddListener([&](float v) { seen.push_back(v); });
  // Of these four calls two notify: the first 0.5, and 9 once clamped to 1. The repeated 0.5
  // changes nothing, and 0.1 is stored silently.
  s.SetValue(0.5f);
  s.SetValue(0.5f);
  s.SetValueWithoutNotify(0.1f);
  s.SetValue(9);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f);
  s.SetValue(0.25f);
  // The fill grows by its right anchor alone: the left one stays at 0 and the right one takes the
  // value's share of the range, here 0.25 of 0 to 1.
  EXPECT_FLOAT_EQ(fill.anchorMin.x, 0.0f);
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.25f);

  // A binding without an argument to a float operation gets the value; one with its own
  // argument keeps it.
  auto& target = engine.CreateGameObject("target");
  auto& counter = target.AddComponent<uitest::Counter>();
  s.onValueChanged.push_back({eng::Ref<eng::GameObject>(&target), "UiCounter", "SetLevel", {}});
  s.onValueChanged.push_back(
      {eng::Ref<eng::GameObject>(&target), "UiCounter", "Say", std::string("moved")});
  s.SetValue(0.75f);
  EXPECT_FLOAT_EQ(counter.level, 0.75f);
  EXPECT_EQ(counter.said, "moved");

  // Changing the range is seen at the next read.
  s.maxValue = 0.2f;
  // The stored 0.75 is now above the maximum, so the read gives 0.2 without another SetValue.
  EXPECT_FLOAT_EQ(s.value(), 0.2f);
}

TEST_F(Widgets, SliderFollowsThePointerAlongItsArea) {
  auto& s = Widget("bar", *canvas, 100, 0, 200, 20).AddComponent<eng::Slider>();
  s.maxValue = 10;
  s.wholeNumbers = true;
  // The bar spans 100 to 300, so 250 is (250 - 100) / 200 = 0.75 of the way, or 7.5 on a range of
  // 10. The later move to 120 gives 0.1, or 1.
  ui().PointerDown(250, 10);      // three quarters along
  EXPECT_FLOAT_EQ(s.value(), 8);  // 7.5 rounds up
  ui().PointerMove(120, 10);
  EXPECT_FLOAT_EQ(s.value(), 1);
  // The drag began on the bar, so it goes on steering the slider after the pointer has left the
  // rectangle, until the release.
  ui().PointerMove(-500, 10);
  EXPECT_FLOAT_EQ(s.value(), 0) << "dragging past the end holds at the end";
  ui().PointerUp(-500, 10);

  s.interactable = false;
  // The slider rests at 0 and this point is the far end, so a press that was taken would show as
  // 10.
  Tap(300, 10);
  EXPECT_FLOAT_EQ(s.value(), 0) << "a non-interactable slider ignores the pointer";
}

TEST_F(Widgets, InputFieldTakesTypedTextUpToItsLimit) {
  auto& fieldObj = Widget("name", *canvas, 0, 0, 300, 40);
  auto& label = Widget("text", fieldObj, 0, 0, 300, 40, false).AddComponent<eng::Text>();
  auto& hint = Widget("hint", fieldObj, 0, 0, 300, 40, false).AddComponent<eng::Text>();
  auto& field = fieldObj.AddComponent<eng::InputField>();
  field.textComponent.Reset(&label);
  field.placeholder.Reset(&hint);
  auto& count = Widget("count", fieldObj, 0, -40, 100, 30, false).AddComponent<eng::Text>();
  const eng::Color plain{0.8f, 0.9f, 1, 1};
  count.color = plain;
  field.counter.Reset(&count);
  field.characterLimit = 4;
  std::vector<std::string> ended;
  field.AddEndEditListener([&](const std::string& t) { ended.push_back(t); });
  auto& target = engine.CreateGameObject("target");
  auto& counter = target.AddComponent<uitest::Counter>();
  field.onEndEdit.push_back({eng::Ref<eng::GameObject>(&target), "UiCounter", "Say", {}});

  field.SetText("h\xC3\xA9llo!");  // "héllo!": the limit counts characters, not bytes
  EXPECT_EQ(field.text(), "h\xC3\xA9ll");
  EXPECT_EQ(label.text, field.text());
  EXPECT_FALSE(hint.enabled()) << "the placeholder hides while there is text";
  // A full field says so: the count reads the limit and turns to the warning colour.
  EXPECT_EQ(count.text, "4/4");
  EXPECT_EQ(count.color, field.counterFullColor);
  field.SetText("");
  EXPECT_TRUE(hint.enabled());
  EXPECT_EQ(count.text, "0/4");
  EXPECT_EQ(count.color, plain);

  Tap(10, 10);
  ASSERT_TRUE(field.isFocused());
  input().FeedText("ab\xC3\xA9");
  engine.Frame();
  EXPECT_EQ(field.text(), "ab\xC3\xA9");
  EXPECT_EQ(count.text, "3/4");
  input().SetKey("backspace", true);
  input().SetKey("backspace", false);
  engine.Frame();
  EXPECT_EQ(field.text(), "ab") << "backspace removes a whole character";
  input().SetKey("return", true);
  engine.Frame();
  EXPECT_FALSE(field.isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
  EXPECT_EQ(counter.said, "ab") << "the binding got the text";

  Tap(10, 10);
  Tap(900, 600);  // a press elsewhere ends the edit too
  EXPECT_EQ(ended, (std::vector<std::string>{"ab", "ab"}));
  input().FeedText("zz");
  engine.Frame();
  EXPECT_EQ(field.text(), "ab") << "text goes only to a focused field";
}

TEST_F(Widgets, PressCallsListenersOnlyOnAnInteractableActiveButton) {
  auto& target = engine.CreateGameObject("Target").AddComponent<uitest::Counter>();
  auto& group = Widget("Group", *canvas, 0, 0, 400, 400, false);
  eng::Button& button = MakeButton("B", group, 0, 0, 100, 100);
  button.onClick.push_back({&target.gameObject(), "UiCounter", "Hit", {}});
  // Each entry switches one condition off and back on, so a refusal can be put down to that
  // condition alone.
  const std::pair<const char*, void (*)(eng::Button&, bool)> cases[] = {
      {"not interactable", [](eng::Button& b, bool on) { b.interactable = on; }},
      {"button disabled", [](eng::Button& b, bool on) { b.SetEnabled(on); }},
      {"object inactive", [](eng::Button& b, bool on) { b.gameObject().SetActive(on); }},
      {"parent inactive",
       [](eng::Button& b, bool on) { b.transform().parent()->gameObject().SetActive(on); }},
  };
  for (auto& [what, set] : cases) {
    set(button, false);
    EXPECT_FALSE(button.Press()) << what;
    EXPECT_EQ(clicks["B"], 0) << what;
    EXPECT_EQ(target.hits, 0) << what;
    set(button, true);
  }
  // With everything switched back on, one press reaches the listener and the binding once each,
  // which also shows that the refused presses were not saved up.
  EXPECT_TRUE(button.Press());
  EXPECT_EQ(clicks["B"], 1);
  EXPECT_EQ(target.hits, 1);
}

TEST_F(Widgets, ImageFillAmountStaysInRange) {
  auto& img = *Widget("bar", *canvas, 0, 0, 10, 10).GetComponent<eng::Image>();
  img.SetFillAmount(0.3f);
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.3f);
  img.SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(img.fillAmount(), 1.0f);
  // Not-a-number fails every comparison, so a plain clamp would let it through. It must end as 0.
  img.SetFillAmount(std::nanf(""));
  EXPECT_FLOAT_EQ(img.fillAmount(), 0.0f);
}

// Collects the names a type's field walk visits.
struct Names : eng::data::Visitor {
  std::vector<std::string> names;
  void Bool(std::string_view n, bool&) override { names.emplace_back(n); }
  void Float(std::string_view n, float&) override { names.emplace_back(n); }
  void Int(std::string_view n, int&) override { names.emplace_back(n); }
  void Bindings(std::string_view n, eng::data::BindingList&) override { names.emplace_back(n); }
  void Enum(std::string_view n, std::int64_t&, const eng::data::EnumInfo* info) override {
    // The enum's type name is recorded with the field, so the expected "direction:SliderDirection"
    // is found only if that enum is registered too.
    names.emplace_back(std::string(n) + (info ? ":" + info->typeName : ":unregistered"));
  }
};

TEST_F(Widgets, TypesAreRegisteredWithTheirFieldsAndOperations) {
  for (const char* type : {"Canvas", "RectTransform", "Image", "Text", "Button", "Slider",
                           "InputField", "Animator", "EventTrigger"})
    EXPECT_NE(eng::data::FindType(type), nullptr) << type;
  const auto* button = eng::data::FindType("Button");
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->FindOperation("Press"), nullptr);

  auto& s = Widget("s", *canvas, 0, 0, 10, 10).AddComponent<eng::Slider>();
  Names v;
  ASSERT_TRUE(eng::data::ReflectComponent(s, v));
  // Only absent names fail, so a type may gain fields without a change here.
  for (const char* n : {"interactable", "minValue", "maxValue", "wholeNumbers", "value",
                        "direction:SliderDirection", "onValueChanged"})
    EXPECT_NE(std::find(v.names.begin(), v.names.end(), n), v.names.end()) << n;

  // A bound SetValue goes through the clamp.
  s.onValueChanged.clear();
  eng::data::Binding{eng::Ref<eng::GameObject>(&s.gameObject()), "Slider", "SetValue", 5.0f}
      .Invoke();
  // The slider still has its default range, so the bound 5 ends at the maximum of 1.
  EXPECT_FLOAT_EQ(s.value(), 1.0f);
}

}  // namespace
