#include "game/replay/Replay.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"

namespace game {
namespace {

constexpr const char* kMagic = "SKYREPLAY 1\n";
constexpr std::size_t kMaxFrames = 500'000;  // over two hours at 60 frames a second
// A replay file holds at most kMaxFrames frames of input; a few bytes each, plus clicks.
constexpr std::size_t kMaxReplayBytes = std::size_t(64) << 20;

// What the game itself can record. The clock keeps its seconds in doubles: beyond about
// 1e7 s (four months without a restart) a frame's 0.02 s starts to be lost in rounding.
constexpr double kMaxClockSeconds = 1e7;
constexpr std::int64_t kMaxOriginFrames = 1'000'000'000;
constexpr double kFixedStep = 0.02;  // the engine's fixed step, which the accumulator stays under
constexpr float kMinScreen = 16, kMaxScreen = 16384;  // pixels, either side
constexpr double kMaxRunSeconds = 100'000;
constexpr int kMaxVehicle = 99, kMaxPaint = 99;
constexpr int kMaxCoins = 100'000'000;

std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// "origin.time 1e+39 is outside 0 to 1e+07"; empty when inside (and finite).
std::string Outside(const char* field, double v, double lo, double hi) {
  if (std::isfinite(v) && v >= lo && v <= hi) return "";
  return std::string(field) + " " + Num(v) + " is outside " + Num(lo) + " to " + Num(hi);
}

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

class Reader {
 public:
  explicit Reader(const std::string& s, std::size_t at) : text_(s), at_(at) {}
  bool ok = true;
  bool done() const { return at_ >= text_.size(); }
  std::uint64_t U() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ >= text_.size()) return Fail();
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      v |= std::uint64_t(c & 0x7f) << shift;
      if (!(c & 0x80)) return v;
    }
    return Fail();
  }
  std::int64_t I() {
    const std::uint64_t u = U();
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
    if (!ok || n > text_.size() - at_) {
      Fail();
      return {};
    }
    std::string r = text_.substr(at_, n);
    at_ += n;
    return r;
  }

 private:
  std::uint64_t Fail() {
    ok = false;
    at_ = text_.size();
    return 0;
  }
  bool Take(void* p, std::size_t n) {
    if (text_.size() - at_ < n) {
      Fail();
      return false;
    }
    std::memcpy(p, text_.data() + at_, n);
    at_ += n;
    return true;
  }
  const std::string& text_;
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

enum class Presence {
  kRequired,
  kOptional,   // older replays lack it: missing keeps the default
  kWithGroup,  // required when its object is there ("origin" came later)
};

// The header's one field list: JSON pointer, field, presence. The writer, the reader and the
// bounds all walk it, so a field is added here and nowhere else.
template <class R, class Visit>
void ForEachHeaderField(R& r, Visit&& visit) {
  using P = Presence;
  visit("/gameVersion", r.gameVersion, P::kRequired);
  visit("/level", r.level, P::kRequired);
  visit("/levelHash", r.levelHash, P::kRequired);
  visit("/vehicle", r.vehicle, P::kRequired);
  visit("/vehicleName", r.vehicleName, P::kOptional);
  visit("/vehicleHash", r.vehicleHash, P::kOptional);
  visit("/paint", r.paint, P::kRequired);
  visit("/seed", r.seed, P::kRequired);
  visit("/screen/0", r.screenWidth, P::kRequired);
  visit("/screen/1", r.screenHeight, P::kRequired);
  visit("/outcome/finished", r.outcome.finished, P::kRequired);
  visit("/outcome/time", r.outcome.time, P::kRequired);
  visit("/outcome/deaths", r.outcome.deaths, P::kRequired);
  visit("/outcome/coins", r.outcome.coins, P::kRequired);
  visit("/ended", r.ended, P::kOptional);
  visit("/stateDigest", r.stateDigest, P::kRequired);
  visit("/origin/time", r.origin.time, P::kWithGroup);
  visit("/origin/unscaledTime", r.origin.unscaledTime, P::kWithGroup);
  visit("/origin/realtime", r.origin.realtime, P::kWithGroup);
  visit("/origin/fixedAccumulator", r.origin.fixedAccumulator, P::kWithGroup);
  visit("/origin/timeScale", r.origin.timeScale, P::kWithGroup);
  visit("/origin/frameCount", r.origin.frameCount, P::kWithGroup);
}

// "/origin/timeScale" -> "origin.timeScale", as the messages name a field.
std::string Dotted(const char* pointer) {
  std::string s = pointer[0] == '/' ? pointer + 1 : pointer;
  for (char& c : s)
    if (c == '/') c = '.';
  return s;
}

