#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/SceneFiles.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"

namespace eng {
namespace {

// Scenes from text, by name.
class TextScenes : public SceneSource {
 public:
  // Looked up at the time of Open, so tests can add scenes after the engine has been built.
  std::unordered_map<std::string, std::string> files;
  // An unknown name gives null and fills `error`; otherwise the text is parsed again on each call,
  // so one entry can be loaded more than once.
  std::unique_ptr<SceneBuilder> Open(std::string_view name, std::string& error) override {
    auto it = files.find(std::string(name));
    if (it == files.end()) {
      error = "no scene " + std::string(name);
      return nullptr;
    }
    return data::SceneFromText(it->second, std::string(name) + ".scene.json");
  }
};

class RenderScene : public ::testing::Test {
 protected:
  // The log is shared by the whole process, so it is cleared here to keep messages from an earlier
  // test out of the Contains checks. The render types are registered before the engine exists and
  // before a scene can name them.
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    RegisterRenderTypes();
    EngineOptions o;
    auto scenes = std::make_unique<TextScenes>();
    // The plain pointer is taken before the move gives ownership to the engine options; afterwards
    // `scenes` is null and this is the test's only way to the map.
    source = scenes.get();
    o.scenes = std::move(scenes);
    engine = std::make_unique<Engine>(std::move(o));
  }
  void Step(float seconds) { engine->RunFor(seconds); }
  // Not owned: it points at the source handed to the engine and is of use only while `engine`
  // lives.
  TextScenes* source = nullptr;
  std::unique_ptr<Engine> engine;
};

TEST_F(RenderScene, ParticlesSimulateHeadlessAndFreezeAtTimeScaleZero) {
  auto& go = engine->CreateGameObject("Blast");
  go.transform().SetPosition({5, 1, 0});
  auto& ps = go.AddComponent<ParticleSystem>();
  // The preset is chosen before Play, which has to read it: the 60 particles expected below are
  // those of the blast burst.
  ps.settings.preset = "blast";
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particleCount(), 60);
  Step(0.2f);
  const int mid = ps.particleCount();
  // Some particles must still be alive here, because the freeze check below reads particle 0.
  EXPECT_GT(mid, 0);
  Time::SetTimeScale(0);
  const glm::vec3 before = ps.simulation().particles()[0].position;
  Step(0.5f);
  EXPECT_EQ(ps.simulation().particles()[0].position, before);
  // The scale is a static setting and not part of this engine, so it must go back to 1: the step
  // below needs time to pass, and so do later tests.
  Time::SetTimeScale(1);
  Step(2.0f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(RenderScene, EmitterFollowsItsObjectAndUnknownPresetWarns) {
  auto& go = engine->CreateGameObject("Dust");
  auto& ps = go.AddComponent<ParticleSystem>();
  ps.settings.preset = "dust";
  ps.Play();
  // Moved after Play, so particles born at the old place may exist as well; the loop asks only
  // that some are born near x = 100.
  go.transform().SetPosition({100, 0, 0});
  Step(0.2f);
  bool nearNewPlace = false;
  for (const Particle& p : ps.simulation().particles()) nearNewPlace |= p.position.x > 90;
  EXPECT_TRUE(nearNewPlace);
  auto& other = engine->CreateGameObject("Odd").AddComponent<ParticleSystem>();
  other.settings.preset = "sparkles";
  other.Play();
  EXPECT_TRUE(Log::Contains(LogLevel::Warning, "sparkles"));
}

TEST_F(RenderScene, CopiedParticleSystemKeepsItsSettingsAndNoParticles) {
  auto& go = engine->CreateGameObject("Sparks");
  auto& ps = go.AddComponent<ParticleSystem>();
  ParticleSystemSettings& s = ps.settings;
  s.preset = "custom";
  s.looping = false;
  s.rateOverTime = 40.0f;
  s.startSize = 0.3f;
  s.startColor = {0.9f, 0.5f, 0.1f, 1.0f};
  s.useUnscaledTime = true;
  // Emit works without Play and gives the original live particles, so the copy has something it
  // could wrongly take over.
  ps.Emit(25);
  ASSERT_EQ(ps.particleCount(), 25);

  GameObject* copy = engine->Instantiate(go);
  auto* cps = copy->GetComponent<ParticleSystem>();
  ASSERT_NE(cps, nullptr);
  const ParticleSystemSettings& c = cps->settings;
  EXPECT_EQ(c.preset, "custom");
  // Never set on the original, so this checks that the default is carried over unchanged.
  EXPECT_FALSE(c.playOnAwake);
  EXPECT_FALSE(c.looping);
  EXPECT_EQ(c.rateOverTime, 40.0f);
  EXPECT_EQ(c.startSize, 0.3f);
  EXPECT_EQ(c.startColor.g, 0.5f);
  EXPECT_EQ(c.startColor.b, 0.1f);
  EXPECT_TRUE(c.useUnscaledTime);
  EXPECT_EQ(cps->particleCount(), 0) << "the particles stay with the original";
  EXPECT_FALSE(cps->isPlaying());
  // Configured afresh from the copied settings, not from the original's simulation.
  cps->Emit(3);
  ASSERT_EQ(cps->particleCount(), 3);
  // The fixed startSize ends up as the lower size bound of the simulation, which shows that the
  // copy's own settings reached its own simulation.
  EXPECT_FLOAT_EQ(cps->simulation().settings().sizeMin, 0.3f);
  // Still 25: the three particles emitted by the copy went to a separate simulation.
  EXPECT_EQ(ps.particleCount(), 25);

  auto& awake = engine->CreateGameObject("Confetti").AddComponent<ParticleSystem>();
  awake.settings.preset = "confetti";
  awake.settings.playOnAwake = true;
  // No frame is run between the copy and the check, so the copy has to start playing within
  // Instantiate itself.
  EXPECT_TRUE(engine->Instantiate(awake.gameObject())->GetComponent<ParticleSystem>()->isPlaying());
}

TEST_F(RenderScene, MainCameraIsTheEnabledOneOfHighestDepth) {
  auto& a = engine->CreateGameObject("A").AddComponent<Camera>();
  auto& b = engine->CreateGameObject("B").AddComponent<Camera>();
  a.depth = 0;
  b.depth = 2;
  EXPECT_EQ(Camera::main(), &b);
  // Disabling the deeper camera must hand the role to the other at once, with no frame in between.
  b.SetEnabled(false);
  EXPECT_EQ(Camera::main(), &a);
  // The view looks along the camera's forward: a point ahead has positive view z.
  a.transform().SetPosition({0, 0, -10});
  const glm::vec4 ahead = a.ViewMatrix() * glm::vec4(0, 0, 0, 1);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  const glm::vec4 clip = a.ProjectionMatrix(16.0f / 9.0f) * ahead;
  EXPECT_GT(clip.w, 0.0f);
  // The point lies on the camera's axis, so after the divide by w it falls in the middle of the
  // screen.
  EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f);
}

TEST_F(RenderScene, OwnMaterialCopiesRepaintOneRendererOnly) {
  Material* shared = RenderAssets::Instance().AddMaterial("Test_Body");
  shared->color = Color{1, 0, 0, 1};
  auto& a = engine->CreateGameObject("CarA").AddComponent<MeshRenderer>();
  auto& b = engine->CreateGameObject("CarB").AddComponent<MeshRenderer>();
  a.sharedMaterials = {data::AssetRef<Material>(shared, "Test_Body")};
  b.sharedMaterials = a.sharedMaterials;
  auto mats = a.materials();
  ASSERT_EQ(mats.size(), 1u);
  EXPECT_NE(mats[0]->name.find("Test_Body"), std::string::npos);
  Texture stripes("stripes", MakeStripes({1, 1, 1, 1}, {0, 0, 0, 1}, 4, false, 8));
  EXPECT_TRUE(mats[0]->SetTexture("_MainTex", &stripes));
  EXPECT_FALSE(mats[0]->SetTexture("_BumpMap", &stripes));
  mats[0]->color = Color{0, 0, 1, 1};
  EXPECT_EQ(a.MaterialAt(0)->mainTexture, &stripes);
  EXPECT_EQ(b.MaterialAt(0)->mainTexture, nullptr);
  EXPECT_EQ(b.MaterialAt(0)->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(shared->color, (Color{1, 0, 0, 1}));

  // A copy keeps what is configured but not the original's own materials.
  a.mesh = "wedge";
  a.castShadows = false;
  GameObject* copy = engine->Instantiate(a.gameObject());
  auto* c = copy->GetComponent<MeshRenderer>();
  EXPECT_EQ(c->mesh, "wedge");
  EXPECT_FALSE(c->castShadows);
  EXPECT_EQ(c->MaterialAt(0), shared);
  c->materials()[0]->color = Color{0, 1, 0, 1};
  EXPECT_EQ(a.MaterialAt(0)->color, (Color{0, 0, 1, 1}));
}

// A material made in code is made once: the second ask finds the first, as it was.
TEST_F(RenderScene, AMaterialMadeInCodeIsMadeOnceAndThenShared) {
  auto& assets = RenderAssets::Instance();
  Material* made = assets.FindOrAddMaterial("Test_Once", Color{0, 1, 0, 1}, "no_such_texture");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(made->mainTexture, nullptr) << "an unknown texture leaves it plain";
  EXPECT_EQ(assets.FindMaterial("Test_Once"), made);
  EXPECT_EQ(assets.FindOrAddMaterial("Test_Once", Color{1, 0, 0, 1}), made);
  EXPECT_EQ(made->color, (Color{0, 1, 0, 1})) << "the first colour stays";
}

TEST_F(RenderScene, SceneFilesLoadRenderComponentsAndRejectBadOnes) {
  source->files["Look"] = R"({"objects": [
    {"name": "Settings", "components": [{"type": "RenderSettings", "skyTop": [0.1, 0.2, 0.3, 1], "fogEnd": 90}]},
    {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 40}]},
    {"name": "Sun", "components": [{"type": "Light", "intensity": 0.5}]},
    {"name": "Crate", "components": [{"type": "MeshRenderer", "mesh": "wedge", "color": "#ff0000"}]},
    {"name": "Fx", "components": [{"type": "ParticleSystem", "preset": "confetti", "playOnAwake": true}]}
  ]})";
  ASSERT_TRUE(engine->LoadSceneNow("Look"));
  auto* rs = engine->FindObjectOfType<RenderSettings>();
  ASSERT_NE(rs, nullptr);
  EXPECT_FLOAT_EQ(rs->skyTop.g, 0.2f);
  EXPECT_FLOAT_EQ(rs->fogEnd, 90);
  EXPECT_FLOAT_EQ(engine->FindObjectOfType<Camera>()->fieldOfView, 40);
  EXPECT_FLOAT_EQ(engine->FindObjectOfType<Light>()->intensity, 0.5f);
  EXPECT_EQ(engine->FindObjectOfType<MeshRenderer>()->mesh, "wedge");
  // Playing right after the load, with no step run: playOnAwake takes effect as part of loading.
  EXPECT_TRUE(engine->FindObjectOfType<ParticleSystem>()->isPlaying());

  source->files["BadMaterial"] = R"({"objects": [
    {"name": "Crate", "components": [{"type": "MeshRenderer", "materials": ["NoSuchMaterial"]}]}]})";
  // Cleared again so that the message found below can only come from the second load.
  Log::Clear();
  EXPECT_FALSE(engine->LoadSceneNow("BadMaterial"));
  EXPECT_TRUE(Log::Contains("NoSuchMaterial"));
  EXPECT_EQ(engine->activeSceneName(), "Look");  // the running scene stays
}

