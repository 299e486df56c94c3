#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Log.h"
#include "engine/core/internal/EngineSlots.h"

namespace eng {

namespace {
Engine* gCurrent = nullptr;
}  // namespace

// Engines nest: the new one becomes current and remembers the one before it, which the destructor
// puts back if this engine is still current.
Engine::Engine(EngineOptions options)
    : clock_(options.clock ? std::move(options.clock) : MakeManualClock(0.02)),
      sceneSource_(std::move(options.scenes)),
      loadUnitsPerFrame_(std::max(1, options.loadUnitsPerFrame)) {
  previous_ = gCurrent;
  gCurrent = this;
}

Engine::~Engine() {
  // Hooks first while every system is still there, then routines, then the objects.
  for (GameObject* root : std::vector<GameObject*>(roots_)) {
    // The loop walks a copy of roots_ because an OnDisable hook may create or reparent root
    // objects.
    if (root->activeInHierarchy()) DeactivateSubtree(*root, true);
  }
  // Inactive objects are included: a behaviour that awoke and was deactivated later still gets
  // OnDestroy, while one that never awoke gets none.
  ForEachObject(
      [](GameObject& go) {
        for (auto& c : go.components())
          if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->awoken_) b->OnDestroy();
      },
      true);
  // Destroying a coroutine frame runs the destructors of its locals, which may refer to the owning
  // behaviour, so this comes before store_ is cleared.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  routineById_.clear();
  invokes_.clear();
  roots_.clear();
  behaviours_.clear();
  pendingStart_.clear();
  // store_ owns the objects, so they are deleted here, after the lists of raw pointers are emptied
  // and while the systems can still be reached from component destructors.
  store_.clear();
  systemOrder_.clear();
  systems_.clear();
  if (gCurrent == this) gCurrent = previous_;
}

// Returns a reference and so has to abort when there is no engine; code that may run without one
// asks CurrentOrNull.
Engine& Engine::Current() {
  if (!gCurrent) {
    Log::Error(
        "No engine is running: create an eng::Engine before using the scene, time or "
        "routines");
    std::abort();
  }
  return *gCurrent;
}

Engine* Engine::CurrentOrNull() {
  return gCurrent;
}

// ---------------------------------------------------------------- frame

void Engine::Frame() {
  if (passDepth_ > 0) {
    Log::Error("Engine::Frame called from inside a frame; ignored");
    return;
  }
  Engine* previous = gCurrent;
  gCurrent = this;

  lastReading_ = clock_->FrameStart();
  // Counted from the last restart, so that a run after one reads what a fresh engine's does
  // (a replay stores these readings).
  const double now = lastReading_ - clockBase_;
  // Sums stay in double so that waits and schedules land on the frame they name.
  double unscaled = std::max(0.0, now - lastFrameStart_);
  lastFrameStart_ = now;
  unscaled = std::min(unscaled, double(Time::kMaxDeltaTime));
  const double scaled = unscaled * double(time_.timeScale);
  time_.unscaledDeltaTime = float(unscaled);
  time_.deltaTime = float(scaled);
  time_.unscaledTime += unscaled;
  time_.time += scaled;
  time_.fixedAccumulator += scaled;
  time_.realtime = now;
  ++time_.frameCount;
  ++framesRun_;
  secondsRun_ += unscaled;

  ++passDepth_;
  ForEachSystem([&](EngineSystem* s) { s->PollInput(); });

  FixedPhase();

  if (hierarchyDirty_) RebuildLists();
  RunStarts();
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b->enabled_ && b->started_ && b->gameObject_->activeInHierarchy_) b->Update();
  }

  ResumeRoutines(false);
  RunInvokes();
  ForEachSystem([&](EngineSystem* s) { s->AfterRoutines(); });

  if (hierarchyDirty_) RebuildLists();
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b->enabled_ && b->started_ && b->gameObject_->activeInHierarchy_) b->LateUpdate();
  }

  ForEachSystem([&](EngineSystem* s) { s->Draw(); });
  --passDepth_;

  EndOfFrame();
  gCurrent = previous ? previous : this;
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Frame();
}

