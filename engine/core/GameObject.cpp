#include "engine/core/GameObject.h"

#include <atomic>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng {
namespace {
// Shared by all objects. Relaxed order is enough because only the count matters; it does not
// publish any other data.
std::atomic<std::uint32_t> gLayerChanges{0};
}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

// Members are destroyed in reverse order of declaration, so the components go while transform_
// still exists.
GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("SetLayer: layer " + std::to_string(layer) + " of '" + path() +
               "' is outside 0-31; the layer is unchanged");
    return;
  }
  // Setting the same layer again must not raise the counter, or mirrors would compare layers for
  // nothing.
  if (layer_ == layer) return;
  layer_ = layer;
  gLayerChanges.fetch_add(1, std::memory_order_relaxed);
}

std::uint32_t GameObject::layerChanges() {
  return gLayerChanges.load(std::memory_order_relaxed);
}

// Changes only the object's own flag. activeInHierarchy_ is left to the engine, since it also
// depends on the ancestors.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (engine_) engine_->OnActiveChanged(*this);
}

// Walks up and puts each ancestor in front: "Gun" becomes "Turret/Gun", then "Tank/Turret/Gun".
std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent())
    p = t->gameObject().name() + "/" + p;
  return p;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  if (!c) return;
  // The owner is set before the engine hears of the component, because Awake may run at once and
  // use it.
  c->gameObject_ = this;
  // Taken before the move empties c. It stays valid when the vector grows, as the component itself
  // does not move.
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (engine_) engine_->OnComponentAttached(*this, ref);
}

// Component and Behaviour

Transform& Component::transform() const {
  return gameObject_->transform();
}
const std::string& Component::tag() const {
  return gameObject_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
  return gameObject_->CompareTag(tag);
}

const std::string& Component::typeName() const {
  static const std::string none;
  // typeid on *this gives the most derived type; a type that is not registered yields an empty
  // name.
  const ComponentType* t = ComponentTypes::Find(std::type_index(typeid(*this)));
  return t ? t->name : none;
}

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (gameObject_ && gameObject_->engine()) gameObject_->engine()->OnEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Returns 0 when refused. The refused coroutine is then destroyed with the parameter, without
// having run its first step.
RoutineId Behaviour::StartRoutine(Routine routine) {
  Engine* e = gameObject_ ? gameObject_->engine() : nullptr;
  if (!e) {
    Log::Error(
        "StartRoutine: the behaviour is not in a scene yet; start routines from Awake, "
        "Start or later");
    return 0;
  }
  if (!gameObject_->activeInHierarchy()) {
    Log::Error("StartRoutine: '" + gameObject_->path() +
               "' is inactive, so the routine was not started");
    return 0;
  }
  return e->StartRoutine(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineId id) {
  if (gameObject_ && gameObject_->engine()) gameObject_->engine()->StopRoutine(id);
}

void Behaviour::StopAllRoutines() {
  if (gameObject_ && gameObject_->engine()) gameObject_->engine()->StopAllRoutines(*this);
}

bool Behaviour::IsRoutineRunning(RoutineId id) const {
  return gameObject_ && gameObject_->engine() && gameObject_->engine()->IsRoutineRunning(id);
}

// One-shot form: rate 0 and no repeat. Outside an engine the call is dropped without a log line.
void Behaviour::Invoke(std::function<void()> f, float delay) {
  if (gameObject_ && gameObject_->engine())
    gameObject_->engine()->AddInvoke(*this, std::move(f), delay, 0, false);
}

void Behaviour::InvokeRepeating(std::function<void()> f, float delay, float rate) {
  if (gameObject_ && gameObject_->engine())
    gameObject_->engine()->AddInvoke(*this, std::move(f), delay, rate, true);
}

void Behaviour::CancelInvoke() {
  if (gameObject_ && gameObject_->engine()) gameObject_->engine()->CancelInvokes(*this);
}

bool Behaviour::IsInvoking() const {
  return gameObject_ && gameObject_->engine() && gameObject_->engine()->HasInvokes(*this);
}

}  // namespace eng
