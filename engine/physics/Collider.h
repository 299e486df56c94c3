#pragma once
// Colliders: the shapes of game objects in the physics world, and what a contact reports.
// A collider without a Rigidbody above it is static and follows its transform when a tween
// or a parent moves it; the colliders below a Rigidbody form that body's compound shape.
// Only colliders that are enabled and on active objects are in the world.
//
// Sizes are in the object's local units and scale with the transform's world scale.
// A collider on a child object that moves relative to its body moves in the body at the
// next step; rescaling it there takes a SetEnabled(false) / SetEnabled(true).

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/data/Assets.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng::data {
class Visitor;
}  // namespace eng::data

namespace eng {

class Rigidbody;
class PhysicsSystem;

// The configured fields every collider shares, as written in scene and prefab files;
// Instantiate copies the record whole (a shape's own fields are plain members beside it).
struct ColliderSettings {
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  float friction = 0.6f;
  float bounciness = 0.0f;

  void Reflect(data::Visitor& v);
};

class Collider : public Behaviour, private TransformWatcher {
 public:
  Collider() = default;
  ~Collider() override;

  const ColliderSettings& settings() const { return settings_; }
  bool isTrigger() const { return settings_.isTrigger; }
  void SetIsTrigger(bool trigger);
  const Vec3& center() const { return settings_.center; }
  void SetCenter(const Vec3& c);
  float friction() const { return settings_.friction; }
  float bounciness() const { return settings_.bounciness; }
  void SetMaterial(float friction, float bounciness);

  // The body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Reflect(data::Visitor& v);

  // The shape of this collider placed in `frame` (position and rotation of the frame it
  // is expressed in, the collider's own object's for a static one).
  ShapeDef MakeShape() const;

 protected:
  virtual void FillShape(ShapeDef& shape) const = 0;
  // Tells the physics system the shape changed.
  void ShapeChanged();
  // A collider with its own world object is told when its transform moves.
  void WorldPoseChanged(Transform& t) override;

 private:
  friend class PhysicsSystem;
  ColliderSettings settings_;

  // The collider's place in the physics system: a copy starts outside any world.
  struct WorldLink {
    PhysicsSystem* system = nullptr;
    BodyId solo = kNoBody;  // own object in the world: a static collider or any trigger
    std::uint32_t version = 0;
    Vec3 builtScale{1, 1, 1};
    int layer = 0;
    bool registered = false;
    bool moved = false;     // queued for the next sync
    std::uint64_t seq = 0;  // order among the system's solo colliders
  };
  Fresh<WorldLink> link_;
};

class BoxCollider : public Collider {
 public:
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& s);
  void Reflect(data::Visitor& v);

 protected:
  void FillShape(ShapeDef& shape) const override;

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  void Reflect(data::Visitor& v);

 protected:
  void FillShape(ShapeDef& shape) const override;

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  float radius() const { return radius_; }
  float height() const { return height_; }      // end to end
  int direction() const { return direction_; }  // 0 X, 1 Y, 2 Z
  void SetRadius(float r);
  void SetHeight(float h);
  void SetDirection(int axis);
  void Reflect(data::Visitor& v);

 protected:
  void FillShape(ShapeDef& shape) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A triangle mesh, or its convex hull when `convex` is set. A moving body always uses the
// hull. The mesh data is shared, not copied; scene files name a mesh registered with
// eng::data::AssetRegistry under the kind "collisionMesh" (RegisterCollisionMesh).
class MeshCollider : public Collider {
 public:
  bool convex() const { return convex_; }
  void SetConvex(bool c);
  const std::shared_ptr<const MeshData>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const MeshData> mesh);
  void Reflect(data::Visitor& v);

 protected:
  void FillShape(ShapeDef& shape) const override;

 private:
  bool convex_ = false;
  std::shared_ptr<const MeshData> mesh_;
  data::AssetRef<MeshData> meshAsset_;
};

// Makes `mesh` loadable by name from scene files; it must outlive the registration.
void RegisterCollisionMesh(std::string name, MeshData* mesh);

struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // from the other collider toward this one
  float separation = 0.0f;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives: the other side of the contact.
struct Collision {
  GameObject* gameObject = nullptr;  // the other collider's object
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the other's body, if any
  Transform* transform = nullptr;
  Vec3 relativeVelocity{0, 0, 0};  // the other's velocity minus this one's, before impact
  std::vector<ContactPoint> contacts;

  int contactCount() const { return int(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts.at(std::size_t(i)); }
};

}  // namespace eng
