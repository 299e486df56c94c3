// Scene loading: at once at the end of a frame, or a slice per frame with real progress,
// and the swap that replaces every object that is not kept.

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng {

void Engine::StepSceneLoads() {
  // Asynchronous loads advance a slice per frame. A finished build shows 0.9 for at least
  // one frame before it is activated, so a loading screen can draw its full bar.
  for (std::size_t i = 0; i < asyncLoads_.size();) {
    AsyncLoad& load = asyncLoads_[i];
    if (load.shownBuilt && load.op->allowSceneActivation) {
      AsyncLoad done = std::move(load);
      asyncLoads_.erase(asyncLoads_.begin() + std::ptrdiff_t(i));
      SwapScene(done.builder->TakeObjects(), done.name);
      done.op->progress = 1;
      done.op->isDone = true;
      continue;
    }
    std::string error;
    bool ok = load.builder->finished() || load.builder->Step(loadUnitsPerFrame_, error);
    if (!ok) {
      Log::Error("Loading scene '" + load.name + "' failed: " + error);
      load.op->failed = true;
      load.op->isDone = true;
      asyncLoads_.erase(asyncLoads_.begin() + std::ptrdiff_t(i));
      continue;
    }
    load.op->progress = 0.9f * std::clamp(load.builder->fraction(), 0.0f, 1.0f);
    if (load.builder->finished()) {
      load.op->progress = 0.9f;
      load.shownBuilt = true;
    }
    ++i;
  }

  // LoadScene asked during this frame: build it whole now.
  if (pendingBuilder_) {
    auto builder = std::move(pendingBuilder_);
    BuildAndSwap(pendingScene_, *builder);
  }
}

std::unique_ptr<SceneBuilder> Engine::OpenScene(std::string_view name) {
  if (!sceneSource_) {
    Log::Error("Scene '" + std::string(name) + "' cannot be loaded: no scene source is set");
    return nullptr;
  }
  std::string error;
  auto builder = sceneSource_->Open(name, error);
  if (!builder) Log::Error("Scene '" + std::string(name) + "' cannot be loaded: " + error);
  return builder;
}

void Engine::SetSceneSource(std::unique_ptr<SceneSource> source) {
  sceneSource_ = std::move(source);
}

void Engine::LoadScene(std::string_view name) {
  // Open now so the caller's frame sees a bad name; build at the end of the frame.
  auto builder = OpenScene(name);
  if (!builder) return;
  pendingScene_ = std::string(name);
  pendingBuilder_ = std::move(builder);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  auto builder = OpenScene(name);
  if (!builder) {
    op->failed = true;
    op->isDone = true;
    return op;
  }
  asyncLoads_.push_back({std::string(name), std::move(builder), op});
  return op;
}

bool Engine::LoadSceneNow(std::string_view name) {
  // A pass still walks the objects a swap would free: the caller must wait for the end of
  // the frame, which is what LoadScene does.
  if (passDepth_ > 0) {
    Log::Error("LoadSceneNow('" + std::string(name) +
               "') called during a frame pass; use LoadScene, which loads at the end of the frame");
    return false;
  }
  auto builder = OpenScene(name);
  return builder && BuildAndSwap(std::string(name), *builder);
}

bool Engine::BuildAndSwap(const std::string& name, SceneBuilder& builder) {
  std::string error;
  while (!builder.finished()) {
    if (!builder.Step(1 << 20, error)) {
      Log::Error("Loading scene '" + name + "' failed: " + error);
      return false;
    }
  }
  SwapScene(builder.TakeObjects(), name);
  return true;
}

void Engine::SwapScene(std::vector<std::unique_ptr<GameObject>> objects, const std::string& name) {
  // OnDisable and OnDestroy run below; a LoadSceneNow from them must not swap again.
  ++passDepth_;
  ForEachSystem([&](EngineSystem* s) { s->SceneUnloading(); });
  for (GameObject* root : std::vector<GameObject*>(roots_))
    if (!root->keepOnLoad_) Destroy(*root);
  // Destroy now, not at the next end of frame: the old scene must be gone before the new
  // one wakes up.
  auto objs = std::move(destroyQueue_);
  destroyQueue_.clear();
  for (GameObject* g : objs) DestroyNow(*g);
  --passDepth_;
  if (std::find(clockRestartScenes_.begin(), clockRestartScenes_.end(), name) !=
      clockRestartScenes_.end())
    RestartClock();
  activeScene_ = name;
  Adopt(std::move(objects));
  ForEachSystem([&](EngineSystem* s) { s->SceneLoaded(); });
}

// ---------------------------------------------------------------- scene manager facade

void SceneManager::LoadScene(std::string_view name) {
  Engine::Current().LoadScene(name);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  return Engine::Current().LoadSceneAsync(name);
}
const std::string& SceneManager::activeSceneName() {
  return Engine::Current().activeSceneName();
}
bool SceneManager::Exists(std::string_view name) {
  Engine& e = Engine::Current();
  if (!e.sceneSource()) return false;
  std::string error;
  return e.sceneSource()->Open(name, error) != nullptr;
}

}  // namespace eng
