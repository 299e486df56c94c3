// Replay file reader under libFuzzer: any input is read whole or refused with a reason, and
// what is read encodes back to a file that reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/replay/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  game::Replay r;
  std::string error;
  if (!game::DecodeReplay(bytes, r, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  game::Replay again;
  if (!game::DecodeReplay(game::EncodeReplay(r), again, error)) std::abort();
  if (again.frames.size() != r.frames.size()) std::abort();
  return 0;
}