TEST_F(RenderScene, HeadlessRenderSystemDrawsNothingAndModelsReportTheirFaults) {
  auto& rs = engine->System<RenderSystem>();
  engine->CreateGameObject("Crate").AddComponent<MeshRenderer>();
  Step(0.1f);  // no renderer: Draw returns at once
  EXPECT_FALSE(rs.lastFrameDrawn());

  std::vector<std::pair<MeshGeometry, int>> parts;
  std::string error;
  ASSERT_TRUE(LoadModel("car", parts, &error)) << error;
  EXPECT_EQ(parts.size(), 3u);  // body, trim and glass slots
  // The int beside each mesh is its material slot, and the model is split into one part for each.
  EXPECT_FALSE(LoadModel("hovercraft", parts, &error));
  EXPECT_NE(error.find("hovercraft"), std::string::npos);
}

TEST(Camera, NarrowScreensKeepTheHorizontalViewUpToTheWidestField) {
  Camera cam;
  cam.fieldOfView = 55;
  const float refHalfTan = std::tan(glm::radians(55.0f) * 0.5f) * 16.0f / 9.0f;
  struct Case {
    float aspect;
    const char* what;
  };
  const Case cases[] = {
      {19.5f / 9.0f, "a wide phone: the vertical field as set"},
      {16.0f / 9.0f, "the reference shape"},
      {4.0f / 3.0f, "a tablet: wider vertically, the same across"},
      {1.0f, "square"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float fov = cam.FieldOfViewFor(c.aspect);
    const float acrossHalfTan = std::tan(glm::radians(fov) * 0.5f) * c.aspect;
    EXPECT_NEAR(acrossHalfTan,
                std::max(refHalfTan, std::tan(glm::radians(55.0f) * 0.5f) * c.aspect), 1e-4f);
  }
  EXPECT_FLOAT_EQ(cam.FieldOfViewFor(720.0f / 1280.0f), 100.0f) << "upright phone: capped";
  const glm::mat4 p = cam.ProjectionMatrix(720.0f / 1280.0f);
  EXPECT_NEAR(p[1][1], 1.0f / std::tan(glm::radians(50.0f)), 1e-4f) << "the projection uses it";
  cam.widthAspect = 0;
  EXPECT_FLOAT_EQ(cam.FieldOfViewFor(0.5f), 55.0f) << "turned off";
}

}  // namespace
}  // namespace eng
