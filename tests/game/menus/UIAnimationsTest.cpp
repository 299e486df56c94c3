// The interface animations with the manual clock (0.02 s a frame).
#include "MenuFixture.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/menus/UIAnimations.h"
#include "game/track/MRS_Manager.h"

namespace {

using game::PositionManager;
using game::PunchEffect;
using game::UIAnimationsManager;
using menutest::MenuFixture;

// Panels are built hidden, because the animation starts when the panel becomes active. Every time
// in these tests is counted from ShowPanel in unscaled seconds, so RunTo also makes progress while
// the game is paused.
struct Animations : MenuFixture {
  // An inactive panel with three scalable elements A, B, C and two shown after them.
  UIAnimationsManager& Panel(float delay = 0.3f, bool ignoreTime = false) {
    panel = &Obj("Panel");
    panel->SetActive(false);
    auto& anim = panel->AddComponent<UIAnimationsManager>();
    for (const char* n : {"A", "B", "C"}) {
      eng::GameObject& e = Obj(n, panel);
      e.AddComponent<eng::Image>();
      anim.scaleAbleItems.emplace_back(&e);
    }
    for (const char* n : {"X", "Y"}) anim.nonScaleAbleItems.emplace_back(&Obj(n, panel));
    anim.nextScaleDelay = delay;
    anim.scaleTime = 0.2f;
    anim.ignoreTime = ignoreTime;
    anim.scaleType = game::ScaleType::easeOutBack;
    return anim;
  }
  // Looks at the parents too, unlike activeSelf, so an element of a hidden panel counts as not
  // shown.
  bool Active(const char* n) { return Made(n)->activeInHierarchy(); }
  std::string Visible() {  // "AB-" style: which of A, B, C, X show
    std::string s;
    for (const char* n : {"A", "B", "C", "X"}) s += Active(n) ? n : "-";
    return s;
  }
  // Runs until `seconds` of real time have passed since the panel was shown.
  void RunTo(double seconds) {
    while (engine->time().unscaledTime - shownAt < seconds - 1e-6) engine->Frame();
  }
  // Sets the zero point for RunTo, whose targets are absolute: RunTo(0.5) followed by RunTo(1.1)
  // adds 0.6 s, not 1.1. Showing the panel again restarts the count.
  void ShowPanel() {
    panel->SetActive(true);
    shownAt = engine->time().unscaledTime;
  }
  eng::GameObject* panel = nullptr;
  double shownAt = 0;
};

TEST_F(Animations, ElementsPopInOneAfterAnotherAndTheRestFollowTheLast) {
  Panel();
  engine->Frame();
  ShowPanel();
  const struct {
    double at;
    const char* visible;
  } rows[] = {{0.0, "A---"},  {0.28, "A---"}, {0.32, "AB--"},
              {0.62, "ABC-"}, {0.88, "ABC-"}, {0.92, "ABCX"}};
  for (const auto& row : rows) {
    RunTo(row.at);
    EXPECT_EQ(Visible(), row.visible) << row.at;
  }
  EXPECT_TRUE(Active("Y"));
  EXPECT_EQ(Made("A")->transform().localScale(), eng::Vec3(1)) << "scaled up to one";
}

// The scenes name eases by the registered names and the tweens parse the same names, so a
// misspelt registration would fall back to the default curve unseen.
TEST_F(Animations, EveryRegisteredEaseNameIsATweenCurve) {
  for (const eng::data::EnumInfo* info : {eng::data::FindEnum(typeid(game::ScaleType)),
                                          eng::data::FindEnum(typeid(game::EaseType))}) {
    ASSERT_NE(info, nullptr);
    for (const auto& [name, value] : info->values)
      EXPECT_TRUE(eng::tween::ParseEase(name)) << info->typeName << " " << name;
  }
  EXPECT_EQ(eng::data::EnumName(game::ScaleType::easeOutElastic), "easeOutElastic");
  EXPECT_EQ(eng::data::EnumFromName<game::EaseType>("easeInBounce"), game::EaseType::easeInBounce);
  EXPECT_EQ(eng::data::EnumFromName<game::EaseType>("easeInQuad"), std::nullopt);
}

TEST_F(Animations, AtTimeScaleZeroOnlyRealTimePanelsAnimateAndSpinsWait) {
  for (bool ignoreTime : {false, true}) {
    NewEngine();
    auto& anim = Panel(0.3f, ignoreTime);
    anim.animationType = game::AnimationType::forthAnimType;
    anim.noOfRotations = 90;
    engine->Frame();
    eng::Time::SetTimeScale(0);
    ShowPanel();
    RunTo(1.0);
    // A appears with the panel itself, without waiting for a delay, which is why it shows even
    // when the stopped clock holds back the others.
    EXPECT_EQ(Visible(), ignoreTime ? "ABCX" : "A---") << ignoreTime;
    EXPECT_EQ(Made("A")->transform().localScale() == eng::Vec3(1), ignoreTime) << ignoreTime;
    EXPECT_NEAR(Made("A")->transform().localEulerAngles().z, 0, 1e-3) << "spins run on game time";
    eng::Time::SetTimeScale(1);
  }
}

TEST_F(Animations, WithNoScalableElementsTheOthersAreHiddenAndStayHidden) {
  auto& anim = Panel();
  // X and Y were created active, so finding them hidden means the panel switched them off. With no
  // last element to follow, nothing brings them back.
  anim.scaleAbleItems.clear();
  ShowPanel();
  RunTo(2.0);
  EXPECT_FALSE(Active("X"));
  EXPECT_FALSE(Active("Y"));
}

TEST_F(Animations, ShowingAgainDuringAPopInStartsOverFromTheFirst) {
  Panel();
  ShowPanel();
  RunTo(0.5);
  ASSERT_EQ(Visible(), "AB--");
  panel->SetActive(false);
  EXPECT_TRUE(eng::tween::Tweens(*Made("B")).empty()) << "hiding removes the running tweens";
  ShowPanel();
  EXPECT_EQ(Visible(), "A---");
  EXPECT_EQ(Made("B")->transform().localScale(), eng::Vec3(0)) << "reset before it shows";
  // In the first showing C was due at 0.6 s, which is 0.1 s into this one. Its absence at 0.32
  // shows that the earlier sequence was stopped and not merely joined by a second.
  RunTo(0.32);
  EXPECT_EQ(Visible(), "AB--");
}

TEST_F(Animations, FadeRisesInStepsOfASixtiethOfAppearTime) {
  auto& anim = Panel();
  anim.alphaChange = true;
  anim.appearTime = 1;
  ShowPanel();
  EXPECT_FLOAT_EQ(Made("A")->GetComponent<eng::Image>()->color.a, 0);
  RunTo(0.5);
  // Steps must follow elapsed time, not frames. One step for each 0.02 s frame would reach only
  // 25/60, about 0.42, after half a second and fall outside the tolerance.
  EXPECT_NEAR(Made("A")->GetComponent<eng::Image>()->color.a, 0.5f, 0.04f);
  RunTo(1.1);
  EXPECT_NEAR(Made("A")->GetComponent<eng::Image>()->color.a, 1.0f, 0.02f);
}

TEST_F(Animations, PunchUpStartsFromTheDownScaleEvenWithoutAPress) {
  eng::GameObject& b = Obj("Button");
  auto& punch = b.AddComponent<PunchEffect>();
  punch.fromScale = eng::Vec3(0.8f);
  punch.toScale = eng::Vec3(1.0f);
  punch.scaleTime = 0.3f;
  eng::Time::SetTimeScale(0);  // punches run on real time
  punch.EffetUp();
  EXPECT_EQ(b.transform().localScale(), eng::Vec3(0.8f));
  // One frame longer than scaleTime, so the tween has ended when the scale is read.
  engine->RunFor(0.32);
  EXPECT_NEAR(b.transform().localScale().x, 1.0f, 1e-4);
  punch.EffetDown();
  engine->RunFor(0.32);
  EXPECT_NEAR(b.transform().localScale().x, 0.8f, 1e-4);
  eng::Time::SetTimeScale(1);
}

TEST_F(Animations, PositionManagerPutsAMovedElementBackWhereItFirstStood) {
  eng::GameObject& e = Obj("Element");
  eng::GameObject& child = Obj("Child", &e);
  e.transform().SetLocalPosition({10, 20, 0});
  child.transform().SetLocalPosition({1, 2, 0});
  e.AddComponent<PositionManager>();
  // Has to come before the moves: positions taken later would make the displaced places the ones
  // to return to.
  engine->Frame();  // start: positions taken
  eng::tween::MoveTo(e, {{"x", 300.0f}, {"time", 0.1f}, {"islocal", true}});
  child.transform().SetLocalPosition({50, 50, 0});
  engine->RunFor(0.2);
  ASSERT_NEAR(e.transform().localPosition().x, 300, 1e-3);
  // Hiding and showing is what triggers the return. The child was moved directly rather than by a
  // tween, and it is put back as well.
  e.SetActive(false);
  e.SetActive(true);
  EXPECT_EQ(e.transform().localPosition(), eng::Vec3(10, 20, 0));
  EXPECT_EQ(child.transform().localPosition(), eng::Vec3(1, 2, 0));
}

}  // namespace
