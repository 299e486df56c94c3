// Loading good scene files: every kind of field, references, immediate and async loads.

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "tests/engine/data/TestTypes.h"

namespace datatest {
namespace {

// Builds an engine that reads its scenes from files. unitsPerFrame is the work an async load may
// do in one frame, so a small value spreads a load over several frames. The options own the scene
// source through a unique_ptr, hence the move.
std::unique_ptr<Engine> MakeEngine(int unitsPerFrame = 64) {
  EngineOptions o;
  o.scenes = std::make_unique<FileSceneSource>();
  o.loadUnitsPerFrame = unitsPerFrame;
  return std::make_unique<Engine>(std::move(o));
}

// Holds no engine, since the tests choose their own load budget or need none.
class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpData(); }
};

TEST_F(LoadTest, EveryKindOfFieldLoads) {
  auto engine = MakeEngine();
  // The log's last line is read only if the load fails, as gtest evaluates the streamed message on
  // failure alone.
  ASSERT_TRUE(engine->LoadSceneNow("Fields")) << Log::Lines().back().text;
  EXPECT_EQ(engine->activeSceneName(), "Fields");
  ASSERT_EQ(engine->roots().size(), 2u);
  GameObject* menu = engine->FindByPath("Menu");
  GameObject* panel = engine->FindByPath("Menu/Panel");
  GameObject* button = engine->FindByPath("Menu/Panel/Button");
  ASSERT_TRUE(menu && panel && button);

  EXPECT_EQ(menu->tag(), "Finish");
  EXPECT_EQ(menu->layer(), 5);
  EXPECT_FALSE(button->activeSelf());
  EXPECT_EQ(menu->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(menu->transform().localScale(), Vec3(2, 2, 2));
  // A yaw of 90 turns forward (+Z) to +X.
  Vec3 fwd = menu->transform().forward();
  EXPECT_NEAR(fwd.x, 1, 1e-5);
  EXPECT_NEAR(fwd.z, 0, 1e-5);

  auto* p = menu->GetComponent<Probe>();
  ASSERT_TRUE(p);
  EXPECT_FALSE(p->enabled());
  EXPECT_EQ(p->awakes, 1);  // Awake runs for a disabled behaviour too
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -7);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_FLOAT_EQ(p->volume, 1.0f);  // the ends of a range are inside it
  // 0 is the low end of 0..3 and differs from the default of 1, so it must have come from the
  // file.
  EXPECT_EQ(p->slot, 0);
  EXPECT_DOUBLE_EQ(p->big, 1e100);
  EXPECT_EQ(p->text, "hello");
  EXPECT_EQ(p->size, Vec2(1, 2));
  EXPECT_EQ(p->offset, Vec3(1, 2, 3));
  EXPECT_EQ(p->edges, Vec4(1, 2, 3, 4));
  Vec3 pitched = p->turn * Vec3(0, 0, 1);  // a pitch of 90 tips the nose down
  EXPECT_NEAR(pitched.y, -1, 1e-5);
  EXPECT_NEAR(p->tint.r, 1, 1e-6);
  EXPECT_NEAR(p->tint.g, 128 / 255.0, 1e-6);
  EXPECT_NEAR(p->tint.b, 0, 1e-6);
  EXPECT_NEAR(p->tint.a, 64 / 255.0, 1e-6);
  EXPECT_EQ(p->mode, Mode::desert);
  EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(p->stages.size(), 2u);
  EXPECT_FLOAT_EQ(p->stages[0].time, 0.5f);
  EXPECT_EQ(p->stages[0].mode, Mode::mountain);
  EXPECT_FLOAT_EQ(p->stages[1].time, 1);  // absent fields keep their defaults
  EXPECT_EQ(p->stages[1].label, "b");
  ASSERT_EQ(p->stages[1].props.size(), 2u);
  EXPECT_EQ(p->stages[1].props[0].get(), panel);
  EXPECT_EQ(p->stages[1].props[1].get(), button);
  EXPECT_EQ(p->target.get(), panel);
  // A declared Ref<Counter> takes the first Counter; "component" picks the BigCounter.
  ASSERT_TRUE(p->counter);
  EXPECT_EQ(p->counter->value, 5);
  EXPECT_EQ(p->anything.get(), panel->GetComponent<BigCounter>());
  EXPECT_EQ(p->sprite.get(), &Star());
  EXPECT_EQ(p->sprite.name(), "Star");
  ASSERT_TRUE(p->prefab);
  EXPECT_EQ(p->prefab->name(), "LevelButton");
  // Bits follow the layer names set in SetUpData: Ground has index 8 and Player 9, giving 256 +
  // 512 = 768.
  EXPECT_EQ(p->mask, (1u << 8) | (1u << 9));
  EXPECT_EQ(p->layerIndex, 4);

  auto* bp = button->GetComponent<Probe>();
  EXPECT_NEAR(bp->tint.b, 1, 1e-6);
  EXPECT_NEAR(bp->tint.a, 1, 1e-6);

  // The loaded bindings call into the live scene.
  ASSERT_EQ(p->onClick.size(), 2u);
  // One binding turns the panel off and the other sets the button's count, so both targets must
  // have resolved to objects of this scene.
  InvokeAll(p->onClick);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(bp->count, 42);
}

