// Prefab instances with overrides, prefab templates, and reference remapping on Instantiate.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/engine/data/TestTypes.h"

namespace datatest {
namespace {

// The engine is built in SetUp after SetUpData, so the types, layer names and content root are in
// place before it exists.
class PrefabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpData();
    EngineOptions o;
    o.scenes = std::make_unique<FileSceneSource>();
    engine = std::make_unique<Engine>(std::move(o));
  }
  // Finds an object by path and returns a reference, so checks can be chained. A missing path
  // records a failure that doesn't stop the test, and yields a shared placeholder object instead
  // of dereferencing null.
  GameObject& At(const char* path) {
    GameObject* g = engine->FindByPath(path);
    EXPECT_TRUE(g) << path;
    static GameObject none("none");
    return g ? *g : none;
  }
  std::unique_ptr<Engine> engine;
};

TEST_F(PrefabTest, InstancesTakeOverridesAndKeepTheirOwnInternalReferences) {
  ASSERT_TRUE(engine->LoadSceneNow("Levels")) << Log::Lines().back().text;
  for (const char* name : {"Canvas/Level1", "Canvas/Level2", "Canvas/Level3"}) {
    GameObject& level = At(name);
    auto* p = level.GetComponent<Probe>();
    ASSERT_TRUE(p) << name;
    GameObject* label =
        level.transform().Find("Label") ? &level.transform().Find("Label")->gameObject() : nullptr;
    ASSERT_TRUE(label) << name;
    // Each instance's references point into that instance, not another one.
    EXPECT_EQ(p->target.get(), label) << name;
    EXPECT_EQ(p->counter.get(), label->GetComponent<Counter>()) << name;
    EXPECT_EQ(p->awakes, 1);
  }
  EXPECT_EQ(At("Canvas/Level1/Lock").GetComponent<Probe>()->target.get(), &At("Canvas/Level1"));
  EXPECT_EQ(At("Canvas/Level2/Lock").GetComponent<Probe>()->target.get(), &At("Canvas/Level2"));
  // An override's null replaces the prefab's reference.
  EXPECT_FALSE(At("Canvas/Level3/Lock").GetComponent<Probe>()->target);
  // Untouched instance keeps the prefab's values.
  EXPECT_EQ(At("Canvas/Level1").GetComponent<Probe>()->text, "level");
  EXPECT_EQ(At("Canvas/Level1/Label").GetComponent<Counter>()->value, 1);
  EXPECT_TRUE(At("Canvas/Level1/Lock").activeSelf());
  // Overrides of the root, a child's component and a child's active flag.
  EXPECT_EQ(At("Canvas/Level2").GetComponent<Probe>()->text, "two");
  EXPECT_EQ(At("Canvas/Level2").GetComponent<Probe>()->count, 2);
  EXPECT_EQ(At("Canvas/Level2").transform().localPosition(), Vec3(10, 0, 0));
  EXPECT_EQ(At("Canvas/Level2/Label").GetComponent<Counter>()->value, 5);
  EXPECT_FALSE(At("Canvas/Level2/Lock").activeSelf());
  // Added components and children; an overridden binding list replaces the prefab's.
  EXPECT_EQ(At("Canvas/Level3").GetComponent<Counter>()->value, 9);
  EXPECT_EQ(At("Canvas/Level3").transform().childCount(), 3);
  EXPECT_EQ(At("Canvas/Level3").transform().GetChild(2)->gameObject().name(), "Extra");
  auto& onClick = At("Canvas/Level3").GetComponent<Probe>()->onClick;
  ASSERT_EQ(onClick.size(), 1u);
  EXPECT_EQ(onClick[0].target.get(), &At("Menu"));
  InvokeAll(onClick);
  EXPECT_EQ(At("Menu").GetComponent<Probe>()->pokes, 1);
  // The prefab's own binding, per instance.
  InvokeAll(At("Canvas/Level2").GetComponent<Probe>()->onClick);
  EXPECT_EQ(At("Canvas/Level2/Label").GetComponent<Counter>()->value, 6);
  EXPECT_EQ(At("Canvas/Level1/Label").GetComponent<Counter>()->value, 1);
  // Nested prefabs: the inner instance's override, then the outer one's.
  EXPECT_EQ(At("Canvas/Row/First/Label").GetComponent<Counter>()->value, 10);
  EXPECT_EQ(At("Canvas/Row/Second/Label").GetComponent<Counter>()->value, 20);
  // The scene reaches into instances by id and path.
  auto* menu = At("Menu").GetComponent<Probe>();
  EXPECT_EQ(menu->target.get(), &At("Canvas/Level2/Label"));
  EXPECT_EQ(menu->counter.get(), At("Canvas/Level1/Label").GetComponent<Counter>());
}

