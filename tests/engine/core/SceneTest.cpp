/*
 * Checks scene loading, both deferred and immediate, and object lookup, against scenes built in
 * code instead of read from files. The engine asks CodeScenes to open a name, steps the returned
 * builder with a budget of units, and takes over the finished objects. Each built object carries a
 * Probe that writes its callbacks to the shared journal, so a test can tell which objects woke,
 * ran or were destroyed. The fixture starts each test with Scene2 loaded, which is why two roots
 * named Scene2_0 and Scene2_1 are the baseline.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/core/Log.h"

using probe::Journal;

namespace {

// A scene source made in code: scene "SceneN" has N objects, each one unit of work;
// "Broken" fails on its third object.
class CodeScenes : public eng::SceneSource {
 public:
  class Builder : public eng::SceneBuilder {
   public:
    Builder(std::string name, int count, int failAt)
        : name_(std::move(name)), count_(count), failAt_(failAt) {}
    // Builds at most maxUnits objects and keeps its place in built_ between calls. False means
    // failure, with error set; running out of budget or being finished both return true. For
    // "Broken" (5 objects, failAt 2) objects 0 and 1 are built, then the call fails with "object 2
    // is broken".
    bool Step(int maxUnits, std::string& error) override {
      for (int i = 0; i < maxUnits && built_ < count_; ++i, ++built_) {
        if (built_ == failAt_) {
          error = "object " + std::to_string(built_) + " is broken";
          return false;
        }
        auto go = std::make_unique<eng::GameObject>(name_ + "_" + std::to_string(built_));
        // The probe's id is the object's name, so probe::Of("Scene2_0") picks out the journal
        // entries of that object.
        go->AddComponent<probe::Probe>(go->name());
        objects_.push_back(std::move(go));
      }
      return true;
    }
    // A scene with no objects counts as complete, which also avoids dividing zero by zero.
    float fraction() const override { return count_ ? float(built_) / float(count_) : 1.0f; }
    bool finished() const override { return built_ == count_; }
    std::vector<std::unique_ptr<eng::GameObject>> TakeObjects() override {
      return std::move(objects_);
    }

   private:
    std::string name_;
    int count_, failAt_, built_ = 0;
    std::vector<std::unique_ptr<eng::GameObject>> objects_;
  };

  // Returns null with error set for an unknown name. The number after "Scene" is the object count,
  // and -1 as failAt never equals built_, so these scenes build without failing.
  std::unique_ptr<eng::SceneBuilder> Open(std::string_view name, std::string& error) override {
    if (name == "Broken") return std::make_unique<Builder>("Broken", 5, 2);
    if (name.rfind("Scene", 0) == 0) {
      const int n = std::stoi(std::string(name.substr(5)));
      return std::make_unique<Builder>(std::string(name), n, -1);
    }
    error = "no scene file named '" + std::string(name) + "'";
    return nullptr;
  }
};

struct Scenes : ::testing::Test {
  void SetUp() override {
    // The log and the journal are shared by the whole process, so they are emptied before the
    // load; entries from an earlier test would upset the counts and sequences.
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    Journal().clear();
    ASSERT_TRUE(engine.LoadSceneNow("Scene2"));
  }
  eng::Engine engine{{.scenes = std::make_unique<CodeScenes>(), .loadUnitsPerFrame = 10}};
};

TEST_F(Scenes, LoadReplacesAtEndOfFrameAndKeepsKeptObjects) {
  auto& keeper = engine.CreateGameObject("Music");
  engine.DontDestroyOnLoad(keeper);
  eng::Ref<eng::GameObject> old(engine.FindByPath("Scene2_0"));
  ASSERT_TRUE(old);
  eng::SceneManager::LoadScene("Scene3");
  EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene2") << "nothing changes mid-frame";
  engine.Frame();
  EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene3");
  EXPECT_FALSE(old);
  EXPECT_NE(engine.FindByPath("Music"), nullptr);
  EXPECT_NE(engine.FindByPath("Scene3_2"), nullptr);
  // Music, which was kept, plus the three objects of Scene3.
  EXPECT_EQ(engine.roots().size(), 4u);
  EXPECT_EQ(probe::Of("Scene2_0").back(), "OnDestroy");
  // No Start yet: the swap comes at the end of the frame, after the new objects' chance to run in
  // it.
  EXPECT_EQ(probe::Of("Scene3_0"), (std::vector<std::string>{"Awake", "OnEnable"}));
}

TEST_F(Scenes, UnknownOrBrokenSceneChangesNothing) {
  for (const char* bad : {"Nowhere", "Broken"}) {
    eng::Log::Clear();
    eng::SceneManager::LoadScene(bad);
    engine.Frame();
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene2") << bad;
    EXPECT_EQ(engine.roots().size(), 2u) << bad;
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 1) << bad;
    EXPECT_TRUE(eng::Log::Contains(bad)) << "the error names the scene";
  }
  // The log is cleared at the top of each pass, so it now holds the messages of the last one,
  // "Broken".
  EXPECT_TRUE(eng::Log::Contains("object 2 is broken"));
  EXPECT_TRUE(probe::Of("Broken_0").empty()) << "no half-built object ever woke up";
}

TEST_F(Scenes, AsyncProgressIsTheRealFractionThenDone) {
  auto op = eng::SceneManager::LoadSceneAsync("Scene40");
  std::vector<float> seen;
  while (!op->isDone) {
    engine.Frame();
    // Progress is 0.9 times the built fraction. The comparison below is exact, so the expected
    // values are written as the same float products.
    seen.push_back(op->progress);
  }
  // 10 objects a frame out of 40: a quarter per frame, 0.9 at most before activation.
  // The finished build shows 0.9 for one whole frame before it is activated.
  EXPECT_EQ(seen, (std::vector<float>{0.9f * 0.25f, 0.9f * 0.5f, 0.9f * 0.75f, 0.9f, 1.0f}));
  EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene40");
}

TEST_F(Scenes, AsyncHeldBeforeActivationStopsAtNinetyPercent) {
  auto op = eng::SceneManager::LoadSceneAsync("Scene5");
  op->allowSceneActivation = false;
  // Five objects fit in one frame's budget of 10, so the build is over early and the load then
  // waits for permission.
  engine.RunFrames(3);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  op->allowSceneActivation = true;
  engine.Frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene5");
}

TEST_F(Scenes, AsyncFailureIsReportedAndDone) {
  auto op = eng::SceneManager::LoadSceneAsync("Broken");
  engine.RunFrames(2);
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->failed);
  EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene2");
  auto missing = eng::SceneManager::LoadSceneAsync("Nowhere");
  // A name that cannot be opened fails inside the call itself; no frame is run before this check.
  EXPECT_TRUE(missing->failed);
}

// Loads a scene at once from a hook, the way a careless behaviour would.
class LoadsNow : public eng::Behaviour {
 public:
  enum class From { Update, OnDisable, OnDestroy } from = From::Update;
  std::vector<bool> results;
  void Update() override {
    if (from == From::Update) Load();
  }
  void OnDisable() override {
    if (from == From::OnDisable) Load();
  }
  void OnDestroy() override {
    if (from == From::OnDestroy) Load();
  }
  void Load() { results.push_back(eng::Engine::Current().LoadSceneNow("Scene3")); }
};

TEST_F(Scenes, LoadSceneNowInsideAFrameIsRefusedAndTheFrameGoesOn) {
  // Objects after the loader in the same pass must still run: a swap here would free them.
  using From = LoadsNow::From;
  for (From from : {From::Update, From::OnDisable, From::OnDestroy}) {
    ASSERT_TRUE(engine.LoadSceneNow("Scene2"));
    eng::Log::Clear();
    Journal().clear();
    auto& host = engine.CreateGameObject("Loader");
    auto& loader = host.AddComponent<LoadsNow>();
    loader.from = from;
    engine.Frame();  // Start, then the first Update
    // Destruction makes OnDisable and OnDestroy run, which is where these two variants try to
    // load.
    if (from != From::Update) engine.Destroy(host);
    std::vector<bool> seen;
    // A destroyed host takes the loader with it, so results may be read only while this reference
    // still holds.
    eng::Ref<LoadsNow> alive(&loader);
    engine.Frame();
    if (alive) seen = loader.results;
    EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene2") << int(from);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "use LoadScene")) << int(from);
    if (from == From::Update) {
      EXPECT_EQ(seen, (std::vector<bool>{false, false})) << "refused in both frames";
      EXPECT_EQ(probe::Of("Scene2_1").back(), "LateUpdate") << "later objects kept running";
    }
  }
  // Between frames it still loads at once.
  EXPECT_TRUE(engine.LoadSceneNow("Scene3"));
  EXPECT_EQ(eng::SceneManager::activeSceneName(), "Scene3");
}

TEST_F(Scenes, FindsByTagTypeAndPath) {
  auto& a = engine.CreateGameObject("Track");
  auto& fin = engine.CreateGameObject("End", &a.transform());
  fin.SetTag("Finish");
  auto& hidden = engine.CreateGameObject("Hidden", &a.transform());
  hidden.SetTag("Finish");
  hidden.SetActive(false);
  // "Hidden" has the same tag but is inactive, so the tag search leaves it out.
  EXPECT_EQ(engine.FindGameObjectsWithTag("Finish"), std::vector<eng::GameObject*>{&fin});
  EXPECT_TRUE(engine.FindGameObjectsWithTag("finish").empty()) << "tags are case-sensitive";
  EXPECT_EQ(engine.FindByPath("Track/Hidden"), &hidden) << "paths find inactive objects";
  EXPECT_EQ(engine.FindObjectsOfType<probe::Probe>().size(), 2u);
  EXPECT_EQ(engine.FindObjectOfType<probe::Probe>()->id, "Scene2_0");
}

}  // namespace
