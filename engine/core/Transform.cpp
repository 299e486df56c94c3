#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[index];
}

// A root's index is its place in the engine's root list; a detached root gives 0.
int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto& s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
  }
  if (Engine* e = owner_->engine()) {
    auto& r = e->roots();
    return int(std::find(r.begin(), r.end(), owner_) - r.begin());
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order is the scene's; not needed by the game
  auto& s = parent_->children_;
  // Removed first, so the index refers to the list without this node: moving A to 2 in A B C D
  // gives B C A D. The clamp allows the end position.
  s.erase(std::find(s.begin(), s.end(), this));
  index = std::clamp(index, 0, int(s.size()));
  s.insert(s.begin() + index, this);
  if (Engine* e = owner_->engine()) e->MarkHierarchyChanged();
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A node counts as its own child here, which is how SetParent also refuses to parent a node to
// itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Takes one name per level: "Arm/Hand" looks for a child "Arm", then for "Hand" below it. The
// first match at a level is final, with no return to a later sibling of the same name. An empty
// path gives this node.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("SetParent: '" + owner_->path() + "' cannot become a child of its own descendant '" +
               parent->owner_->path() + "'");
    return;
  }
  // The world pose must be read before the links change, since it is worked out through the old
  // parent.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  const bool wasActive = owner_->activeInHierarchy();

  if (parent_) {
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);

  if (worldPositionStays) {
    if (parent_) {
      // World rotation is parent * local, so the local one is inverse(parent) * world.
      const Quat inv = glm::inverse(parent_->rotation());
      localRotation_ = glm::normalize(inv * worldRot);
      localPosition_ = parent_->InverseTransformPoint(worldPos);
      const Vec3 ps = parent_->lossyScale();
      // A world scale of 6 under a parent scale of 2 gives a local 3. A zero parent axis has no
      // inverse, so that axis gets 0 instead of a division by zero.
      localScale_ = Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                         ps.z != 0 ? worldScale.z / ps.z : 0);
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // position() above left this node clean, so the call does not return early and the whole subtree
  // is marked.
  MarkDirty();

  if (Engine* e = owner_->engine()) {
    e->OnRootsChanged(*owner_);
    e->MarkHierarchyChanged();
    // Worked out from the new parent because activeInHierarchy() returns a stored flag. The engine
    // is called only if the move changes the result, as when an active object goes under an
    // inactive parent.
    const bool nowActive =
        owner_->activeSelf() && (!parent_ || parent_->owner_->activeInHierarchy());
    if (nowActive != wasActive) e->OnActiveChanged(*owner_);
  }
}

void Transform::MarkDirty() {
  if (dirty_) return;  // a dirty node's subtree is dirty already
  dirty_ = true;
  // Rises on each change from clean to dirty, so a reader can compare versions to learn whether
  // its copy of the pose is stale.
  ++version_;
  // A watcher must not add or remove watchers of this node from the callback, as that would
  // invalidate this loop.
  for (TransformWatcher* w : watchers_) w->WorldPoseChanged(*this);
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::AddWatcher(TransformWatcher* w) {
  if (std::find(watchers_.begin(), watchers_.end(), w) == watchers_.end()) watchers_.push_back(w);
}

void Transform::RemoveWatcher(TransformWatcher* w) {
  std::erase(watchers_, w);
}

void Transform::Clean() const {
  if (!dirty_) return;
  const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    // The parent must be current before its matrix is used; the recursion ends at the first clean
    // ancestor or the root.
    parent_->Clean();
    world_ = parent_->world_ * local;
    // Rotation is kept apart from the matrix, whose scale would distort a rotation read back from
    // it.
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  dirty_ = false;  // force the version bump and the subtree walk
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  dirty_ = false;
  MarkDirty();
}
void Transform::SetLocalEulerAngles(const Vec3& degrees) {
  SetLocalRotation(EulerToQuat(degrees));
}
Vec3 Transform::localEulerAngles() const {
  return QuatToEuler(localRotation_);
}

Vec3 Transform::position() const {
  Clean();
  return Vec3(world_[3]);
}
Quat Transform::rotation() const {
  Clean();
  return worldRotation_;
}
Vec3 Transform::eulerAngles() const {
  return QuatToEuler(rotation());
}
// Multiplies the local scales axis by axis up to the root: 3 under 2 gives 6. Rotations between
// levels are ignored, so it is only approximate when a rotated child has an unevenly scaled
// ancestor.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

// The parent's inverse matrix undoes its position, rotation and scale together; a root's local
// position is its world position.
void Transform::SetPosition(const Vec3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
void Transform::SetEulerAngles(const Vec3& degrees) {
  SetRotation(EulerToQuat(degrees));
}
// The order does not matter, as each local value depends only on the parent's pose.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::forward() const {
  return rotation() * Vec3(0, 0, 1);
}
Vec3 Transform::up() const {
  return rotation() * Vec3(0, 1, 0);
}
Vec3 Transform::right() const {
  return rotation() * Vec3(1, 0, 0);
}

const Mat4& Transform::localToWorldMatrix() const {
  Clean();
  return world_;
}
Mat4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}
Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(localToWorldMatrix() * Vec4(p, 1));
}
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocalMatrix() * Vec4(p, 1));
}
// Applies rotation only, so the length of d is kept whatever the scale; TransformPoint also
// applies scale and position.
Vec3 Transform::TransformDirection(const Vec3& d) const {
  return rotation() * d;
}
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
  return glm::inverse(rotation()) * d;
}

// In Self space the delta turns with the node but is not scaled, so its length is in world units.
void Transform::Translate(const Vec3& delta, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

// Multiplying on the right turns about the node's own axes, on the left about the world axes.
void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
  const Quat r = EulerToQuat(eulerDegrees);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * rotation());
}

// The axis is normalised in AngleAxis, so it may have any length except zero.
void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
  const Quat r = AngleAxis(degrees, axis);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  const Vec3 dir = worldPoint - position();
  // A point at the node's own position gives no direction, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(LookRotation(dir, worldUp));
}

}  // namespace eng