void Engine::RunFor(double seconds) {
  // Not the clock's own reading, which a scene load may start again.
  const double end = secondsRun_ + seconds - kTimeEpsilon;
  while (secondsRun_ < end) Frame();
}

// Runs as many steps as the accumulated scaled time covers and carries the rest over: with a step
// of 0.02, a frame of 0.05 seconds runs two steps and leaves 0.01. Read as a double, 0.02f is
// about 0.01999999955; rounding to six decimals makes it 0.02 again.
void Engine::FixedPhase() {
  // The step is set as a float; read it back as the decimal it was meant to be (0.02).
  const double step = std::round(double(time_.fixedDeltaTime) * 1e6) / 1e6;
  // The small slack keeps a manual clock of exactly one step per frame at one fixed step.
  while (time_.fixedAccumulator >= step - 1e-7) {
    time_.fixedAccumulator -= step;
    time_.inFixedStep = true;
    // Done for each step, so that objects created in one step are started and take part in the
    // next step of the same frame.
    if (hierarchyDirty_) RebuildLists();
    RunStarts();
    for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (b->enabled_ && b->started_ && b->gameObject_->activeInHierarchy_) b->FixedUpdate();
    }
    ForEachSystem([&](EngineSystem* s) { s->FixedStep(float(step)); });
    ++time_.fixedStepCount;
    ResumeRoutines(true);
    time_.inFixedStep = false;
  }
  // The slack lets a step run when the accumulator is up to 1e-7 short, which leaves it slightly
  // negative.
  if (time_.fixedAccumulator < 0) time_.fixedAccumulator = 0;
}

// Roots and children are pushed in reverse so that the first is popped first: a root A with
// children B and C, followed by a root D, comes out as A, B, C, D. Behaviours that are disabled or
// on inactive objects are listed too, which is why the frame loops test for both.
void Engine::RebuildLists() {
  behaviours_.clear();
  // Depth first in hierarchy order without recursion or allocation in steady state.
  static thread_local std::vector<Transform*> stack;
  stack.clear();
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(&(*it)->transform());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    for (auto& c : t->gameObject().components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours_.push_back(b);
    auto& ch = t->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  hierarchyDirty_ = false;
}

// The two flags keep a behaviour from being queued twice and from starting again after it is
// disabled and enabled.
void Engine::QueueStart(Behaviour& b) {
  if (b.started_ || b.queuedForStart_) return;
  b.queuedForStart_ = true;
  pendingStart_.push_back(&b);
}

// Walks by index because a Start that queues more behaviours can move the vector's storage.
void Engine::RunStarts() {
  // Start may enable or create more behaviours; they join this same pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    // Cleared before the test below, so a behaviour skipped for being disabled or inactive can be
    // queued again when it is next enabled or activated.
    b->queuedForStart_ = false;
    if (b->started_ || !b->enabled_ || !b->gameObject_->activeInHierarchy_) continue;
    // Set before the call so that QueueStart ignores a behaviour that toggles itself inside Start.
    b->started_ = true;
    b->Start();
  }
  pendingStart_.clear();
}

// ---------------------------------------------------------------- objects

void Engine::Insert(std::unique_ptr<GameObject> obj) {
  obj->engine_ = this;
  // Lets DestroyNow take the object out of store_ without a search; it must match the object's
  // position there.
  obj->storeIndex_ = store_.size();
  store_.push_back(std::move(obj));
}

// The parent link is made before Adopt, which reads it to decide whether the object becomes a root
// and whether it activates now.
GameObject& Engine::CreateGameObject(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject& ref = *obj;
  if (parent) {
    ref.transform_.parent_ = parent;
    parent->children_.push_back(&ref.transform_);
  }
  std::vector<std::unique_ptr<GameObject>> one;
  one.push_back(std::move(obj));
  Adopt(std::move(one));
  return ref;
}

