// Bindings built in code: operations with each kind of argument, the built-in SetActive,
// and the warnings for what cannot be called.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/engine/data/TestTypes.h"

namespace datatest {
namespace {

// Each test gets a new fixture, and SetUp runs before its body, so the log starts empty and a
// warning count of 0 speaks for that test alone.
class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpData(); }
  Engine engine;
};

TEST_F(BindingTest, CallsRegisteredOperationsWithTheirArgument) {
  GameObject& go = engine.CreateGameObject("Target");
  auto& p = go.AddComponent<Probe>();
  auto& big = go.AddComponent<BigCounter>();
  // Entries are called in list order, which the results depend on: the last SetSpeed leaves 0.25,
  // and the two Say calls append to make "hi!".
  BindingList list = {
      {&go, "Probe", "Poke", {}},
      {&go, "Probe", "SetCount", 7},
      {&go, "Probe", "SetSpeed", 3},  // an int widens to float
      {&go, "Probe", "SetSpeed", 0.25f},
      {&go, "Probe", "Toggle", true},
      {&go, "Probe", "Say", std::string("hi")},
      {&go, "Probe", "Say", std::string("!")},
      {&go, "Counter", "Add", 4},  // BigCounter is a Counter
  };
  InvokeAll(list);
  EXPECT_EQ(p.pokes, 1);
  EXPECT_EQ(p.count, 7);
  EXPECT_FLOAT_EQ(p.lastFloat, 0.25f);
  EXPECT_TRUE(p.lastBool);
  EXPECT_EQ(p.lastText, "hi!");
  EXPECT_EQ(big.value, 4);
  // Covers the widened int as well: 0.25 has already replaced the 3 in lastFloat, so only the
  // missing warning shows that entry was accepted.
  EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
  // An operation given no argument gets the default value.
  Binding{&go, "Probe", "SetCount", {}}.Invoke();
  // count was 7, so 0 proves the call was made with a default int rather than skipped.
  EXPECT_EQ(p.count, 0);
}

TEST_F(BindingTest, SetActiveIsBuiltIn) {
  GameObject& panel = engine.CreateGameObject("Panel");
  Binding off{&panel, "GameObject", "SetActive", false};
  off.Invoke();
  EXPECT_FALSE(panel.activeSelf());
  Binding{&panel, "GameObject", "SetActive", true}.Invoke();
  EXPECT_TRUE(panel.activeInHierarchy());
}

TEST_F(BindingTest, WhatCannotBeCalledWarnsAndDoesNothing) {
  GameObject& go = engine.CreateGameObject("Target");
  auto& p = go.AddComponent<Probe>();
  GameObject& gone = engine.CreateGameObject("Gone");
  // Made while the target still exists; after Destroy and one frame the same binding must report
  // it missing.
  Binding toGone{&gone, "GameObject", "SetActive", false};
  engine.Destroy(gone);
  engine.Frame();
  struct Row {
    Binding b;
    const char* why;
  } rows[] = {
      {toGone, "target is missing"},
      {{nullptr, "Probe", "Poke", {}}, "target is missing"},
      {{&go, "Nope", "Poke", {}}, "unknown component type"},
      {{&go, "Probe", "Explode", {}}, "no bindable operation \"Explode\""},
      {{&go, "Probe", "Poke", 1}, "takes no argument"},
      {{&go, "Probe", "SetCount", std::string("x")}, "takes an int"},
      {{&go, "Counter", "Add", 1}, "has no Counter"},
      {{&go, "GameObject", "SetActive", {}}, "takes a bool"},
      {{&go, "GameObject", "Destroy", {}}, "no bindable operation"},
  };
  for (auto& r : rows) {
    // Without this, a warning from an earlier row could satisfy the search, as two rows share the
    // text "target is missing".
    Log::Clear();
    r.b.Invoke();
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, r.why)) << r.why;
  }
  EXPECT_EQ(p.pokes, 0);
  EXPECT_EQ(p.count, 0);
  EXPECT_TRUE(go.activeSelf());
}

TEST_F(BindingTest, AHandlerMayClearItsOwnList) {
  GameObject& go = engine.CreateGameObject("Target");
  auto& p = go.AddComponent<Probe>();
  p.onClick = {
      {&go, "Probe", "Poke", {}}, {&go, "Probe", "ClearClicks", {}}, {&go, "Probe", "Poke", {}}};
  InvokeAll(p.onClick);
  EXPECT_EQ(p.pokes, 2);
  EXPECT_TRUE(p.onClick.empty());
}

}  // namespace
}  // namespace datatest
