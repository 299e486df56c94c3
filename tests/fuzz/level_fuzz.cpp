// Level file reader and builder under libFuzzer: any input must end in a built level or a
// clean refusal that says why, never a crash, a leak or undefined behaviour. Built levels
// are adopted by an engine, stepped, reset and thrown away, so odd layouts go through
// activation, zones and props too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelFile.h"
#include "game/track/RegisterTrackTypes.h"
#include "game/track/TriggerManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    eng::Log::SetEcho(false);
    eng::LayerMask::Load(eng::ContentPath("layers.json"));
    game::RegisterTrackTypes();
    return true;
  }();
  (void)once;
  eng::Log::Clear();
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The checking mode and the strict reader agree: a file is sound for both or for neither.
  const auto faults = game::CheckLevelText(text, "fuzz");
  game::LevelFile file;
  std::vector<std::string> first;
  const bool ok = game::ParseLevel(text, "fuzz", file, first);
  if (ok != faults.empty()) __builtin_trap();
  if (!ok) {
    if (first.empty() || first.front() != faults.front()) __builtin_trap();
    return 0;
  }
  eng::Engine engine;
  std::string error;
  auto built = game::BuildLevelFromFile(engine, file, nullptr, error);
  if (!built || !built->root) __builtin_trap();
  engine.RunFrames(3);
  game::ResetLevel(*built->root);
  engine.Frame();
  engine.Destroy(*built->root);
  engine.Frame();
  return 0;
}