GameObject* Engine::Adopt(std::vector<std::unique_ptr<GameObject>> objects) {
  std::unordered_set<const GameObject*> adopted;
  for (auto& o : objects) adopted.insert(o.get());
  std::vector<GameObject*> tops;
  for (auto& o : objects) {
    Transform* p = o->transform_.parent_;
    if (!p || !adopted.count(&p->gameObject())) tops.push_back(o.get());
  }
  for (auto& o : objects) Insert(std::move(o));
  for (GameObject* top : tops)
    if (!top->transform_.parent_) roots_.push_back(top);
  hierarchyDirty_ = true;
  ++structureVersion_;
  for (GameObject* top : tops) {
    Transform* p = top->transform_.parent_;
    if (!p || p->gameObject().activeInHierarchy_) ActivateSubtree(*top);
  }
  return tops.empty() ? nullptr : tops.front();
}

namespace {

// Copies `src` and its subtree into `out` (parents before children), detached from any
// engine, and records original -> copy for the reference remapper.
GameObject* CloneTree(const GameObject& src, std::vector<std::unique_ptr<GameObject>>& out,
                      std::unordered_map<const Object*, Object*>& map,
                      std::vector<Component*>& clones) {
  auto copy = std::make_unique<GameObject>(src.name());
  GameObject* raw = copy.get();
  copy->SetTag(src.tag());
  copy->SetLayer(src.layer());
  if (!src.activeSelf()) copy->SetActive(false);
  Transform& t = copy->transform();
  t.SetLocalPosition(src.transform().localPosition());
  t.SetLocalRotation(src.transform().localRotation());
  t.SetLocalScale(src.transform().localScale());
  map[&src] = raw;
  for (auto& c : src.components()) {
    const Component& original = *c;
    // typeid of a reference to a polymorphic object gives its dynamic type, so a derived component
    // is looked up as itself and not as Component.
    const ComponentType* type = ComponentTypes::Find(std::type_index(typeid(original)));
    if (!type || !type->clone) {
      Log::Error("Instantiate: a component of '" + src.path() + "' (" + typeid(original).name() +
                 ") is not registered as copyable and was left out of the copy");
      continue;
    }
    auto cc = type->clone(*c);
    map[c.get()] = cc.get();
    clones.push_back(cc.get());
    copy->AttachComponent(std::move(cc));
  }
  // Only the owning pointer moves, so `raw` stays valid for the children cloned below.
  out.push_back(std::move(copy));
  for (Transform* child : src.transform().children()) {
    GameObject* childCopy = CloneTree(child->gameObject(), out, map, clones);
    childCopy->transform().SetParent(&raw->transform(), false);
  }
  return raw;
}

// The detached copy of `original` with references inside it remapped; the copy's root
// comes first.
std::vector<std::unique_ptr<GameObject>> CopyForInstantiate(const GameObject& original) {
  std::vector<std::unique_ptr<GameObject>> objects;
  std::unordered_map<const Object*, Object*> map;
  std::vector<Component*> clones;
  CloneTree(original, objects, map, clones);
  objects.front()->SetName(original.name() + "(Clone)");
  // Waits until the whole tree is cloned, since a component may refer to an object that comes
  // later in the walk.
  if (ReferenceRemapper remap = GetReferenceRemapper())
    for (Component* c : clones) remap(*c, map);
  return objects;
}

}  // namespace

// The copy keeps the local position, rotation and scale of the original, now relative to `parent`.
// The link is made before Adopt so that the copy is not listed as a root and activates only under
// an active parent.
GameObject* Engine::Instantiate(const GameObject& original, Transform* parent) {
  auto objects = CopyForInstantiate(original);
  Transform& t = objects.front()->transform_;
  if (parent) {
    t.parent_ = parent;
    parent->children_.push_back(&t);
    t.MarkDirty();
  }
  return Adopt(std::move(objects));
}

