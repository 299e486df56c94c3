// Loading a scene file of 5,000 objects: parse, build and resolve references.
// Reports objects per second ("objects_per_second" counter).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneFiles.h"

namespace {

using namespace eng;
using namespace eng::data;

// Generates a scene as JSON text, writes it to a temporary folder, and times opening it by name
// and stepping its builder to the end. The component types here are registered under the names the
// text uses, and their Reflect methods list the same keys the text writes. Registration and the
// file therefore come before the first load. A change to a type name, a field name or an enum name
// has to be made in the generator too.
enum class Kind { ramp, jump, loop };

struct Waypoint {
  Vec3 at{0};
  float wait = 0;
  void Reflect(Visitor& v) {
    v.Field("at", at);
    v.Field("wait", wait);
  }
};

class Piece : public Behaviour {
 public:
  float speed = 1;
  int score = 0;
  std::string label;
  Kind kind = Kind::ramp;
  Color tint;
  std::vector<Waypoint> path;
  Ref<GameObject> next;
  BindingList onHit;
  void Reflect(Visitor& v) {
    v.Field("speed", speed);
    v.Field("score", score);
    v.Field("label", label);
    v.Field("kind", kind);
    v.Field("tint", tint);
    v.Field("path", path);
    v.Field("next", next);
    v.Field("onHit", onHit);
  }
  // Empty on purpose of the data: it gives each onHit binding in the scene a registered operation
  // to name.
  void Hit() {}
};

class Marker : public Component {
 public:
  int value = 0;
  void Reflect(Visitor& v) { v.Field("value", value); }
};

// 50 groups of 100 objects; every object has a transform, and a Piece with a reference
// to its neighbour and a binding, or a Marker.
std::string MakeScene(int objects) {
  std::string s = "{\"objects\": [\n";
  const int perGroup = 100;
  for (int g = 0; g * perGroup < objects; ++g) {
    s += g ? ",\n" : "";
    s += "{\"id\": \"g" + std::to_string(g) + "\", \"name\": \"Group" + std::to_string(g) +
         "\", \"children\": [\n";
    for (int i = 1; i < perGroup && g * perGroup + i < objects; ++i) {
      std::string id = "o" + std::to_string(g) + "_" + std::to_string(i);
      std::string prev =
          i > 1 ? "o" + std::to_string(g) + "_" + std::to_string(i - 1) : "g" + std::to_string(g);
      s += i > 1 ? ",\n" : "";
      s += "{\"id\": \"" + id + "\", \"name\": \"Item" + std::to_string(i) +
           "\", \"layer\": \"Default\", \"transform\": {\"position\": [" + std::to_string(i) +
           ", 1.5, 0], \"rotation\": [0, 0, 15], \"scale\": [1, 1, 1]}, \"components\": [";
      if (i % 2)
        s += "{\"type\": \"Piece\", \"speed\": 2.5, \"score\": " + std::to_string(i) +
             ", \"label\": \"piece\", \"kind\": \"jump\", \"tint\": \"#ff8800\", \"path\": "
             "[{\"at\": [0, 1, 2], \"wait\": 0.5}, {\"at\": [3, 4, 5]}], \"next\": {\"ref\": \"" +
             prev + "\"}, \"onHit\": [{\"target\": {\"ref\": \"" + id +
             "\"}, \"component\": \"Piece\", \"method\": \"Hit\"}]}";
      else
        s += "{\"type\": \"Marker\", \"value\": " + std::to_string(i) + "}";
      s += "]}";
    }
    s += "]}";
  }
  s += "\n]}\n";
  return s;
}

void BM_LoadScene5000(benchmark::State& state) {
  Log::SetEcho(false);
  RegisterEnum<Kind>("Kind", {"ramp", "jump", "loop"});
  Register<Piece>("Piece").Operation("Hit", &Piece::Hit);
  Register<Marker>("Marker");
  const int objects = 5000;
  auto dir = std::filesystem::temp_directory_path() / "sky_bench_data";
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the source opens it.
  std::ofstream(dir / "Big.scene.json") << MakeScene(objects);
  FileSceneSource source(dir.string());
  std::size_t built = 0;
  for (auto _ : state) {
    std::string error;
    auto builder = source.Open("Big", error);
    // Step is called until the builder is finished or a call returns false; the error text then
    // decides whether the benchmark is skipped.
    while (builder && !builder->finished())
      if (!builder->Step(1 << 20, error)) break;
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      // Leaving by break rather than return still reaches the folder removal at the end.
      break;
    }
    auto objs = builder->TakeObjects();
    built = objs.size();
    benchmark::DoNotOptimize(objs.data());
    state.PauseTiming();
    objs.clear();  // freeing the scene is not part of loading it
    state.ResumeTiming();
  }
  state.counters["objects"] = double(built);
  // built is the count from the last load, so multiplying by the iterations gives the total: 5000
  // objects at 20 ms a load read as 250,000 per second.
  state.counters["objects_per_second"] =
      benchmark::Counter(double(built) * double(state.iterations()), benchmark::Counter::kIsRate);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
