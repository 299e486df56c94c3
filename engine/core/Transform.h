#pragma once
// Transform: an object's place in the hierarchy and its pose. Local position, rotation
// and scale are stored; the world pose is derived and cached, and marked dirty for the
// whole subtree when anything above changes. Axes and Euler order: see Math.h.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class GameObject;
class Transform;

// Told when a watched transform's world pose changes (also through a parent): once for the
// first change after the pose was last read, since later ones show in the same reading. A
// watcher stops watching before it or the transform goes.
class TransformWatcher {
 public:
  virtual void WorldPoseChanged(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Hierarchy. Children keep their order; a prefab or scene file fixes it.
  Transform* parent() const { return parent_; }
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const;  // nullptr when out of range
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Keeps the world pose unless worldPositionStays is false.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  bool IsChildOf(const Transform& other) const;  // true for itself too
  Transform* Find(std::string_view path) const;  // "Child/Grandchild", inactive too

  // Local pose.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const;
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& degrees);

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& degrees);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const;  // +Z of this transform in world space
  Vec3 up() const;       // +Y
  Vec3 right() const;    // +X

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const;  // rotation only
  Vec3 InverseTransformDirection(const Vec3& d) const;

  enum class Space { Self, World };
  void Translate(const Vec3& delta, Space space = Space::Self);
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3(0, 1, 0));

  // Rises every time the world pose changes (for systems that mirror it, such as physics).
  std::uint32_t worldVersion() const { return version_; }
  // Lets a mirror of the pose skip the transforms that did not move (see TransformWatcher).
  void AddWatcher(TransformWatcher* w);
  void RemoveWatcher(TransformWatcher* w);

 private:
  friend class GameObject;
  friend class Engine;
  void MarkDirty();
  void Clean() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  std::uint32_t version_ = 0;
  std::vector<TransformWatcher*> watchers_;
};

}  // namespace eng