// The copy becomes a root, so the local values set here are its world position and rotation too.
// They are set before Adopt so that Awake already sees them.
GameObject* Engine::Instantiate(const GameObject& original, const Vec3& position,
                                const Quat& rotation) {
  auto objects = CopyForInstantiate(original);
  objects.front()->transform().SetLocalPosition(position);
  objects.front()->transform().SetLocalRotation(rotation);
  return Adopt(std::move(objects));
}

// Marks the whole subtree but queues only its top; hooks and deletion wait for EndOfFrame. A later
// Destroy of a child or of one of its components finds the mark and returns.
void Engine::Destroy(GameObject& obj) {
  if (obj.engine_ != this) {
    Log::Error("Destroy: '" + obj.path() + "' is not in this scene (a prefab cannot be destroyed)");
    return;
  }
  if (obj.destroyPending_) return;
  std::vector<GameObject*> sub;
  CollectSubtree(obj, sub);
  for (GameObject* g : sub) {
    g->destroyPending_ = true;
    for (auto& c : g->components_) c->destroyPending_ = true;
  }
  destroyQueue_.push_back(&obj);
}

void Engine::Destroy(Component& component) {
  if (component.destroyPending_) return;
  component.destroyPending_ = true;
  destroyComponentQueue_.push_back(&component);
}

void Engine::DontDestroyOnLoad(GameObject& obj) {
  GameObject& root = obj.transform().root()->gameObject();
  if (&root != &obj)
    Log::Warning("DontDestroyOnLoad works on root objects; keeping the root '" + root.name() +
                 "' of '" + obj.path() + "'");
  root.keepOnLoad_ = true;
}

// Lists parents before their children; DestroyNow depends on this when it walks the list backwards
// to delete children first.
void Engine::CollectSubtree(GameObject& obj, std::vector<GameObject*>& out) const {
  out.push_back(&obj);
  for (Transform* c : obj.transform_.children()) CollectSubtree(c->gameObject(), out);
}

// Splits at the first slash: "A/B/C" takes a root named "A" and asks its transform for "B/C". When
// several roots share the name, a miss under one moves on to the next. Inactive roots are searched
// as well.
GameObject* Engine::FindByPath(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r;
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Engine::Find(std::string_view name) const {
  GameObject* found = nullptr;
  ForEachUntil(
      [&](GameObject& go) {
        if (go.name() == name) found = &go;
        return found != nullptr;
      },
      false);
  return found;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachObject(
      [&](GameObject& go) {
        if (go.CompareTag(tag)) out.push_back(&go);
      },
      false);
  return out;
}

void Engine::ForEachObject(const std::function<void(GameObject&)>& f, bool includeInactive) const {
  ForEachUntil(
      [&](GameObject& go) {
        f(go);
        return false;
      },
      includeInactive);
}

void Engine::OnRootsChanged(GameObject& obj) {
  auto it = std::find(roots_.begin(), roots_.end(), &obj);
  const bool isRoot = obj.transform_.parent_ == nullptr;
  if (isRoot && it == roots_.end()) roots_.push_back(&obj);
  if (!isRoot && it != roots_.end()) roots_.erase(it);
  hierarchyDirty_ = true;
  ++structureVersion_;
}

// ---------------------------------------------------------------- lifecycle

void Engine::OnActiveChanged(GameObject& obj) {
  const Transform* p = obj.transform_.parent_;
  const bool parentActive = !p || p->gameObject().activeInHierarchy_;
  // Changing the active flag of an object below an inactive parent therefore runs no hooks.
  const bool shouldBeActive = obj.activeSelf_ && parentActive;
  if (shouldBeActive && !obj.activeInHierarchy_) ActivateSubtree(obj);
  if (!shouldBeActive && obj.activeInHierarchy_) DeactivateSubtree(obj, false);
}

// Works on the object first and its children after. For each behaviour Awake runs once in its
// life, OnEnable follows if it is enabled, and Start is only queued for RunStarts.
void Engine::ActivateSubtree(GameObject& obj) {
  if (!obj.activeSelf_ || obj.activeInHierarchy_) return;
  obj.activeInHierarchy_ = true;
  ++passDepth_;
  // Goes by index because a hook may attach components. OnComponentAttached wakes those at once,
  // and when the loop reaches them their flags prevent a second Awake or OnEnable.
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(obj.components_[i].get());
    if (!b) continue;
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
      if (!obj.activeInHierarchy_) break;  // Awake deactivated its own object
    }
    if (b->enabled_ && !b->enableCalled_) {
      // Set before the hook, so that if OnEnable disables the behaviour or deactivates the object,
      // the matching OnDisable is still called.
      b->enableCalled_ = true;
      b->OnEnable();
      if (!obj.activeInHierarchy_) break;
    }
    if (b->enabled_) QueueStart(*b);
  }
  --passDepth_;
  if (!obj.activeInHierarchy_) return;
  // Copy: a hook may reparent children while we walk.
  const std::vector<Transform*> children = obj.transform_.children();
  // The parent test passes over a child that a hook has moved elsewhere in the meantime.
  for (Transform* c : children)
    if (c->parent_ == &obj.transform_) ActivateSubtree(c->gameObject());
}

