// One track's physics load, stepped through our layer and through bare Bullet:
// N static pieces (0, 300, 1000 or 3000; the track the car drives on and then the platform
// the wreck lies on), 30 kinematic pieces moving every step, one car on ray-cast wheels and
// 40 loose wreck spheres, 3000 steps of 0.02 s. Reports the median microseconds per step of
// each and their ratio. Both worlds are built and stepped in the same run, interleaved.
// A second benchmark times tearing down a scene of 3000 static pieces.
//
//   bench_physics --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"

namespace {

constexpr int kSteps = 3000;
constexpr float kDt = 0.02f;
constexpr int kKinematic = 30, kSpheres = 40;

// The shared layout: where every piece goes.
struct Layout {
  struct Box {
    eng::Vec3 center, half;
  };
  std::vector<Box> statics;
  std::vector<Box> kinematics;
  std::vector<eng::Vec3> spheres;
  explicit Layout(int staticPieces) {
    // Track pieces end to end along +Z, then the platform the wreck lies on.
    for (int i = 0; i < staticPieces - 1; ++i)
      statics.push_back({{0, -0.5f, 10.0f * float(i)}, {3, 0.5f, 5}});
    if (staticPieces > 0) statics.push_back({{20, -0.5f, 40}, {6, 0.5f, 30}});
    for (int i = 0; i < kKinematic; ++i)
      kinematics.push_back({{(i % 2 ? 8.0f : -8.0f), 2, 40.0f * float(i)}, {2, 0.25f, 4}});
    for (int i = 0; i < kSpheres; ++i)
      spheres.push_back({20.0f + float(i % 5) - 2.0f, 1.0f + float(i / 10) * 1.2f,
                         20.0f + float((i / 5) % 2) * 10.0f + float(i % 3)});
  }
  static eng::Vec3 KinematicAt(const Box& b, int step, int index) {
    float t = float(step) * kDt;
    return b.center + eng::Vec3(0, 1.5f * std::sin(t * 1.3f + float(index)), 0);
  }
};

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Our layer: game objects with components, stepped by the physics system.
struct OurWorld {
  eng::Engine engine;
  eng::PhysicsSystem* system = nullptr;
  std::vector<eng::Transform*> movers;
  std::vector<Layout::Box> moverBoxes;
  vkit::CarController* car = nullptr;
  int step = 0;

  explicit OurWorld(const Layout& l) {
    for (const auto& b : l.statics) {
      auto& go = engine.CreateGameObject("Piece");
      go.transform().SetPosition(b.center);
      go.AddComponent<eng::BoxCollider>().SetSize(b.half * 2.0f);
    }
    for (const auto& b : l.kinematics) {
      auto& go = engine.CreateGameObject("Mover");
      go.transform().SetPosition(b.center);
      go.AddComponent<eng::BoxCollider>().SetSize(b.half * 2.0f);
      go.AddComponent<eng::Rigidbody>().SetIsKinematic(true);
      movers.push_back(&go.transform());
      moverBoxes.push_back(b);
    }
    for (const auto& p : l.spheres) {
      auto& go = engine.CreateGameObject("Wreck");
      go.transform().SetPosition(p);
      go.AddComponent<eng::SphereCollider>().SetRadius(0.4f);
      go.AddComponent<eng::Rigidbody>().SetMass(30);
    }
    eng::GameObject& c = vkit::BuildCar(engine, {0, 0.3f, 0});
    car = c.GetComponent<vkit::CarController>();
    car->settings.useInputAxes = false;
    car->SetScriptedInput(1);
    car->Update();
    system = &engine.System<eng::PhysicsSystem>();
    system->Flush();
  }
  void Step() {
    ++step;
    for (std::size_t i = 0; i < movers.size(); ++i)
      movers[i]->SetPosition(Layout::KinematicAt(moverBoxes[i], step, int(i)));
    car->FixedUpdate();
    system->FixedStep(kDt);
  }
};

// Bare Bullet with the same shapes; the car is a compound on four spring rays.
struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btRigidBody*> movers;
  std::vector<Layout::Box> moverBoxes;
  btRigidBody* car = nullptr;
  int step = 0;

