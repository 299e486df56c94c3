// Scene file parser under libFuzzer: any input must end in a built scene or a clean
// error, never a crash, a leak or undefined behaviour. Built scenes are adopted by an
// engine, stepped and thrown away, so odd trees go through activation too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"

namespace {

using namespace eng;
using namespace eng::data;

enum class Mode { a, b };

struct Item {
  int n = 0;
  std::vector<Ref<GameObject>> refs;
  void Reflect(Visitor& v) {
    v.Field("n", n);
    v.Field("refs", refs);
  }
};

class Thing : public Component {
 public:
  int value = 0;
  void Reflect(Visitor& v) { v.Field("value", value); }
  void Add(int n) { value += n; }
};

class Fuzzy : public Behaviour {
 public:
  bool flag = false;
  float f = 0;
  std::string s;
  Vec3 v3{0};
  Quat q{1, 0, 0, 0};
  Color c;
  Mode mode = Mode::a;
  std::vector<Item> items;
  std::vector<std::vector<int>> grid;
  Ref<GameObject> target;
  Ref<Thing> thing;
  BindingList onClick;
  AssetRef<const GameObject> prefab;
  std::uint32_t mask = 0;
  void Reflect(Visitor& v) {
    v.Field("flag", flag);
    v.Field("f", f);
    v.Field("text", s);
    v.Field("v3", v3);
    v.Field("q", q);
    v.Field("c", c);
    v.Field("mode", mode);
    v.Field("items", items);
    v.Field("grid", grid);
    v.Field("target", target);
    v.Field("counter", thing);
    v.Field("onClick", onClick);
    v.Field("prefab", prefab);
    v.LayerMask("mask", mask);
  }
  void Poke() {}
  void Set(float x) { f = x; }
};

void SetUpOnce() {
  static bool once = [] {
    Log::SetEcho(false);
    RegisterEnum<Mode>("Mode", {"a", "b"});
    Register<Thing>("Counter").Operation("Add", &Thing::Add);
    Register<Fuzzy>("Probe").Operation("Poke", &Fuzzy::Poke).Operation("Set", &Fuzzy::Set);
    RegisterDataBuiltins();
    LayerMask::SetNames({"Default", "UI", "Ground"});
    // Prefab instances in the input read the test fixtures' prefabs, whose Probe and
    // Counter types these stand in for.
    SetContentRoot("tests/engine/data/fixtures");
    return true;
  }();
  (void)once;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  Log::Clear();
  auto builder = SceneFromText(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  std::string error;
  bool ok = true;
  while (ok && !builder->finished()) ok = builder->Step(7, error);
  if (!ok) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  Engine engine;
  engine.Adopt(builder->TakeObjects());
  for (auto* f : engine.FindObjectsOfType<Fuzzy>(true)) InvokeAll(f->onClick);
  engine.Frame();
  for (GameObject* root : std::vector<GameObject*>(engine.roots())) engine.Destroy(*root);
  engine.Frame();
  return 0;
}
