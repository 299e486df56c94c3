#include <functional>

#include "UiFixture.h"
#include "engine/ui/EventTrigger.h"

namespace {

using eng::GameObject;
using uitest::UiFixture;

using Pointer = UiFixture;

// Two overlapping buttons, A then B (B is the later sibling); the overlap is x 50..100.
TEST_F(Pointer, TopmostRaycastTargetTakesThePress) {
  struct Case {
    const char* what;
    // Runs after A and B are made and before the tap; null leaves the pair as built.
    std::function<void(Pointer&, GameObject& a, GameObject& b)> setUp;
    float x;
    const char* fired;  // which button clicked, "" for none
  } cases[] = {
      {"later sibling above earlier", nullptr, 75, "B"},
      {"only A under the pointer", nullptr, 25, "A"},
      {"B's image ignores the pointer",
       [](Pointer&, GameObject&, GameObject& b) {
         b.GetComponent<eng::Image>()->raycastTarget = false;
       },
       75, "A"},
      {"B inactive", [](Pointer&, GameObject&, GameObject& b) { b.SetActive(false); }, 75, "A"},
      {"B destroyed this frame",
       [](Pointer& f, GameObject&, GameObject& b) { f.engine.Destroy(b); }, 75, "A"},
      {"B's image disabled",
       [](Pointer&, GameObject&, GameObject& b) {
         // Without its image B offers nothing to hit, so the press falls through to A. Disabling
         // only the Button, as in a later case, leaves the image in place to stop the press.
         b.GetComponent<eng::Image>()->SetEnabled(false);
       },
       75, "A"},
      {"B not interactable blocks A and does not fire",
       [](Pointer&, GameObject&, GameObject& b) {
         // B's image is still hit and still takes the press; it is not handed on to A below.
         b.GetComponent<eng::Button>()->interactable = false;
       },
       75, ""},
      {"B's Button component disabled: the press stops at B's image",
       [](Pointer&, GameObject&, GameObject& b) {
         b.GetComponent<eng::Button>()->SetEnabled(false);
       },
       75, ""},
      {"A moved to the end: now A is above",
       [](Pointer&, GameObject& a, GameObject&) { a.transform().SetSiblingIndex(1); }, 75, "A"},
      {"B's label (a child text) presses B",
       [](Pointer& f, GameObject&, GameObject& b) {
         // The text is the topmost thing hit but has no handler of its own, so the press must
         // climb to its parent B.
         auto& label = f.Widget("label", b, 0, 0, 100, 100, false);
         label.AddComponent<eng::Text>().text = "Go";
       },
       75, "B"},
      {"a canvas drawn below does not take it",
       [](Pointer& f, GameObject&, GameObject&) {
         auto& low = f.MakeCanvas("Low", -1);
         // C spans x 0..200 and so covers the tap at 75; only the sort order of its canvas keeps
         // it from winning.
         f.MakeButton("C", low, 0, 0, 200, 100);
       },
       75, "B"},
      {"a canvas of higher sort order does",
       [](Pointer& f, GameObject&, GameObject&) {
         auto& high = f.MakeCanvas("High", 1);
         f.MakeButton("C", high, 0, 0, 200, 100);
       },
       75, "C"},
      {"an inactive canvas does not",
       [](Pointer& f, GameObject&, GameObject&) {
         auto& high = f.MakeCanvas("High", 1);
         f.MakeButton("C", high, 0, 0, 200, 100);
         high.SetActive(false);
       },
       75, "B"},
      {"B scaled to nothing (before a pop-in) is passed through",
       [](Pointer&, GameObject&, GameObject& b) {
         b.transform().SetLocalScale({0, 0, 0});
       },
       75, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A and B get a parent of their own, so that one Destroy removes the pair after the case.
    auto& group = engine.CreateGameObject("group", &canvas->transform());
    auto& a = MakeButton("A", group, 0, 0, 100, 100).gameObject();
    auto& b = MakeButton("B", group, 50, 0, 100, 100).gameObject();
    if (c.setUp) c.setUp(*this, a, b);
    // The map outlives each case, so a name left from the one before would be read as this one's
    // result.
    clicks.clear();
    Tap(c.x, 50);
    const std::string fired = clicks.empty() ? "" : clicks.begin()->first;
    EXPECT_EQ(fired, c.fired);
    int total = 0;
    for (auto& [name, n] : clicks) total += n;
    EXPECT_LE(total, 1) << "one press, at most one click";
    // Clean up at once so that the next case starts from an empty canvas.
    for (auto* root : std::vector<GameObject*>(engine.roots()))
      if (root != canvas) engine.Destroy(*root);
    // The group hangs under the canvas, which the loop over the roots skips, so it needs its own
    // Destroy.
    engine.Destroy(group);
    engine.Frame();
  }
}

TEST_F(Pointer, ChildAboveParent) {
  MakeButton("parent", *canvas, 0, 0, 200, 200);
  auto& parent = *engine.Find("parent");
  MakeButton("child", parent, 50, 50, 50, 50);
  // (60, 60) lies in both buttons and (10, 10) in the parent alone. One click each shows that the
  // child's click did not also count for the parent.
  Tap(60, 60);
  Tap(10, 10);
  EXPECT_EQ(clicks["child"], 1);
  EXPECT_EQ(clicks["parent"], 1);
}

TEST_F(Pointer, ClickNeedsPressAndReleaseOnTheSameButton) {
  auto& a = MakeButton("A", *canvas, 0, 0, 100, 100);
  MakeButton("B", *canvas, 200, 0, 100, 100);

  ui().PointerDown(50, 50);
  EXPECT_TRUE(a.isPressed());
  EXPECT_EQ(ui().pressedObject(), &a.gameObject());
  // The point is far from A, yet A must hear of the release or it would stay drawn as pressed. It
  // gets no click.
  ui().PointerUp(500, 500);  // released over nothing
  EXPECT_FALSE(a.isPressed()) << "the release goes to the pressed button wherever it is";

  ui().PointerDown(50, 50);
  ui().PointerUp(250, 50);  // released over B
  ui().PointerDown(500, 500);
  ui().PointerUp(250, 50);  // pressed over nothing, released over B
  // Checked before any clicks["A"] lookup, because reading a missing name with [] would add an
  // entry.
  EXPECT_TRUE(clicks.empty());

  ui().PointerDown(50, 50);
  ui().PointerMove(70, 60);  // moving within the button still clicks
  ui().PointerUp(70, 60);
  EXPECT_EQ(clicks["A"], 1);
  // A single entry means that B never clicked in any of the presses above.
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Pointer, BindingsAndListenersFireOncePerClick) {
  auto& b = MakeButton("A", *canvas, 0, 0, 100, 100);
  auto& counterObj = engine.CreateGameObject("counter");
  auto& counter = counterObj.AddComponent<uitest::Counter>();
  auto& hidden = engine.CreateGameObject("panel");
  // A binding names a target object, a component on it, a method and an optional argument. Hit is
  // called without one here, while SetActive below gets false.
  b.onClick.push_back({eng::Ref<GameObject>(&counterObj), "UiCounter", "Hit", std::nullopt});
  b.onClick.push_back({eng::Ref<GameObject>(&hidden), "GameObject", "SetActive", false});
  Tap(50, 50);
  EXPECT_EQ(counter.hits, 1);
  EXPECT_EQ(clicks["A"], 1);
  EXPECT_FALSE(hidden.activeSelf());
  Tap(50, 50);
  EXPECT_EQ(counter.hits, 2);
  EXPECT_EQ(clicks["A"], 2);

  // This takes off the listener that counts into clicks, so A stays at 2 while the counter,
  // reached through a binding, goes on to 3.
  b.RemoveAllListeners();
  Tap(50, 50);
  EXPECT_EQ(counter.hits, 3) << "bindings stay";
  EXPECT_EQ(clicks["A"], 2);
}

TEST_F(Pointer, InputSystemPointerReachesWidgetsOncePerFrameChange) {
  MakeButton("A", *canvas, 0, 0, 100, 100);
  // A press and release fed before one frame still click, once.
  input().SetPointer(50, 50, true);
  // Both changes arrive before the frame, so reading only the final pointer state would miss the
  // press altogether.
  input().SetPointer(50, 50, false);
  engine.Frame();
  EXPECT_EQ(clicks["A"], 1);

  // Held over several frames: one press, no repeats; the release clicks.
  input().SetPointer(50, 50, true);
  engine.RunFrames(3);
  EXPECT_EQ(ui().pressedObject(), engine.Find("A"));
  // Still 1 from the quick tap above: holding the button down adds no click until the release.
  EXPECT_EQ(clicks["A"], 1);
  input().SetPointer(50, 50, false);
  engine.RunFrames(2);
  EXPECT_EQ(clicks["A"], 2);
}

// Pause and result panels are used while the game is frozen.
TEST_F(Pointer, ButtonsWorkWhileTimeIsFrozen) {
  MakeButton("Resume", *canvas, 0, 0, 100, 100);
  // At time scale 0 the frames still run, and the press and release must get through in them.
  eng::Time::SetTimeScale(0);
  input().SetPointer(50, 50, true);
  engine.Frame();
  input().SetPointer(50, 50, false);
  engine.Frame();
  EXPECT_EQ(clicks["Resume"], 1);
}

// The kit's on-screen pedals: a component that implements the pointer handler itself.
struct Pedal : eng::Behaviour, eng::PointerHandler {
  bool pressed = false;
  // Counts releases, so a test can tell a single release from a repeated one, which the flag alone
  // would not show.
  int ups = 0;
  void OnPointerDown(const eng::PointerEventData&) override { pressed = true; }
  void OnPointerUp(const eng::PointerEventData&) override {
    pressed = false;
    ++ups;
  }
};

TEST_F(Pointer, PointerHandlersAndEventTriggersGetDownAndUp) {
  auto& pedal = Widget("pedal", *canvas, 0, 0, 100, 100).AddComponent<Pedal>();
  auto& trigObj = Widget("tilt", *canvas, 200, 0, 100, 100);
  auto& trigger = trigObj.AddComponent<eng::EventTrigger>();
  auto& counterObj = engine.CreateGameObject("counter");
  auto& counter = counterObj.AddComponent<uitest::Counter>();
  trigger.pointerDown.push_back({eng::Ref<GameObject>(&counterObj), "UiCounter", "Hit", {}});
  int downs = 0, ups = 0;
  trigger.AddPointerDownListener([&] { ++downs; });
  trigger.AddPointerUpListener([&] { ++ups; });

  input().SetPointer(50, 50, true);
  engine.Frame();
  EXPECT_TRUE(pedal.pressed);
  // (600, 600) is outside the pedal, but a release lost there would leave it held down for good.
  input().SetPointer(600, 600, false);  // slid off before letting go
  engine.Frame();
  EXPECT_FALSE(pedal.pressed);
  EXPECT_EQ(pedal.ups, 1);

  Tap(250, 50);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(counter.hits, 1);

  pedal.SetEnabled(false);
  // The count stays at 1 from the earlier release, so neither the press nor the release of this
  // tap reached the pedal.
  Tap(50, 50);
  EXPECT_EQ(pedal.ups, 1) << "a disabled handler gets nothing";
}

TEST_F(Pointer, TwoFingersHoldTwoPedalsAtOnce) {
  auto& gas = Widget("gas", *canvas, 1100, 0, 100, 100).AddComponent<Pedal>();
  auto& brake = Widget("brake", *canvas, 900, 0, 100, 100).AddComponent<Pedal>();
  input().SetPointer(1150, 50, true);  // first finger: the primary pointer
  input().SetTouch(1, 950, 50, true);  // second finger
  engine.Frame();
  EXPECT_TRUE(gas.pressed);
  EXPECT_TRUE(brake.pressed);
  // The second finger has the same number, 1, as a mouse button, and must not show up as that
  // button.
  EXPECT_FALSE(eng::Input::GetMouseButtonDown(1)) << "fingers are not mouse buttons";

  input().SetTouch(1, 950, 50, false);
  engine.Frame();
  EXPECT_TRUE(gas.pressed) << "lifting one finger leaves the other pedal held";
  EXPECT_FALSE(brake.pressed);
  // Index 0 is the primary pointer, still on the gas; index 1 is the touch just lifted, which
  // holds nothing.
  EXPECT_EQ(ui().pressedObject(0), &gas.gameObject());
  EXPECT_EQ(ui().pressedObject(1), nullptr);

  input().SetTouch(2, 950, 50, true);
  engine.Frame();
  // Lifts the primary pointer and touch 2 together, so both pedals must hear of their release.
  input().ReleaseAll();
  engine.Frame();
  EXPECT_FALSE(gas.pressed);
  EXPECT_FALSE(brake.pressed);
}

TEST_F(Pointer, ScriptClickReportsWhyItCannotClick) {
  auto& b = MakeButton("Play", *canvas, 0, 0, 100, 100);
  auto& plain = Widget("Logo", *canvas, 0, 0, 10, 10);
  // Click returns an empty string when it clicked, otherwise the reason it could not, with the
  // object's path.
  EXPECT_EQ(ui().Click(b.gameObject()), "");
  EXPECT_EQ(clicks["Play"], 1);

  b.interactable = false;
  EXPECT_EQ(ui().Click(b.gameObject()), "'Canvas/Play' is not interactable");
  b.interactable = true;
  b.SetEnabled(false);
  EXPECT_EQ(ui().Click(b.gameObject()), "the Button of 'Canvas/Play' is disabled");
  b.SetEnabled(true);
  // The button itself stays active; an inactive parent is enough to refuse the click.
  canvas->SetActive(false);
  EXPECT_EQ(ui().Click(b.gameObject()), "'Canvas/Play' is inactive");
  canvas->SetActive(true);
  EXPECT_EQ(ui().Click(plain), "'Canvas/Logo' has no Button or other pointer handler");
  EXPECT_EQ(clicks["Play"], 1) << "no refused click fired";

  // A click reaches the other handlers on the object too (press effects).
  auto& trigger = b.gameObject().AddComponent<eng::EventTrigger>();
  int downs = 0;
  trigger.AddPointerDownListener([&] { ++downs; });
  EXPECT_EQ(ui().Click(b.gameObject()), "");
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks["Play"], 2);
}

TEST_F(Pointer, SceneChangeDropsThePress) {
  MakeButton("A", *canvas, 0, 0, 100, 100);
  ui().PointerDown(50, 50);
  // The release that follows is over the same button and would click it, had the unloading not
  // forgotten the press.
  ui().SceneUnloading();
  ui().PointerUp(50, 50);
  EXPECT_TRUE(clicks.empty());
}

}  // namespace

namespace {

// The canvas list is kept between frames: a canvas made later, one deactivated and one
// destroyed are seen at once by the next press.
TEST_F(Pointer, CanvasesComingAndGoingTakePressesAtOnce) {
  MakeButton("Low", *canvas, 0, 0, 100, 100);
  ui().SortedCanvases();  // the list is made now
  GameObject& top = MakeCanvas("Top", 5);
  MakeButton("High", top, 0, 0, 100, 100);
  Tap(50, 50);
  EXPECT_EQ(clicks["High"], 1);
  top.SetActive(false);
  Tap(50, 50);
  EXPECT_EQ(clicks["Low"], 1);
  top.SetActive(true);
  engine.Destroy(top);
  engine.Frame();
  Tap(50, 50);
  EXPECT_EQ(clicks["Low"], 2);
  EXPECT_EQ(clicks["High"], 1);
}

}  // namespace