  btRigidBody* Body(btCollisionShape* s, float mass, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) s->calculateLocalInertia(mass, inertia);
    auto body = std::make_unique<btRigidBody>(mass, nullptr, s, inertia);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    btRigidBody* raw = body.get();
    objects.push_back(std::move(body));
    return raw;
  }

  // The same body settings as our world gives its bodies, so that the two simulate the
  // same thing: sleep thresholds and the swept sphere against tunnelling.
  bool matched = true;
  void Match(btRigidBody* b, float smallestHalfExtent) const {
    if (!matched) return;
    b->setSleepingThresholds(0.1f, 0.1f);
    b->setCcdMotionThreshold(smallestHalfExtent * 0.5f);
    b->setCcdSweptSphereRadius(smallestHalfExtent * 0.8f);
    b->setFlags(0);
  }

  // mode 0: Bullet's world defaults, our body settings; 1: bounds refreshed only for what
  // moves, as our world does (Bullet refreshes every active object, so the static pieces
  // are put to sleep); 2: Bullet's defaults for bodies too (sleeping at 0.8 m/s, no swept
  // spheres), which simulates less than our layer does.
  BareWorld(const Layout& l, int mode) : matched(mode != 2) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(mode != 1);
    for (const auto& b : l.statics) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      o->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z)));
      world.addCollisionObject(o.get());
      if (mode == 1) o->forceActivationState(ISLAND_SLEEPING);
      objects.push_back(std::move(o));
    }
    for (const auto& b : l.kinematics) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
      btRigidBody* k = Body(shapes.back().get(), 0, btVector3(b.center.x, b.center.y, b.center.z));
      k->setCollisionFlags(k->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      k->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(k);
      movers.push_back(k);
      moverBoxes.push_back(b);
    }
    shapes.push_back(std::make_unique<btSphereShape>(0.4f));
    btCollisionShape* sphere = shapes.back().get();
    for (const auto& p : l.spheres) {
      btRigidBody* b = Body(sphere, 30, btVector3(p.x, p.y, p.z));
      Match(b, 0.4f);
      world.addRigidBody(b);
    }
    auto compound = std::make_unique<btCompoundShape>();
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.3f, 2.0f)));
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.15f, 0)),
                            shapes.back().get());
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.75f, 0.25f, 0.95f)));
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.7f, -0.3f)),
                            shapes.back().get());
    btCompoundShape* cs = compound.get();
    shapes.push_back(std::move(compound));
    car = Body(cs, 1200, btVector3(0, 0.9f, 0));
    car->setLinearFactor(btVector3(0, 1, 1));
    car->setAngularFactor(btVector3(1, 0, 0));
    Match(car, 0.55f);
    world.addRigidBody(car);
  }

  void Step() {
    ++step;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      eng::Vec3 p = Layout::KinematicAt(moverBoxes[i], step, int(i));
      movers[i]->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    }
    const btTransform& t = car->getWorldTransform();
    for (int w = 0; w < 4; ++w) {
      btVector3 mount = t * btVector3(w % 2 ? 0.85f : -0.85f, -0.25f, w < 2 ? 1.4f : -1.4f);
      btVector3 down = t.getBasis() * btVector3(0, -1, 0);
      btVector3 to = mount + down * 0.75f;
      btCollisionWorld::ClosestRayResultCallback cb(mount, to);
      world.rayTest(mount, to, cb);
      if (cb.hasHit()) {
        float compression = (1.0f - cb.m_closestHitFraction) * 0.75f;
        btVector3 rel = mount - car->getCenterOfMassPosition();
        float closing = -car->getVelocityInLocalPoint(rel).dot(-down);
        btVector3 f = -down * std::max(0.0f, 27000.0f * compression + 3400.0f * closing);
        f += (t.getBasis() * btVector3(0, 0, 1)) * 2000.0f;
        car->applyForce(f, rel);
        car->activate();
      }
    }
    world.stepSimulation(kDt, 0, kDt);
  }
};

template <class World>
double Time(World& w) {
  auto a = std::chrono::steady_clock::now();
  w.Step();
  auto b = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(b - a).count();
}

void BM_TrackStep(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const int mode = int(state.range(0));
  const Layout layout(int(state.range(1)));
  double ours = 0, bare = 0;
  for (auto _ : state) {
    OurWorld o(layout);
    BareWorld b(layout, mode);
    std::vector<double> to, tb;
    to.reserve(kSteps);
    tb.reserve(kSteps);
    for (int i = 0; i < kSteps; ++i) {
      // Alternate which goes first so that neither always gets the warmer cache.
      if (i % 2) {
        to.push_back(Time(o));
        tb.push_back(Time(b));
      } else {
        tb.push_back(Time(b));
        to.push_back(Time(o));
      }
    }
    ours = Median(to);
    bare = Median(tb);
    benchmark::DoNotOptimize(o.car->forwardSpeed());
  }
  state.counters["ours_us"] = ours;
  state.counters["bare_us"] = bare;
  state.counters["ratio"] = ours / bare;
}
BENCHMARK(BM_TrackStep)
    ->ArgsProduct({{0, 1, 2}, {0, 300, 1000, 3000}})
    ->ArgNames({"mode", "statics"})
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// A scene of static pieces torn down: every collider leaves the world.
void BM_Teardown(benchmark::State& state) {
  eng::Log::SetEcho(false);
  const int pieces = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<eng::Engine>();
    for (int i = 0; i < pieces; ++i) {
      auto& go = engine->CreateGameObject("Piece");
      go.transform().SetPosition({0, -0.5f, 10.0f * float(i)});
      go.AddComponent<eng::BoxCollider>().SetSize({6, 1, 10});
    }
    engine->System<eng::PhysicsSystem>().Flush();
    state.ResumeTiming();
    engine.reset();
  }
  state.counters["pieces"] = pieces;
}
BENCHMARK(BM_Teardown)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