// Clears the active flag before any hook, so a nested call for the same object returns at once.
// Routines end here whether or not the behaviour is enabled, but invokes are left running.
// OnDisable is called only where an OnEnable is still unmatched.
void Engine::DeactivateSubtree(GameObject& obj, bool destroying) {
  (void)destroying;
  if (!obj.activeInHierarchy_) return;
  obj.activeInHierarchy_ = false;
  ++passDepth_;
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(obj.components_[i].get());
    if (!b) continue;
    StopAllRoutines(*b);
    if (b->enableCalled_) {
      b->enableCalled_ = false;
      b->OnDisable();
    }
  }
  --passDepth_;
  const std::vector<Transform*> children = obj.transform_.children();
  for (Transform* c : children) DeactivateSubtree(c->gameObject(), destroying);
}

// On an inactive object no hook runs here; ActivateSubtree reads enabled_ when the object becomes
// active.
void Engine::OnEnabledChanged(Behaviour& b) {
  if (!b.gameObject_->activeInHierarchy_) return;
  if (b.enabled_) {
    if (!b.enableCalled_) {
      b.enableCalled_ = true;
      b.OnEnable();
    }
    QueueStart(b);
  } else if (b.enableCalled_) {
    b.enableCalled_ = false;
    b.OnDisable();
  }
}

void Engine::OnComponentAttached(GameObject& obj, Component& c) {
  hierarchyDirty_ = true;
  ++structureVersion_;
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b || !obj.activeInHierarchy_) return;
  b->awoken_ = true;
  b->Awake();
  if (b->enabled_ && obj.activeInHierarchy_ && !b->enableCalled_) {
    b->enableCalled_ = true;
    b->OnEnable();
  }
  if (b->enabled_) QueueStart(*b);
}

// ---------------------------------------------------------------- end of frame

void Engine::DestroyComponentNow(Component& c) {
  GameObject& go = *c.gameObject_;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    if (b->enableCalled_) {
      b->enableCalled_ = false;
      b->OnDisable();
    }
    if (b->awoken_) b->OnDestroy();
    StopAllRoutines(*b);
    CancelInvokes(*b);
    std::erase(pendingStart_, b);
  }
  auto& list = go.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  hierarchyDirty_ = true;
  ++structureVersion_;
  if (it != list.end()) {
    std::unique_ptr<Component> dead = std::move(*it);
    list.erase(it);
  }
}

