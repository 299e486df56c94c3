/*
 * Turns a Replay into bytes and back, in memory or through a file. After the magic line and a JSON
 * header comes a stream of records: the lowest bit of each leading number tells a counted run of
 * quiet frames (0) from a single frame with flags (1). Encoder and decoder both carry the last
 * clock reading and the last step, and must update them at the same points or all later times
 * drift apart. Writer and Reader, like WriteInput and ReadInput, mirror each other field by field,
 * because the stream holds no names.
 */
#include "game/replay/Replay.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"

namespace game {
namespace {

constexpr const char* kMagic = "SKYREPLAY 1\n";
// Checked before any frame is built, because a quiet run of a few bytes can claim a huge number of
// frames.
constexpr std::size_t kMaxFrames = 500'000;  // over two hours at 60 frames a second

// Frame record flags.
enum : unsigned {
  // With neither time flag set, a frame advances by the previous step. All flags together make 31,
  // which is why the decoder refuses 32 and above; a new flag must move that limit too.
  kTimeFloat = 1,   // a float delta from the last reading follows
  kTimeDouble = 2,  // the full reading follows
  kInput = 4,
  kClicks = 8,
  kNoFocus = 16,
};

class Writer {
 public:
  std::string out;
  // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02.
  void U(std::uint64_t v) {
    while (v >= 0x80) {
      out.push_back(char(v | 0x80));
      v >>= 7;
    }
    out.push_back(char(v));
  }
  // Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small negative
  // numbers stay short.
  void I(std::int64_t v) { U(std::uint64_t((v << 1) ^ (v >> 63))); }
  // F and D copy the raw bytes, so a value comes back bit for bit where text might round it.
  void F(float f) {
    char b[4];
    std::memcpy(b, &f, 4);
    out.append(b, 4);
  }
  void D(double d) {
    char b[8];
    std::memcpy(b, &d, 8);
    out.append(b, 8);
  }
  void S(const std::string& s) {
    U(s.size());
    out += s;
  }
};

// Holds a reference, so the string must outlive the reader. A failed read clears ok for good and
// moves to the end, after which every read gives zero or empty; callers can read several fields
// and test ok once.
class Reader {
 public:
  explicit Reader(const std::string& s, std::size_t at) : s_(s), at_(at) {}
  bool ok = true;
  bool done() const { return at_ >= s_.size(); }
  std::uint64_t U() {
    std::uint64_t v = 0;
    // Ten bytes are enough for 64 bits; a tenth byte that still asks for more is an error.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= s_.size()) return Fail();
      const unsigned char c = static_cast<unsigned char>(s_[at_++]);
      v |= std::uint64_t(c & 0x7f) << shift;
      if (!(c & 0x80)) return v;
    }
    return Fail();
  }
  std::int64_t I() {
    const std::uint64_t u = U();
    // Undoes the folding in Writer::I: 3 gives 1 ^ -1, which is -2.
    return std::int64_t(u >> 1) ^ -std::int64_t(u & 1);
  }
  float F() {
    float f = 0;
    if (!Take(&f, 4)) return 0;
    return f;
  }
  double D() {
    double d = 0;
    if (!Take(&d, 8)) return 0;
    return d;
  }
  std::string S() {
    const std::uint64_t n = U();
    // The length is compared with what is left instead of being added to at_, so a huge length
    // cannot overflow. at_ never passes the end, so the subtraction cannot wrap.
    if (!ok || n > s_.size() - at_) {
      Fail();
      return {};
    }
    std::string r = s_.substr(at_, n);
    at_ += n;
    return r;
  }

