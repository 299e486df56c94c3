/*
 * Tests when behaviours receive their lifecycle calls and how long objects live. Probe components
 * write each call to a shared journal under their label, and Of picks out the calls for one label.
 * The tests change activation, enabling, ownership and copies, run frames and compare the exact
 * sequence. Awake and OnEnable come at once, Start waits for a frame, and destruction waits for
 * the end of one.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Log.h"

using probe::Journal;
using probe::Of;
using probe::Probe;
using V = std::vector<std::string>;

namespace {

struct Lifecycle : ::testing::Test {
  void SetUp() override {
    // The journal outlives a single test, so old entries would otherwise break the exact
    // comparisons.
    Journal().clear();
    eng::Log::SetEcho(false);
  }
  eng::Engine engine;
};

TEST_F(Lifecycle, AwakeOnceAtFirstActivationAlsoWhenDisabled) {
  auto& parent = engine.CreateGameObject("parent");
  // Switched off before the child gets its component, since adding one to an active object wakes
  // it at once.
  parent.SetActive(false);
  auto& child = engine.CreateGameObject("child", &parent.transform());
  auto& p = child.AddComponent<Probe>("c");
  p.SetEnabled(false);
  EXPECT_EQ(Of("c"), V{}) << "nothing runs while the parent is inactive";

  parent.SetActive(true);
  EXPECT_EQ(Of("c"), V{"Awake"}) << "Awake runs for a disabled behaviour, OnEnable does not";

  parent.SetActive(false);
  parent.SetActive(true);
  EXPECT_EQ(Of("c"), V{"Awake"}) << "Awake never runs twice";
}

TEST_F(Lifecycle, EnableDisablePairsAndDisableBeforeDestroy) {
  auto& go = engine.CreateGameObject("go");
  auto& p = go.AddComponent<Probe>("a");
  go.SetActive(false);
  go.SetActive(true);
  p.SetEnabled(false);
  p.SetEnabled(false);  // no second OnDisable
  p.SetEnabled(true);
  engine.Destroy(go);
  // There is no OnDisable at the end yet: Destroy only marks the object, and the calls follow in
  // the next frame.
  EXPECT_EQ(Of("a"), (V{"Awake", "OnEnable", "OnDisable", "OnEnable", "OnDisable", "OnEnable"}));
  engine.Frame();
  // The frame ran Start/FixedUpdate/Update/LateUpdate before the destroy took effect.
  const V all = Of("a");
  // Checked with ASSERT because the lines below index from the end and would run off a shorter
  // list.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], "OnDisable");
  EXPECT_EQ(all.back(), "OnDestroy");
}

TEST_F(Lifecycle, StartOnceBeforeFirstUpdateOnlyWhenEnabledAndActive) {
  auto& go = engine.CreateGameObject("go");
  go.SetActive(false);
  auto& p = go.AddComponent<Probe>("s");
  p.SetEnabled(false);
  go.SetActive(true);
  engine.RunFrames(2);
  EXPECT_EQ(Of("s"), V{"Awake"}) << "no Start while disabled";
  // Enabling brings OnEnable at once, but Start waits for the frame and comes ahead of the first
  // FixedUpdate.
  p.SetEnabled(true);
  engine.Frame();
  EXPECT_EQ(Of("s"), (V{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
  Journal().clear();
  go.SetActive(false);
  go.SetActive(true);
  engine.Frame();
  EXPECT_EQ(Of("s"), (V{"OnDisable", "OnEnable", "FixedUpdate", "Update", "LateUpdate"}))
      << "no second Start after reactivation";
}

TEST_F(Lifecycle, HooksInComponentOrderAndObjectsInHierarchyOrder) {
  auto& a = engine.CreateGameObject("a");
  auto& b = engine.CreateGameObject("b");
  auto& a1 = engine.CreateGameObject("a1", &a.transform());
  // The components are added in an order unlike the expected one, so the test fails if updates
  // follow creation. The walk must visit a with its components, then its child a1, and only then
  // the next root b.
  b.AddComponent<Probe>("b");
  a1.AddComponent<Probe>("a1");
  a.AddComponent<Probe>("a.x");
  a.AddComponent<Probe>("a.y");
  Journal().clear();
  engine.Frame();
  V updates;
  // The dot in the suffix keeps out FixedUpdate and LateUpdate, which also end in Update. The size
  // check keeps the subtraction from wrapping on short entries.
  for (auto& e : Journal())
    if (e.size() > 7 && e.substr(e.size() - 7) == ".Update") updates.push_back(e);
  EXPECT_EQ(updates, (V{"a.x.Update", "a.y.Update", "a1.Update", "b.Update"}));
}

TEST_F(Lifecycle, AddedDuringUpdateJoinsNextFrameAfterStart) {
  struct Spawner : eng::Behaviour {
    void Update() override {
      if (!spawned) engine->CreateGameObject("spawned").AddComponent<Probe>("n");
      spawned = true;
    }
    eng::Engine* engine = nullptr;
    bool spawned = false;
  };
  auto& s = engine.CreateGameObject("spawner").AddComponent<Spawner>();
  // Update follows this pointer, so it has to be set before the first frame.
  s.engine = &engine;
  engine.Frame();
  // The new object wakes inside the Update that made it, but is not started or updated in that
  // same frame.
  EXPECT_EQ(Of("n"), (V{"Awake", "OnEnable"}));
  engine.Frame();
  EXPECT_EQ(Of("n"), (V{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, RefIsEmptyAfterDestroyAtEndOfFrame) {
  auto& go = engine.CreateGameObject("wreck");
  auto& p = go.AddComponent<Probe>("w");
  eng::Ref<eng::GameObject> ref(&go);
  eng::Ref<Probe> cref(&p);
  engine.Destroy(go);
  // The object stays usable for the rest of the frame, so code holding a reference sees no sudden
  // loss.
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  engine.Frame();
  // The references clear themselves; nobody has to reset them, and get returns null from then on.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_TRUE(engine.roots().empty());
}

TEST_F(Lifecycle, DestroyParentTakesChildrenAndDestroyComponentKeepsObject) {
  auto& parent = engine.CreateGameObject("parent");
  auto& child = engine.CreateGameObject("child", &parent.transform());
  child.AddComponent<Probe>("c");
  auto& keep = engine.CreateGameObject("keep");
  auto& kp = keep.AddComponent<Probe>("k");
  eng::Ref<eng::GameObject> childRef(&child);
  engine.Destroy(child);  // inside a subtree that is destroyed too
  engine.Destroy(parent);
  // Destroying a component leaves its object in the scene, which the last two checks confirm.
  engine.Destroy(kp);
  engine.Frame();
  EXPECT_FALSE(childRef);
  EXPECT_EQ(Of("c").back(), "OnDestroy");
  EXPECT_EQ(Of("k").back(), "OnDestroy");
  // Only the object named keep is left; the parent went and took its child along.
  ASSERT_EQ(engine.roots().size(), 1u);
  EXPECT_EQ(keep.GetComponent<Probe>(), nullptr);
}

TEST_F(Lifecycle, InstantiateCopiesTreeAndWakesIt) {
  eng::ComponentTypes::Register<Probe>("Probe");
  auto& tmpl = engine.CreateGameObject("Coin");
  tmpl.SetTag("Confetti");
  tmpl.AddComponent<Probe>("t");
  auto& child = engine.CreateGameObject("Sparkle", &tmpl.transform());
  child.transform().SetLocalPosition({0, 1, 0});
  // Drops the template's own Awake and OnEnable, so the entries checked below come from the copy.
  Journal().clear();
  // This rotation is the identity with w first, so the copy is moved but not turned.
  eng::GameObject* copy = engine.Instantiate(tmpl, eng::Vec3(5, 0, 0), eng::Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Coin(Clone)");
  EXPECT_EQ(copy->tag(), "Confetti");
  ASSERT_EQ(copy->transform().childCount(), 1);
  // The child keeps its local offset under the moved root: (5, 0, 0) + (0, 1, 0) = (5, 1, 0).
  EXPECT_EQ(copy->transform().GetChild(0)->position(), eng::Vec3(5, 1, 0));
  // The copied probe keeps the label t. No Start appears because no frame has run.
  EXPECT_EQ(Journal(), (V{"t.Awake", "t.OnEnable"}));
  EXPECT_NE(copy->GetComponent<Probe>(), tmpl.GetComponent<Probe>());
}

TEST_F(Lifecycle, RefsToACopyAndToItsTemplateLiveApart) {
  // A copy must not share the original's life token: either one going leaves the other's
  // references valid.
  eng::ComponentTypes::Register<Probe>("Probe");
  // Destroys the template in one pass and the copy in the other, since sharing could show up in
  // either direction.
  for (bool destroyTemplate : {true, false}) {
    auto& tmpl = engine.CreateGameObject("Coin");
    tmpl.AddComponent<Probe>("t");
    engine.CreateGameObject("Sparkle", &tmpl.transform()).AddComponent<Probe>("s");
    eng::GameObject* copy = engine.Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    eng::Ref<Probe> tmplRef(tmpl.GetComponent<Probe>());
    eng::Ref<Probe> copyRef(copy->GetComponent<Probe>());
    // The child is checked as well, because a copy of the root alone could be right while
    // components deeper in the tree still share their token.
    eng::Ref<Probe> copyChildRef(copy->transform().GetChild(0)->gameObject().GetComponent<Probe>());
    eng::Ref<eng::GameObject> copyObj(copy);
    ASSERT_TRUE(copyChildRef);
    engine.Destroy(destroyTemplate ? tmpl : *copy);
    engine.Frame();
    // Exactly one side survives each pass: the template's reference holds when the copy goes, and
    // the copy's three hold when the template goes.
    EXPECT_EQ(bool(tmplRef), !destroyTemplate);
    EXPECT_EQ(bool(copyRef), destroyTemplate);
    EXPECT_EQ(bool(copyChildRef), destroyTemplate);
    EXPECT_EQ(bool(copyObj), destroyTemplate);
    if (destroyTemplate) {
      // Reads through the surviving reference to show that it still leads to the copy and is not
      // merely non-empty.
      EXPECT_EQ(copyRef->gameObject().name(), "Coin(Clone)");
      engine.Destroy(*copy);
    } else {
      engine.Destroy(tmpl);
    }
    // Carries out the removal of the survivor, so the next pass starts without leftovers.
    engine.Frame();
  }
}

}  // namespace
