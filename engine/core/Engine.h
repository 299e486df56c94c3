#pragma once
// eng::Engine: the scene of game objects and the frame loop that drives it.
//
// One frame, in this order:
//   1. systems poll input                              (EngineSystem::PollInput)
//   2. fixed steps while accumulated scaled time holds another fixedDeltaTime:
//      FixedUpdate on every behaviour, then systems step (physics, then its trigger and
//      collision events), then routines waiting for the fixed update resume
//   3. Update on every behaviour
//   4. waiting routines and invokes resume; systems advance (tweens)  (AfterRoutines)
//   5. LateUpdate on every behaviour
//   6. systems lay out and draw                        (EngineSystem::Draw)
//   7. end of frame: destroy what was destroyed, then carry out a pending scene load
//
// Lifecycle rules:
//   1. Awake runs once, when the object is first active in the hierarchy (at load, at
//      Instantiate, or at its first activation), also for a disabled behaviour.
//   2. OnEnable runs after Awake and on every later activation or enabling; OnDisable on
//      every deactivation or disabling, and before OnDestroy.
//   3. Start runs once, before the behaviour's first Update (or FixedUpdate), once it is
//      enabled and active.
//   4. Deactivating an object stops every routine of its subtree's behaviours; disabling
//      a behaviour stops none.
//   5. Within one object hooks run in component order; objects in hierarchy order.
// Behaviours added during a pass join from the next pass.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace eng {

class Engine;

// How far the clock went back when it was started again.
struct ClockRestart {
  double time = 0, unscaledTime = 0, realtime = 0;
  std::int64_t frames = 0, fixedSteps = 0;
};

// A part of the engine that takes part in the frame (physics, tweens, UI, audio, renderer,
// input). Created on first use through Engine::System<T>() and owned by the engine.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Lower runs first within a phase.
  virtual int order() const { return 0; }
  virtual void PollInput() {}
  // One fixed step of `dt` seconds, after every FixedUpdate.
  virtual void FixedStep(float /*dt*/) {}
  virtual void AfterRoutines() {}
  virtual void Draw() {}
  // Around a scene change: every non-kept object is about to go / the new scene is active.
  virtual void SceneUnloading() {}
  virtual void SceneLoaded() {}
  // The clock was started again (Engine::RestartClock): a reading the system keeps from the
  // old clock moves back by as much.
  virtual void ClockRestarted(const ClockRestart& /*by*/) {}

  // The engine that owns this system (set when it is added).
  Engine* engine() const { return engine_; }

 private:
  friend class Engine;
  Engine* engine_ = nullptr;
};

struct EngineOptions {
  std::unique_ptr<Clock> clock;         // default: manual clock of 0.02 s per frame
  std::unique_ptr<SceneSource> scenes;  // default: none (LoadScene reports an error)
  int loadUnitsPerFrame = 64;           // async scene-build work per frame
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that static facades (Time, SceneManager, Find...) talk to: the most
  // recently created one that is still alive.
  static Engine& Current();
  static Engine* CurrentOrNull();

  void Frame();
  void RunFrames(int frames);
  // Runs frames until `seconds` of unscaled time have passed.
  void RunFor(double seconds);

  // Objects. New objects are roots of the active scene unless a parent is given, and are
  // activated (Awake / OnEnable) at once when active.
  GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
  // Deep copy of a live object or a prefab, with references inside the copy remapped.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation);
  // Takes detached objects (parents before children) into the scene and activates them.
  // Returns the first root.
  GameObject* Adopt(std::vector<std::unique_ptr<GameObject>> objects);
  // Takes effect at the end of the frame.
  void Destroy(GameObject& obj);
  void Destroy(Component& component);
  void DontDestroyOnLoad(GameObject& obj);