 private:
  std::uint64_t Fail() {
    ok = false;
    at_ = s_.size();
    return 0;
  }
  bool Take(void* p, std::size_t n) {
    if (s_.size() - at_ < n) {
      Fail();
      return false;
    }
    std::memcpy(p, s_.data() + at_, n);
    at_ += n;
    return true;
  }
  const std::string& s_;
  std::size_t at_;
};

// Each list is preceded by its count. Any change in order or type here needs the same change in
// ReadInput.
void WriteInput(Writer& w, const eng::PendingInput& in) {
  w.U(in.keys.size());
  for (auto& [k, d] : in.keys) {
    w.S(k);
    w.U(d);
  }
  w.U(in.buttons.size());
  // Packs number and state together: button 1 pressed is written as 3, and read back as 3 / 2 and
  // 3 & 1.
  for (auto& [b, d] : in.buttons) w.U(std::uint64_t(b) * 2 + d);
  w.U(in.pointerMoved);
  if (in.pointerMoved) {
    w.F(in.pointer.x);
    w.F(in.pointer.y);
  }
  w.U(in.samples.size());
  for (auto& s : in.samples) {
    w.F(s.position.x);
    w.F(s.position.y);
    w.U(s.down);
    w.I(s.id);
  }
  w.I(in.touchCount);
  w.S(in.text);
  w.U(in.axes.size());
  for (auto& [name, v] : in.axes) {
    w.S(name);
    w.F(v);
  }
}

// The counts come from the file, so each loop also stops once the reader fails; a false count
// cannot run on past the data. The caller learns of the failure through the reader's ok.
void ReadInput(Reader& r, eng::PendingInput& in) {
  const std::uint64_t keys = r.U();
  for (std::uint64_t i = 0; i < keys && r.ok; ++i) {
    // Read into a variable first: C++ does not fix the order of arguments, and the name must leave
    // the stream before its state.
    std::string k = r.S();
    in.keys.emplace_back(std::move(k), r.U() != 0);
  }
  const std::uint64_t buttons = r.U();
  for (std::uint64_t i = 0; i < buttons && r.ok; ++i) {
    const std::uint64_t v = r.U();
    in.buttons.emplace_back(int(v / 2), (v & 1) != 0);
  }
  in.pointerMoved = r.U() != 0;
  if (in.pointerMoved) {
    in.pointer.x = r.F();
    in.pointer.y = r.F();
  }
  const std::uint64_t samples = r.U();
  for (std::uint64_t i = 0; i < samples && r.ok; ++i) {
    eng::PointerSample s;
    s.position.x = r.F();
    s.position.y = r.F();
    s.down = r.U() != 0;
    s.id = int(r.I());
    in.samples.push_back(s);
  }
  in.touchCount = int(r.I());
  in.text = r.S();
  const std::uint64_t axes = r.U();
  for (std::uint64_t i = 0; i < axes && r.ok; ++i) {
    std::string name = r.S();
    in.axes.emplace_back(std::move(name), r.F());
  }
}

}  // namespace