TEST_F(PrefabTest, TemplateIsCachedDetachedAndInstantiatesWithRemappedReferences) {
  std::string error;
  const GameObject* tpl = Prefabs::Get("LevelButton", &error);
  ASSERT_TRUE(tpl) << error;
  EXPECT_EQ(tpl, Prefabs::Get("LevelButton"));
  EXPECT_EQ(tpl->engine(), nullptr);
  EXPECT_EQ(tpl->GetComponent<Probe>()->awakes, 0);

  GameObject& outside = engine->CreateGameObject("Outside");
  GameObject* a = engine->Instantiate(*tpl);
  GameObject* b = engine->Instantiate(*tpl);
  ASSERT_TRUE(a && b);
  for (GameObject* copy : {a, b}) {
    auto* p = copy->GetComponent<Probe>();
    GameObject* label = &copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(p->target.get(), label);
    EXPECT_EQ(p->counter.get(), label->GetComponent<Counter>());
    ASSERT_EQ(p->onClick.size(), 1u);
    EXPECT_EQ(p->onClick[0].target.get(), label);
    EXPECT_EQ(copy->transform().GetChild(1)->gameObject().GetComponent<Probe>()->target.get(),
              copy);
    EXPECT_EQ(p->awakes, 1);
  }
  // A live object's references to things outside the copied subtree stay as they were.
  GameObject& src = engine->CreateGameObject("Source");
  auto& sp = src.AddComponent<Probe>();
  auto& sc = src.AddComponent<Counter>();
  sp.target = &outside;
  sp.counter = &sc;
  sp.onClick.push_back({&outside, "GameObject", "SetActive", false});
  sp.onClick.push_back({&src, "Probe", "Poke", {}});
  sp.stages.resize(2);
  sp.stages[1].props = {&outside, &src};
  GameObject* copy = engine->Instantiate(src);
  auto* cp = copy->GetComponent<Probe>();
  EXPECT_EQ(cp->target.get(), &outside);
  EXPECT_EQ(cp->counter.get(), copy->GetComponent<Counter>());
  EXPECT_EQ(cp->onClick[0].target.get(), &outside);
  EXPECT_EQ(cp->onClick[1].target.get(), copy);
  EXPECT_EQ(cp->stages[1].props[0].get(), &outside);  // inside nested records and lists too
  EXPECT_EQ(cp->stages[1].props[1].get(), copy);
}

TEST_F(PrefabTest, PrefabInAFolderAndOverridesOfTheNthComponent) {
  // Overrides are keyed by path within the prefab, then by component type; the empty path is the
  // prefab's root. Twin has two Counters, 1 and 2. A bare "Counter" means the first, the same as
  // "Counter[0]", and "Counter[1]" the second, so First becomes 10, 2 and Second 1, 20.
  auto builder = SceneFromText(R"({"objects": [
      {"prefab": "track/Twin", "name": "Plain"},
      {"prefab": "track/Twin", "name": "First", "overrides": {"": {"Counter": {"value": 10}}}},
      {"prefab": "track/Twin", "name": "Second", "overrides": {"": {"Counter[1]": {"value": 20}}}},
      {"prefab": "track/Twin", "name": "Both",
       "overrides": {"": {"Counter[0]": {"value": 30}, "Counter[1]": {"value": 40}}}}]})",
                               "twins");
  std::string error;
  while (!builder->finished()) ASSERT_TRUE(builder->Step(100, error)) << error;
  auto objects = builder->TakeObjects();
  // Collects the Counter values of the objects with that name, in component order, so a missing or
  // swapped override shows at its position.
  auto values = [&](const char* name) {
    std::vector<int> out;
    for (auto& o : objects)
      if (o->name() == name)
        for (Counter* c : o->GetComponents<Counter>()) out.push_back(c->value);
    return out;
  };
  EXPECT_EQ(values("Plain"), (std::vector<int>{1, 2}));
  EXPECT_EQ(values("First"), (std::vector<int>{10, 2}));
  EXPECT_EQ(values("Second"), (std::vector<int>{1, 20}));
  EXPECT_EQ(values("Both"), (std::vector<int>{30, 40}));
  EXPECT_TRUE(Prefabs::Get("track/Twin", &error)) << error;
}

TEST(ContentNames, FoldersAreAllowedAndNothingLeavesTheContentFolder) {
  for (const char* good : {"Small", "track/Ramp", "a/b/c", "Level 01", "x.y"})
    EXPECT_TRUE(IsValidContentName(good)) << good;
  for (const char* bad :
       {"", "/etc/passwd", "a//b", "a/", "../x", "a/../b", "a/./b", ".", "a\\b", "c:x"})
    EXPECT_FALSE(IsValidContentName(bad)) << bad;
}

TEST_F(PrefabTest, BrokenPrefabReportsItsFile) {
  std::string error;
  // Loop includes itself, so loading must notice the cycle rather than recurse without end. Get
  // returns null, and the message names both the file and the cause.
  EXPECT_EQ(Prefabs::Get("Loop", &error), nullptr);
  EXPECT_NE(error.find("Loop.prefab.json"), std::string::npos) << error;
  EXPECT_NE(error.find("contains itself"), std::string::npos) << error;
  EXPECT_EQ(Prefabs::Get("../scenes/Small", &error), nullptr);
  EXPECT_NE(error.find("bad prefab name"), std::string::npos) << error;
}

TEST_F(PrefabTest, PrefabNamesMayNameASubfolder) {
  EXPECT_TRUE(IsValidPrefabName("vehicles/Stock"));
  EXPECT_TRUE(IsValidPrefabName("Car"));
  // Each entry breaks a rule: empty name, leading or trailing slash, empty segment, .. as a
  // segment, backslash, and a colon even in a later segment.
  for (const char* bad : {"", "/Car", "vehicles/", "a//b", "a/../b", "..", "a\\b", "a/b:c"})
    EXPECT_FALSE(IsValidPrefabName(bad)) << bad;
}

}  // namespace
}  // namespace datatest
