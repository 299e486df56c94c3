// Prints what the stock car does on the kit's test pieces, frame by frame, for tuning:
//   car_telemetry jump | ramp | drop HEIGHT | rest
// Columns: time, z, y, forward speed, vertical speed, pitch (degrees, nose up positive),
// wheels on the ground, mean suspension compression.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "vehiclekit/CarController.h"
#include "vehiclekit/CarFactory.h"

namespace {

void Row(float t, eng::GameObject& car) {
  auto* ctl = car.GetComponent<vkit::CarController>();
  auto* rb = car.GetComponent<eng::Rigidbody>();
  int g = 0;
  float c = 0;
  for (auto* w : ctl->wheels()) {
    g += w->isGrounded();
    c += w->compression();
  }
  eng::Vec3 f = car.transform().forward();
  float pitch = std::atan2(f.y, f.z) / eng::kDegToRad;
  eng::Vec3 p = car.transform().position();
  std::printf("%6.2f z %7.2f y %6.2f v %6.2f vy %6.2f pitch %7.1f wheels %d comp %.3f", t, p.z, p.y,
              ctl->forwardSpeed(), rb->velocity().y, pitch, g, c / 4.0f);
  if (std::getenv("WHEELS") != nullptr)
    for (auto* w : ctl->wheels()) {
      eng::WheelHit h;
      bool on = w->GetGroundHit(h);
      std::printf(" %.3f@%.2f:%s", w->compression(), on ? h.point.y : 99.0f,
                  on && h.collider ? h.collider->gameObject().name().c_str() : "-");
    }
  if (std::getenv("WHEELS") != nullptr) {
    eng::Vec3 e = eng::QuatToEuler(car.transform().rotation());
    std::printf(" x %.4f euler %.2f %.2f %.2f", p.x, e.x, e.y, e.z);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  eng::Log::SetEcho(false);
  std::string what = argc > 1 ? argv[1] : "jump";
  eng::Engine engine;
  eng::GameObject* car = nullptr;
  int frames = 600, every = 5;
  float throttle = 1;
  if (what == "jump") {
    vkit::BuildTestTrack(engine);
    car = &vkit::BuildCar(engine, {0, 0.3f, -10});
  } else if (what == "ramp") {
    vkit::BuildPiece(engine, {0, 0, 0}, {8, 1, 30});
    const float rad = 20.0f * eng::kDegToRad;
    vkit::BuildPiece(engine, {0, std::sin(rad) * 12.5f, 12 + std::cos(rad) * 12.5f}, {8, 1, 25},
                     -20);
    vkit::BuildPiece(engine, {0, std::sin(rad) * 25, 12 + std::cos(rad) * 25 + 100}, {8, 1, 200});
    car = &vkit::BuildCar(engine, {0, 0.3f, 0});
  } else if (what == "drop") {
    float h = argc > 2 ? float(std::atof(argv[2])) : 5.0f;
    vkit::BuildPiece(engine, {0, 0, 0}, {10, 1, 400});
    car = &vkit::BuildCar(engine, {0, h, 0});
    throttle = 0;
    frames = 200;
    every = 2;
  } else {
    vkit::BuildPiece(engine, {0, 0, 0}, {10, 1, 40});
    car = &vkit::BuildCar(engine, {0, 0.6f, 0});
    throttle = 0;
    frames = 300;
    every = 25;
  }
  auto* ctl = car->GetComponent<vkit::CarController>();
  ctl->settings.useInputAxes = false;
  ctl->SetScriptedInput(throttle);
  // Overrides for trying settings without a rebuild.
  if (const char* v = std::getenv("TORQUE")) ctl->settings.maxMotorTorque = float(std::atof(v));
  if (const char* v = std::getenv("MAXSPEED")) ctl->settings.maxSpeed = float(std::atof(v));
  if (const char* v = std::getenv("DAMPER"))
    for (auto* w : ctl->wheels()) w->settings.suspensionSpring.damper = float(std::atof(v));
  for (int i = 0; i < frames; ++i) {
    engine.RunFrames(1);
    if (i % every == 0) Row(float(i + 1) * 0.02f, *car);
  }
  return 0;
}