TEST_F(LoadTest, AsyncLoadReportsTheRealFractionAndSwapsOnlyWhenDone) {
  auto engine = MakeEngine(5);
  ASSERT_TRUE(engine->LoadSceneNow("Small"));
  auto op = engine->LoadSceneAsync("Twenty");  // 1 parse + 20 objects + 1 resolve = 22 units
  std::vector<float> seen;
  while (!op->isDone && seen.size() < 100) {
    EXPECT_EQ(engine->activeSceneName(), "Small");
    EXPECT_TRUE(engine->FindByPath("Old"));
    engine->Frame();
    seen.push_back(op->progress);
  }
  ASSERT_TRUE(op->isDone);
  EXPECT_FALSE(op->failed);
  // Five units a frame: 5/22, 10/22, 15/22, 20/22 of 0.9, a frame at 0.9, then done.
  ASSERT_EQ(seen.size(), 6u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(seen[std::size_t(i)], 0.9f * float(5 * (i + 1)) / 22.0f, 1e-5);
  EXPECT_FLOAT_EQ(seen[4], 0.9f);
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(engine->activeSceneName(), "Twenty");
  EXPECT_FALSE(engine->FindByPath("Old"));
  ASSERT_TRUE(engine->FindByPath("Root/Item18"));
  EXPECT_EQ(engine->FindByPath("Root/Item18")->GetComponent<Counter>()->value, 18);
}

TEST_F(LoadTest, AsyncProgressHoldsAtNinetyUntilActivationIsAllowed) {
  auto engine = MakeEngine();
  auto op = engine->LoadSceneAsync("Small");
  // Set before the first frame, because the load could otherwise finish and activate within the
  // frames that follow.
  op->allowSceneActivation = false;
  engine->RunFrames(3);
  EXPECT_FALSE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(engine->FindByPath("Old"));
  op->allowSceneActivation = true;
  engine->Frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(engine->FindByPath("Old"));
}

TEST_F(LoadTest, FlagSetsLoadByNameOrByNumber) {
  const std::pair<const char*, std::uint32_t> rows[] = {
      {R"(["Red", "Blue"])", 9},
      {R"([])", 0},
      {R"(["All"])", 11},
      {"10", 10},
      {"255", 11},  // bits no name covers are dropped
  };
  for (auto& [written, bits] : rows) {
    auto builder =
        SceneFromText(std::string(R"({"objects": [{"components": [{"type": "Probe", "lights": )") +
                          written + "}]}]}",
                      "flags");
    std::string error;
    while (!builder->finished()) ASSERT_TRUE(builder->Step(100, error)) << written << ": " << error;
    EXPECT_EQ(builder->TakeObjects()[0]->GetComponent<Probe>()->lights, bits) << written;
  }
}

TEST_F(LoadTest, UnknownAndUnsafeSceneNamesChangeNothing) {
  auto engine = MakeEngine();
  ASSERT_TRUE(engine->LoadSceneNow("Small"));
  for (const char* name : {"Nope", "../scenes/Small", "", "a//b", "/tmp/x"}) {
    Log::Clear();
    EXPECT_FALSE(engine->LoadSceneNow(name)) << name;
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "cannot be loaded")) << name;
    // A refused async load still returns an operation, already done and failed before any frame
    // runs, so it can be polled like any other.
    auto op = engine->LoadSceneAsync(name);
    EXPECT_TRUE(op->isDone && op->failed) << name;
    if (std::string(name) == "Nope") {
      EXPECT_TRUE(Log::Contains("unknown scene \"Nope\""));
    }
  }
  EXPECT_EQ(engine->activeSceneName(), "Small");
  EXPECT_TRUE(engine->FindByPath("Old/Child"));
}

TEST_F(LoadTest, SceneFromTextBuildsDetachedObjectsParentsFirst) {
  auto b =
      SceneFromText(R"({"objects":[{"name":"A","children":[{"name":"B"},{"name":"C"}]}]})", "mem");
  std::string error;
  while (!b->finished()) ASSERT_TRUE(b->Step(1, error)) << error;
  auto objs = b->TakeObjects();
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(objs[0]->name(), "A");
  EXPECT_EQ(objs[0]->engine(), nullptr);
  EXPECT_EQ(objs[1]->transform().parent(), &objs[0]->transform());
  EXPECT_EQ(objs[0]->transform().childCount(), 2);
}

struct Stray : Behaviour {
  void Reflect(Visitor&) {}
};

// Programmer errors stop the program with what to change, in release builds too.
TEST(ProgrammerErrors, NameTheFix) {
  SetUpData();
  EXPECT_DEATH(Register<Stray>("Counter"),
               "two component types registered as \"Counter\": give one of them another name");
  enum class Unregistered { a };
  EXPECT_DEATH(EnumName(Unregistered::a),
               "the enum is not registered: call its module's Register...Types");
  EXPECT_DEATH(EnumName(static_cast<Mode>(7)),
               "an enum value has no name: add it to the enum's RegisterEnum list");
  EXPECT_EQ(EnumName(Mode::desert), "desert");
}

}  // namespace
}  // namespace datatest