std::string EncodeReplay(const Replay& r) {
  // A manual clock reads exactly n * step at frame n: then the header's step says it all.
  double clockStep = r.frames.empty() || !(r.origin == Replay::Origin{}) ? 0 : r.frames[0].frameStart;
  for (std::size_t i = 0; i < r.frames.size() && clockStep > 0; ++i)
    if (r.frames[i].frameStart != double(i + 1) * clockStep) clockStep = 0;
  // clockStep stays nonzero only if the run has a default origin and every reading matches
  // exactly: 0.25, 0.5, 0.75 gives 0.25, and one odd reading gives 0. The frame count lets the
  // decoder notice a stream cut off neatly between two records.
  nlohmann::json h = {
      {"gameVersion", r.gameVersion}, {"level", r.level},   {"levelHash", r.levelHash},
      {"vehicle", r.vehicle}, {"vehicleName", r.vehicleName}, {"vehicleHash", r.vehicleHash},         {"paint", r.paint},   {"seed", r.seed},
      {"screen", {r.screenWidth, r.screenHeight}},
      {"outcome",
       {{"finished", r.outcome.finished}, {"time", r.outcome.time},
        {"deaths", r.outcome.deaths}, {"coins", r.outcome.coins}}},
      {"ended", r.ended}, {"stateDigest", r.stateDigest},
      {"origin",
       {{"time", r.origin.time}, {"unscaledTime", r.origin.unscaledTime},
        {"realtime", r.origin.realtime}, {"fixedAccumulator", r.origin.fixedAccumulator},
        {"timeScale", r.origin.timeScale}, {"frameCount", r.origin.frameCount}}}, {"frames", r.frames.size()}, {"clockStep", clockStep}};
  Writer w;
  // The decoder ends the header at the first newline. That holds because dump() without an indent
  // writes one line and escapes newlines inside strings.
  w.out = kMagic + h.dump() + "\n";
  double last = r.origin.realtime, step = 0;
  std::uint64_t quiet = 0;  // frames that advance by the last step with nothing else
  // Shifting leaves the lowest bit 0, so 300 quiet frames are written as 600. It must run before
  // each full record and once at the end to keep the frames in order; a count of zero writes
  // nothing.
  auto flush = [&] {
    if (quiet) w.U(quiet << 1);
    quiet = 0;
  };
  for (const ReplayFrame& f : r.frames) {
    // Compared exactly, not within a tolerance, since a replay has to repeat the readings bit for
    // bit.
    const bool sameStep = clockStep > 0 || f.frameStart == last + step;
    const bool plain = f.input.empty() && f.clicks.empty() && f.focus;
    if (sameStep && plain) {
      ++quiet;
      last = f.frameStart;
      continue;
    }
    flush();
    unsigned flags = 0;
    const float delta = float(f.frameStart - last);
    // The short form is used only if adding it back gives the same double: from 1.0 to 1.25 it
    // does, from 0 to 0.1 it does not and the full reading is written.
    if (!sameStep) flags |= last + double(delta) == f.frameStart ? kTimeFloat : kTimeDouble;
    if (!f.input.empty()) flags |= kInput;
    if (!f.clicks.empty()) flags |= kClicks;
    if (!f.focus) flags |= kNoFocus;
    // The lowest bit marks a single frame: input alone is flag 4, written as 9. The payloads
    // follow in fixed order: time, input, clicks.
    w.U((std::uint64_t(flags) << 1) | 1);
    if (flags & kTimeFloat) w.F(delta);
    if (flags & kTimeDouble) w.D(f.frameStart);
    if (flags & kInput) WriteInput(w, f.input);
    if (flags & kClicks) {
      w.U(f.clicks.size());
      for (auto& c : f.clicks) w.S(c);
    }
    // Changes only when a time was written, just as the decoder does it.
    if (!sameStep) step = f.frameStart - last;
    last = f.frameStart;
  }
  flush();
  return w.out;
}