// Typed reads that refuse what the field cannot hold, instead of wrapping or rounding it.
void ReadValue(const nlohmann::json& v, const char* where, std::string& out) {
  if (!v.is_string()) throw std::runtime_error("member " + Dotted(where) + " is not a string");
  out = v.get<std::string>();
}
void ReadValue(const nlohmann::json& v, const char* where, bool& out) {
  if (!v.is_boolean())
    throw std::runtime_error("member " + Dotted(where) + " is not true or false");
  out = v.get<bool>();
}
void ReadValue(const nlohmann::json& v, const char* where, double& out) {
  if (!v.is_number()) throw std::runtime_error("member " + Dotted(where) + " is not a number");
  out = v.get<double>();
}
void ReadValue(const nlohmann::json& v, const char* where, float& out) {
  double d = 0;
  ReadValue(v, where, d);
  if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
    throw std::runtime_error("member " + Dotted(where) + " " + Num(d) +
                             " is beyond what it can hold");
  out = float(d);
}
template <class Int>
requires std::is_integral_v<Int>
void ReadValue(const nlohmann::json& v, const char* where, Int& out) {
  using L = std::numeric_limits<Int>;
  bool ok = false;
  if (v.is_number_unsigned())
    ok = v.get<std::uint64_t>() <= std::uint64_t(L::max());
  else if (v.is_number_integer())
    ok = v.get<std::int64_t>() >= std::int64_t(L::min()) &&
         (v.get<std::int64_t>() < 0 ||
          std::uint64_t(v.get<std::int64_t>()) <= std::uint64_t(L::max()));
  if (!ok)
    throw std::runtime_error("member " + Dotted(where) + " " + v.dump() +
                             " is not a whole number from " + std::to_string(L::min()) + " to " +
                             std::to_string(L::max()));
  out = v.is_number_unsigned() ? Int(v.get<std::uint64_t>()) : Int(v.get<std::int64_t>());
}

}  // namespace

std::string CheckReplayHeader(const Replay& r) {
  const Replay::Origin& o = r.origin;
  for (const std::string& why :
       {Outside("screen width", r.screenWidth, kMinScreen, kMaxScreen),
        Outside("screen height", r.screenHeight, kMinScreen, kMaxScreen),
        Outside("vehicle", r.vehicle, 1, kMaxVehicle), Outside("paint", r.paint, 1, kMaxPaint),
        Outside("origin.time", o.time, 0, kMaxClockSeconds),
        Outside("origin.unscaledTime", o.unscaledTime, 0, kMaxClockSeconds),
        Outside("origin.realtime", o.realtime, 0, kMaxClockSeconds),
        Outside("origin.fixedAccumulator", o.fixedAccumulator, 0, kFixedStep),
        Outside("origin.frameCount", double(o.frameCount), 0, double(kMaxOriginFrames)),
        Outside("outcome.time", r.outcome.time, 0, kMaxRunSeconds),
        Outside("outcome.deaths", r.outcome.deaths, 0, kMaxCoins),
        Outside("outcome.coins", r.outcome.coins, 0, kMaxCoins)})
    if (!why.empty()) return why;
  // The game's time runs at 1 or stands at 0 (a panel); nothing else is ever recorded.
  if (o.timeScale != 0 && o.timeScale != 1)
    return "origin.timeScale " + Num(o.timeScale) + " is neither 0 nor 1";
  // Scaled time never runs ahead of the unscaled clock.
  if (o.time > o.unscaledTime + 1e-6)
    return "origin.time " + Num(o.time) + " is ahead of origin.unscaledTime " + Num(o.unscaledTime);
  double last = o.realtime;
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const double t = r.frames[i].frameStart;
    if (!std::isfinite(t) || t < last || t > kMaxClockSeconds + double(kMaxFrames))
      return "frame " + std::to_string(i + 1) + "'s clock reading " + Num(t) +
             " is not a reading after the one before (" + Num(last) + ")";
    last = t;
  }
  return "";
}

std::string EncodeReplay(const Replay& r) {
  // A manual clock reads exactly n * step at frame n: then the header's step says it all.
  double clockStep =
      r.frames.empty() || !(r.origin == Replay::Origin{}) ? 0 : r.frames[0].frameStart;
  for (std::size_t i = 0; i < r.frames.size() && clockStep > 0; ++i)
    if (r.frames[i].frameStart != double(i + 1) * clockStep) clockStep = 0;
  nlohmann::json h = nlohmann::json::object();
  ForEachHeaderField(r, [&](const char* pointer, const auto& field, Presence) {
    h[nlohmann::json::json_pointer(pointer)] = field;
  });
  h["frames"] = r.frames.size();
  h["clockStep"] = clockStep;
  Writer w;
  w.out = kMagic + h.dump() + "\n";
  double last = r.origin.realtime, step = 0;
  std::uint64_t quiet = 0;  // frames that advance by the last step with nothing else
  auto flush = [&] {
    if (quiet) w.U(quiet << 1);
    quiet = 0;
  };
  for (const ReplayFrame& f : r.frames) {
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
    if (!sameStep) flags |= last + double(delta) == f.frameStart ? kTimeFloat : kTimeDouble;
    if (!f.input.empty()) flags |= kInput;
    if (!f.clicks.empty()) flags |= kClicks;
    if (!f.focus) flags |= kNoFocus;
    w.U((std::uint64_t(flags) << 1) | 1);
    if (flags & kTimeFloat) w.F(delta);
    if (flags & kTimeDouble) w.D(f.frameStart);
    if (flags & kInput) WriteInput(w, f.input);
    if (flags & kClicks) {
      w.U(f.clicks.size());
      for (auto& c : f.clicks) w.S(c);
    }
    if (!sameStep) step = f.frameStart - last;
    last = f.frameStart;
  }
  flush();
  return w.out;
}