  const std::vector<GameObject*>& roots() const { return roots_; }
  // "Root/Child/Grandchild"; finds inactive objects too.
  GameObject* FindByPath(std::string_view path) const;
  // First active object of that name, depth first.
  GameObject* Find(std::string_view name) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // Calls f on every object in hierarchy order (inactive ones too when asked).
  void ForEachObject(const std::function<void(GameObject&)>& f, bool includeInactive) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachUntil(
        [&](GameObject& go) {
          found = go.GetComponent<T>();
          return found != nullptr;
        },
        includeInactive);
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject(
        [&](GameObject& go) {
          for (auto* c : go.GetComponents<T>()) out.push_back(c);
        },
        includeInactive);
    return out;
  }

  // Scenes.
  void SetSceneSource(std::unique_ptr<SceneSource> source);
  SceneSource* sceneSource() const { return sceneSource_.get(); }
  void LoadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // Builds and activates a scene now (start-up, tests). False with the error logged; refused
  // (false) while a frame pass runs, where LoadScene is the form to use.
  bool LoadSceneNow(std::string_view name);
  const std::string& activeSceneName() const { return activeScene_; }
  void SetActiveSceneName(std::string name) { activeScene_ = std::move(name); }

  // Systems, created on first use.
  template <class S>
  S& System() {
    auto it = systems_.find(typeid(S));
    if (it != systems_.end()) return static_cast<S&>(*it->second);
    auto s = std::make_unique<S>();
    S& ref = *s;
    AddSystem(typeid(S), std::move(s));
    return ref;
  }
  template <class S>
  S* FindSystem() const {
    auto it = systems_.find(typeid(S));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
  }
  void AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system);

  // Time (Time.h is the static face of these).
  struct TimeState {
    double time = 0, unscaledTime = 0, realtime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1, fixedDeltaTime = 0.02f;
    double fixedAccumulator = 0;
    std::int64_t frameCount = 0;
    std::int64_t fixedStepCount = 0;
    bool inFixedStep = false;
  };
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  // Starts the clock again as a fresh engine's: readings, frame count and the carried fixed
  // step at zero, time running at 1. What runs from here runs as it would from a fresh start.
  // Waits, invokes and systems keep the time they had left.
  void RestartClock();
  // Each load of this scene restarts the clock, before the scene's objects wake.
  void RestartClockOnLoad(std::string scene) { clockRestartScenes_.push_back(std::move(scene)); }
  // Frames and unscaled seconds since the engine was made, which no restart sets back.
  std::int64_t framesRun() const { return framesRun_; }
  double secondsRun() const { return secondsRun_; }

  // Routines (Behaviour::StartRoutine and friends call these).
  RoutineId StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines(const Behaviour& owner);
  bool IsRoutineRunning(RoutineId id) const;
  std::size_t routineCount() const;
  void AddInvoke(Behaviour& owner, std::function<void()> f, double delay, double rate, bool repeat);
  void CancelInvokes(const Behaviour& owner);
  bool HasInvokes(const Behaviour& owner) const;

  // Lifecycle entry points used by GameObject and Behaviour.
  void OnActiveChanged(GameObject& obj);
  void OnEnabledChanged(Behaviour& b);
  void OnComponentAttached(GameObject& obj, Component& c);
  void MarkHierarchyChanged() {
    hierarchyDirty_ = true;
    ++structureVersion_;
  }
  // Rises whenever an object or component is added, removed or moved to another parent:
  // a behaviour may keep what it looked up in its subtree until this changes.
  std::uint64_t structureVersion() const { return structureVersion_; }
  void OnRootsChanged(GameObject& obj);

 private:
  struct RoutineSlot;
  struct InvokeSlot;
  template <class F>
  void ForEachUntil(F&& f, bool includeInactive) const;
  void RebuildLists();
  void RunStarts();
  void FixedPhase();
  void ResumeRoutines(bool fixedPhase);
  void RunInvokes();
  void ResumeOne(RoutineSlot& slot);
  void EndOfFrame();
  void StepSceneLoads();
  void ActivateSubtree(GameObject& obj);
  void DeactivateSubtree(GameObject& obj, bool destroying);
  void DestroyNow(GameObject& obj);
  void DestroyComponentNow(Component& c);
  void Insert(std::unique_ptr<GameObject> obj);
  void SwapScene(std::vector<std::unique_ptr<GameObject>> objects, const std::string& name);
  void CollectSubtree(GameObject& obj, std::vector<GameObject*>& out) const;
  void RefreshActiveInHierarchy(GameObject& obj, bool parentActive);
  void QueueStart(Behaviour& b);
  std::unique_ptr<SceneBuilder> OpenScene(std::string_view name);
  bool BuildAndSwap(const std::string& name, SceneBuilder& builder);
  void InsertSystem(EngineSystem* system);
  void EndSystemWalk();
  template <class F>
  void ForEachSystem(F&& f) {
    ++systemWalks_;
    for (std::size_t i = 0, n = systemOrder_.size(); i < n; ++i) f(systemOrder_[i]);
    EndSystemWalk();
  }

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<SceneSource> sceneSource_;
  int loadUnitsPerFrame_;
  TimeState time_;
  double lastFrameStart_ = 0;               // counted from clockBase_
  double clockBase_ = 0, lastReading_ = 0;  // the clock's own readings
  std::vector<std::string> clockRestartScenes_;
  std::int64_t framesRun_ = 0;
  double secondsRun_ = 0;
  double startTime_ = 0;
  bool started_ = false;

  std::vector<std::unique_ptr<GameObject>> store_;
  std::vector<GameObject*> roots_;
  std::vector<Behaviour*> behaviours_;  // hierarchy order; rebuilt when the tree changes
  std::vector<Behaviour*> pendingStart_;
  bool hierarchyDirty_ = true;
  std::uint64_t structureVersion_ = 1;
  int passDepth_ = 0;

  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  std::unordered_map<RoutineId, RoutineSlot*> routineById_;
  RoutineId nextRoutineId_ = 1;
  std::vector<std::unique_ptr<InvokeSlot>> invokes_;

  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> destroyComponentQueue_;

  std::string activeScene_;
  std::string pendingScene_;
  std::unique_ptr<SceneBuilder> pendingBuilder_;  // LoadScene's, built at the end of frame
  struct AsyncLoad {
    std::string name;
    std::unique_ptr<SceneBuilder> builder;
    std::shared_ptr<AsyncOperation> op;
    bool shownBuilt = false;  // a frame has ended with the build done and progress at 0.9
  };
  std::vector<AsyncLoad> asyncLoads_;

  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
  std::vector<EngineSystem*> systemOrder_;
  std::vector<EngineSystem*> pendingSystems_;
  int systemWalks_ = 0;
  Engine* previous_ = nullptr;
};

template <class F>
void Engine::ForEachUntil(F&& f, bool includeInactive) const {
  std::vector<GameObject*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (f(*go)) return;
    auto& ch = go->transform().children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
}

// Game-code conveniences over the current engine.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return Engine::Current().Instantiate(original, parent);
}
inline GameObject* Instantiate(const GameObject& original, const Vec3& p, const Quat& q) {
  return Engine::Current().Instantiate(original, p, q);
}
inline void Destroy(GameObject& obj) {
  Engine::Current().Destroy(obj);
}
inline void Destroy(Component& c) {
  Engine::Current().Destroy(c);
}
inline void DontDestroyOnLoad(GameObject& obj) {
  Engine::Current().DontDestroyOnLoad(obj);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Engine::Current().FindObjectsOfType<T>(includeInactive);
}
inline std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  return Engine::Current().FindGameObjectsWithTag(tag);
}

}  // namespace eng