// Works on a local Replay, so `out` stays untouched unless everything was read.
bool DecodeReplay(const std::string& bytes, Replay& out, std::string& error) {
  const std::size_t magic = std::strlen(kMagic);
  if (bytes.compare(0, magic, kMagic) != 0) {
    error = "not a replay file (it does not start with \"SKYREPLAY 1\")";
    return false;
  }
  const std::size_t eol = bytes.find('\n', magic);
  if (eol == std::string::npos) {
    error = "the replay's header line is cut short";
    return false;
  }
  Replay r;
  std::size_t frames = 0;
  double clockStep = 0;
  try {
    const nlohmann::json h = nlohmann::json::parse(bytes.substr(magic, eol - magic));
    r.gameVersion = h.at("gameVersion").get<std::string>();
    r.level = h.at("level").get<std::string>();
    r.levelHash = h.at("levelHash").get<std::string>();
    r.vehicle = h.at("vehicle").get<int>();
    r.paint = h.at("paint").get<int>();
    // Fields read with value(), like the origin block, may be absent and take defaults; one read
    // with at() throws when absent and makes the header damaged.
    r.vehicleName = h.value("vehicleName", "");
    r.vehicleHash = h.value("vehicleHash", "");
    r.seed = h.at("seed").get<std::uint32_t>();
    r.screenWidth = h.at("screen").at(0).get<float>();
    r.screenHeight = h.at("screen").at(1).get<float>();
    const auto& o = h.at("outcome");
    r.outcome.finished = o.at("finished").get<bool>();
    r.outcome.time = o.at("time").get<double>();
    r.outcome.deaths = o.at("deaths").get<int>();
    r.outcome.coins = o.at("coins").get<int>();
    r.stateDigest = h.at("stateDigest").get<std::string>();
    r.ended = h.value("ended", true);
    if (h.contains("origin")) {
      const auto& g = h.at("origin");
      r.origin.time = g.at("time").get<double>();
      r.origin.unscaledTime = g.at("unscaledTime").get<double>();
      r.origin.realtime = g.at("realtime").get<double>();
      r.origin.fixedAccumulator = g.at("fixedAccumulator").get<double>();
      r.origin.timeScale = g.at("timeScale").get<float>();
      r.origin.frameCount = g.at("frameCount").get<std::int64_t>();
      if (r.origin.frameCount < 0) throw std::runtime_error("origin frameCount below zero");
    }
    frames = h.at("frames").get<std::size_t>();
    clockStep = h.value("clockStep", 0.0);
  } catch (const std::exception& e) {
    error = std::string("the replay's header is damaged: ") + e.what();
    return false;
  }
  if (frames > kMaxFrames) {
    error = "the replay claims " + std::to_string(frames) + " frames, more than a run can have";
    return false;
  }
  Reader rd(bytes, eol + 1);
  double last = r.origin.realtime, step = 0;
  // The count is still only the header's claim, so the early allocation is capped; the vector
  // grows if more frames really come.
  r.frames.reserve(std::min<std::size_t>(frames, 100000));
  while (rd.ok && !rd.done()) {
    const std::uint64_t h = rd.U();
    if (!rd.ok) break;
    if (!(h & 1)) {
      const std::uint64_t n = h >> 1;
      // A run may not exceed the frames still owed: with 7 of 10 read, a run of 4 is refused
      // before any is built. The encoder writes no empty run, so zero is damage too.
      if (n == 0 || n > frames - std::min(frames, r.frames.size())) {
        rd.ok = false;
        break;
      }
      for (std::uint64_t i = 0; i < n; ++i) {
        ReplayFrame f;
        f.frameStart = last + step;
        last = f.frameStart;
        r.frames.push_back(std::move(f));
      }
      continue;
    }
    const unsigned flags = unsigned(h >> 1);
    // Refuses unknown flags, two times for one frame, and a frame beyond the header's count.
    if (flags >= 32 || ((flags & kTimeFloat) && (flags & kTimeDouble)) || r.frames.size() >= frames) {
      rd.ok = false;
      break;
    }
    ReplayFrame f;
    if (flags & kTimeFloat)
      f.frameStart = last + double(rd.F());
    else if (flags & kTimeDouble)
      f.frameStart = rd.D();
    else
      f.frameStart = last + step;
    if (flags & kInput) ReadInput(rd, f.input);
    if (flags & kClicks) {
      const std::uint64_t n = rd.U();
      for (std::uint64_t i = 0; i < n && rd.ok; ++i) f.clicks.push_back(rd.S());
    }
    f.focus = !(flags & kNoFocus);
    if (flags & (kTimeFloat | kTimeDouble)) step = f.frameStart - last;
    last = f.frameStart;
    r.frames.push_back(std::move(f));
  }
  // Replaces the summed times by a product, as the encoder tested them: frame 3 at step 0.25 reads
  // 0.75. Repeated addition could gather rounding errors.
  if (clockStep > 0)
    for (std::size_t i = 0; i < r.frames.size(); ++i) r.frames[i].frameStart = double(i + 1) * clockStep;
  if (!rd.ok || r.frames.size() != frames) {
    error = "the replay's frames are damaged or cut short (" + std::to_string(r.frames.size()) +
            " of " + std::to_string(frames) + " read)";
    return false;
  }
  out = std::move(r);
  return true;
}

bool WriteReplayFile(const std::string& path, const Replay& r, std::string& error) {
  return eng::WriteFileAtomic(path, EncodeReplay(r), &error);
}

bool ReadReplayFile(const std::string& path, Replay& out, std::string& error) {
  // Binary mode keeps newline translation on some platforms from altering the frame bytes. An
  // empty file decodes as "not a replay file".
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open replay '" + path + "'";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string why;
  if (!DecodeReplay(ss.str(), out, why)) {
    error = "replay '" + path + "': " + why;
    return false;
  }
  return true;
}

std::string DescribeOutcome(const RunOutcome& o) {
  char buf[160];
  // Only exactly 1 is singular: "1 death", but "0 deaths".
  std::snprintf(buf, sizeof buf, "%s %.2f s, %d death%s, %d coin%s",
                o.finished ? "finished in" : "failed after", o.time, o.deaths,
                o.deaths == 1 ? "" : "s", o.coins, o.coins == 1 ? "" : "s");
  return buf;
}

}  // namespace game