namespace {

// The header line's members into `r`; `frames` is how many frames it claims (at most one more
// than a run can have) and `clockStep` its fixed clock (0: the frames carry their times).
bool DecodeHeader(std::string_view line, Replay& r, std::size_t& frames, double& clockStep,
                  std::string& error) {
  try {
    const nlohmann::json h = nlohmann::json::parse(line);
    if (!h.is_object()) throw std::runtime_error("it is not a JSON object");
    ForEachHeaderField(r, [&](const char* pointer, auto& field, Presence presence) {
      const nlohmann::json::json_pointer at(pointer);
      if (!h.contains(at)) {
        const bool groupMissing =
            presence == Presence::kWithGroup && !h.contains(at.parent_pointer());
        if (presence == Presence::kOptional || groupMissing) return;
        throw std::runtime_error("member " + Dotted(pointer) + " is missing");
      }
      ReadValue(h.at(at), pointer, field);
    });
    std::uint64_t count = 0;
    ReadValue(h.at("frames"), "/frames", count);
    frames = std::size_t(std::min<std::uint64_t>(count, kMaxFrames + 1));
    if (h.contains("clockStep")) ReadValue(h.at("clockStep"), "/clockStep", clockStep);
    if (!std::isfinite(clockStep) || clockStep < 0 || clockStep > 1)
      throw std::runtime_error("member clockStep " + Num(clockStep) + " is not a clock step");
  } catch (const std::exception& e) {
    std::string what = e.what();
    // The library's "[json.exception.out_of_range.406] " tag means nothing to a player.
    if (what.starts_with("[json.exception."))
      if (const auto end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    error = "the replay's header is damaged: " + what;
    return false;
  }
  return true;
}

// The frames after the header, at most `frames` of them, onto `r.frames`; false when what is
// there does not read as frames.
bool DecodeFrames(Reader& rd, std::size_t frames, Replay& r) {
  double last = r.origin.realtime, step = 0;
  r.frames.reserve(std::min<std::size_t>(frames, 100000));
  while (rd.ok && !rd.done()) {
    const std::uint64_t h = rd.U();
    if (!rd.ok) break;
    if (!(h & 1)) {
      // A run of frames that repeat the last one's time step and hold no input.
      const std::uint64_t n = h >> 1;
      if (n == 0 || n > frames - std::min(frames, r.frames.size())) return false;
      for (std::uint64_t i = 0; i < n; ++i) {
        ReplayFrame f;
        f.frameStart = last + step;
        last = f.frameStart;
        r.frames.push_back(std::move(f));
      }
      continue;
    }
    const unsigned flags = unsigned(h >> 1);
    if (flags >= 32 || ((flags & kTimeFloat) && (flags & kTimeDouble)) || r.frames.size() >= frames)
      return false;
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
  return rd.ok;
}

}  // namespace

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
  if (!DecodeHeader(std::string_view(bytes).substr(magic, eol - magic), r, frames, clockStep,
                    error))
    return false;
  if (frames > kMaxFrames) {
    error = "the replay claims " + std::to_string(frames) + " frames, more than a run can have";
    return false;
  }
  Reader rd(bytes, eol + 1);
  const bool read = DecodeFrames(rd, frames, r);
  if (clockStep > 0)
    for (std::size_t i = 0; i < r.frames.size(); ++i)
      r.frames[i].frameStart = double(i + 1) * clockStep;
  if (!read || r.frames.size() != frames) {
    error = "the replay's frames are damaged or cut short (" + std::to_string(r.frames.size()) +
            " of " + std::to_string(frames) + " read)";
    return false;
  }
  if (const std::string why = CheckReplayHeader(r); !why.empty()) {
    error = "the replay holds what this game cannot record: " + why;
    return false;
  }
  out = std::move(r);
  return true;
}

bool WriteReplayFile(const std::string& path, const Replay& r, std::string& error) {
  return eng::WriteFileAtomic(path, EncodeReplay(r), &error);
}

bool ReadReplayFile(const std::string& path, Replay& out, std::string& error) {
  const eng::FileRead read = eng::ReadWholeFile(path, kMaxReplayBytes);
  if (!read.text) {
    error = "cannot read replay '" + path +
            "': " + (read.missing ? "there is no such file" : read.error);
    return false;
  }
  std::string why;
  if (!DecodeReplay(*read.text, out, why)) {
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
