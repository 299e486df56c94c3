#pragma once
// Component types for the data tests: one of every kind of field, and a few operations.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"

namespace datatest {

using namespace eng;
using namespace eng::data;

// SetUpData registers the names in this same order and without values, so a change here has to be
// made there too.
enum class Mode { island, desert, mountain };

struct Sprite {
  std::string pixels;
};

struct Stage {
  float time = 1;
  std::string label;
  Mode mode = Mode::island;
  std::vector<Ref<GameObject>> props;
  void Reflect(Visitor& v) {
    v.Field("time", time);
    v.Field("label", label);
    v.Field("mode", mode);
    v.Field("props", props);
  }
};

class Counter : public Component {
 public:
  int value = 0;
  void Reflect(Visitor& v) { v.Field("value", value); }
  void Add(int n) { value += n; }
};

class Probe : public Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 1;
  double big = 0;
  std::string text;
  Vec2 size{0};
  Vec3 offset{0};
  Vec4 edges{0};
  Quat turn{1, 0, 0, 0};
  Color tint;
  Mode mode = Mode::island;
  std::vector<int> numbers;
  std::vector<Stage> stages;
  Ref<GameObject> target;
  Ref<Counter> counter;
  Ref<Component> anything;
  BindingList onClick;
  AssetRef<Sprite> sprite;
  AssetRef<const GameObject> prefab;
  std::uint32_t mask = 0;
  std::uint32_t lights = 0;  // named bits
  int layerIndex = 0;
  float volume = 0.5f;  // 0..1
  int slot = 1;         // 0..3

  void Reflect(Visitor& v) {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("big", big);
    v.Field("text", text);
    v.Field("size", size);
    v.Field("offset", offset);
    v.Field("edges", edges);
    v.Field("turn", turn);
    v.Field("tint", tint);
    v.Field("mode", mode);
    v.Field("numbers", numbers);
    v.Field("stages", stages);
    v.Field("target", target);
    v.Field("counter", counter);
    v.Field("anything", anything);
    v.Field("onClick", onClick);
    v.Field("sprite", sprite);
    v.Field("prefab", prefab);
    v.LayerMask("mask", mask);
    // The value 4 has no name, so a written 255 is cut to 1 + 2 + 8 = 11. Static, so the table is
    // built once rather than on each visit.
    static const EnumInfo kLights{"light", {{"Red", 1}, {"Green", 2}, {"Blue", 8}, {"All", 11}}};
    v.Flags("lights", lights, kLights);
    v.Layer("layerIndex", layerIndex);
    v.Field("volume", volume, {0, 1});
    v.Field("slot", slot, {0, 3});
  }

  // Bindable operations.
  int pokes = 0;
  float lastFloat = 0;
  bool lastBool = false;
  std::string lastText;
  void Poke() { ++pokes; }
  void SetCount(int n) { count = n; }
  // Writes lastFloat and leaves the reflected speed alone, unlike SetCount, which sets count
  // itself.
  void SetSpeed(float s) { lastFloat = s; }
  void Toggle(bool b) { lastBool = b; }
  // Appends, so the text shows which calls came and in what order.
  void Say(const std::string& s) { lastText += s; }
  void ClearClicks() { onClick.clear(); }

  // Lifecycle probe.
  int awakes = 0;
  void Awake() override { ++awakes; }
};

// A Counter that is also found through Ref<Counter> fields.
class BigCounter : public Counter {};

// A function-local static keeps one instance at one address, which is registered as an asset and
// which the load test compares against.
inline Sprite& Star() {
  static Sprite s{"*"};
  return s;
}

inline std::string FixtureRoot() {
  return std::string(SKY_SOURCE_DIR) + "/tests/engine/data/fixtures";
}

// Registers the test types and points the content root at the fixtures. Idempotent.
inline void SetUpData() {
  // The static initializer runs once per process, so types and operations are registered a single
  // time. What follows it runs on every call and puts shared state back for the next test.
  static bool once = [] {
    RegisterEnum<Mode>("Mode", {"island", "desert", "mountain"});
    Register<Counter>("Counter").Operation("Add", &Counter::Add);
    Register<BigCounter>("BigCounter");
    Register<Probe>("Probe")
        .Operation("Poke", &Probe::Poke)
        .Operation("SetCount", &Probe::SetCount)
        .Operation("SetSpeed", &Probe::SetSpeed)
        .Operation("Toggle", &Probe::Toggle)
        .Operation("Say", &Probe::Say)
        .Operation("ClearClicks", &Probe::ClearClicks);
    RegisterDataBuiltins();
    return true;
  }();
  (void)once;
  AssetRegistry::Register<Sprite>("sprite", "Star", &Star());
  // A name's position is its layer index, so the empty strings hold places: Ground stays 8 and
  // Player 9.
  LayerMask::SetNames({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
                       "Ground", "Player"});
  SetContentRoot(FixtureRoot());
  Prefabs::Clear();
  Log::SetEcho(false);
  Log::Clear();
}

}  // namespace datatest