void Engine::DestroyNow(GameObject& obj) {
  std::vector<GameObject*> sub;
  CollectSubtree(obj, sub);
  if (obj.activeInHierarchy_) DeactivateSubtree(obj, true);
  for (GameObject* g : sub)
    for (std::size_t i = 0; i < g->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(g->components_[i].get()); b && b->awoken_) {
        b->awoken_ = false;
        b->OnDestroy();
      }
  for (GameObject* g : sub)
    for (auto& c : g->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        StopAllRoutines(*b);
        CancelInvokes(*b);
        std::erase(pendingStart_, b);
      }
  // Routine frames go before their owners.
  std::erase_if(routines_, [&](std::unique_ptr<RoutineSlot>& r) {
    if (!r->stopped || r->running) return false;
    if (r->handle) r->handle.destroy();
    routineById_.erase(r->id);
    return true;
  });
  if (Transform* p = obj.transform_.parent_) {
    auto& s = p->children_;
    s.erase(std::find(s.begin(), s.end(), &obj.transform_));
    obj.transform_.parent_ = nullptr;
  } else {
    std::erase(roots_, &obj);
  }
  hierarchyDirty_ = true;
  ++structureVersion_;
  // A component queued for removal by a hook above (a tween stopped in OnDisable) goes with its
  // object now; the queue must not keep a pointer to it.
  if (!destroyComponentQueue_.empty()) {
    const std::unordered_set<const GameObject*> dying(sub.begin(), sub.end());
    std::erase_if(destroyComponentQueue_,
                  [&](Component* c) { return dying.count(c->gameObject_) > 0; });
  }
  // Children are deleted with the subtree; remove every one from the store.
  for (auto it = sub.rbegin(); it != sub.rend(); ++it) {
    GameObject* g = *it;
    const std::size_t idx = g->storeIndex_;
    std::unique_ptr<GameObject> dead = std::move(store_[idx]);
    if (idx + 1 != store_.size()) {
      store_[idx] = std::move(store_.back());
      store_[idx]->storeIndex_ = idx;
    }
    store_.pop_back();
    // Detach children pointers so that the destructor never walks freed memory.
    dead->transform_.children_.clear();
    dead->transform_.parent_ = nullptr;
  }
}

void Engine::EndOfFrame() {
  // Hooks run here may destroy more; keep going until nothing is left. They count as a
  // pass: a scene swap from OnDestroy would free objects still queued here.
  ++passDepth_;
  while (!destroyComponentQueue_.empty() || !destroyQueue_.empty()) {
    // Both queues are moved out before they are walked, so hooks add to a fresh queue that the
    // outer loop picks up on its next turn.
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (Component* c : comps) {
      // A component of an object that is itself being destroyed is left to DestroyNow, which
      // deletes it with the object.
      if (c->gameObject_ && !c->gameObject_->destroyPending_) DestroyComponentNow(*c);
    }
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    // A queued object may sit inside another queued subtree: take the outermost only.
    std::unordered_set<GameObject*> queued(objs.begin(), objs.end());
    for (GameObject* g : objs) {
      bool inner = false;
      // Destroying a child B and then its parent A queues both; B finds A among its ancestors and
      // is left for DestroyNow(A) to delete.
      for (Transform* p = g->transform_.parent_; p; p = p->parent_)
        if (queued.count(&p->gameObject())) inner = true;
      if (!inner) DestroyNow(*g);
    }
  }
  --passDepth_;

  // Runs with both destroy queues empty and the pass closed, so a scene swap leaves no queued
  // pointers behind.
  StepSceneLoads();
}

// ---------------------------------------------------------------- systems

void Engine::AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system) {
  EngineSystem* raw = system.get();
  raw->engine_ = this;
  systems_[type] = std::move(system);
  // A system made while a phase walks the list (a click handler's first tween, say)
  // joins after that walk.
  if (systemWalks_ > 0)
    pendingSystems_.push_back(raw);
  else
    InsertSystem(raw);
}

// The stable sort keeps systems with equal order() in the sequence in which they were added.
void Engine::InsertSystem(EngineSystem* system) {
  systemOrder_.push_back(system);
  std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                   [](EngineSystem* a, EngineSystem* b) { return a->order() < b->order(); });
}

// Walks can nest, and pending systems are inserted only when the outermost one ends, so
// systemOrder_ does not change under a walk still in progress.
void Engine::EndSystemWalk() {
  if (--systemWalks_ > 0) return;
  for (EngineSystem* s : pendingSystems_) InsertSystem(s);
  pendingSystems_.clear();
}

}  // namespace eng
