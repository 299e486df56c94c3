/*
 * Stores a run's poses in time order, gives the blended pose for a moment, and saves or loads the
 * track as a small binary file. Add keeps the samples ordered, which At's binary search relies on,
 * and ReadPoseTrack rebuilds a track through Add after checking each sample.
 */
#include "game/replay/PoseTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/Files.h"

namespace game {
namespace {

constexpr char kMagic[] = "SKYPOSES 1\n";
// The array's terminating zero is left out, so 11 bytes are written and compared.
constexpr std::size_t kMagicLen = sizeof kMagic - 1;
constexpr std::size_t kFloats = 8;
// An hour at 100 frames a second.
constexpr std::uint32_t kMaxSamples = 360000;

}  // namespace

void PoseTrack::Add(double t, const eng::Vec3& position, const eng::Quat& rotation) {
  if (!samples_.empty() && float(t) < samples_.back().t) return;
  // A car standing still (before the start, on the finish) is one stretch: its end moves on.
  const std::size_t n = samples_.size();
  auto same = [&](const PoseSample& s) { return s.position == position && s.rotation == rotation; };
  // Two equal samples must already be stored before the end moves. Equal poses at 0, 1 and 2
  // seconds leave samples at 0 and 2, so At holds the pose between them.
  if (n >= 2 && same(samples_[n - 1]) && same(samples_[n - 2])) {
    samples_[n - 1].t = float(t);
    return;
  }
  samples_.push_back({float(t), position, rotation});
}

PoseSample PoseTrack::At(double t) const {
  if (samples_.empty()) return {};
  const float ft = float(t);
  if (ft <= samples_.front().t) return samples_.front();
  if (ft >= samples_.back().t) return samples_.back();
  // The end checks above guarantee a sample on both sides. With samples at 1.0 and 1.5 seconds, a
  // time of 1.25 gives k = 0.5.
  const auto next = std::upper_bound(samples_.begin(), samples_.end(), ft,
                                     [](float v, const PoseSample& s) { return v < s.t; });
  const PoseSample& b = *next;
  const PoseSample& a = *(next - 1);
  const float span = b.t - a.t;
  const float k = span > 0 ? (ft - a.t) / span : 1.0f;
  PoseSample s;
  s.t = ft;
  s.position = glm::mix(a.position, b.position, k);
  s.rotation = glm::slerp(a.rotation, b.rotation, k);
  return s;
}

bool WritePoseTrack(const std::string& path, const PoseTrack& track, std::string& error) {
  const auto& samples = track.samples();
  std::string bytes(kMagic, kMagicLen);
  const auto count = std::uint32_t(samples.size());
  // The count is stored low byte first: 258 becomes 2, 1, 0, 0.
  unsigned char c[4] = {std::uint8_t(count), std::uint8_t(count >> 8), std::uint8_t(count >> 16),
                        std::uint8_t(count >> 24)};
  bytes.append(reinterpret_cast<const char*>(c), 4);
  for (const PoseSample& s : samples) {
    // ReadPoseTrack takes the floats by position, so both must keep this order, with w first in
    // the rotation.
    const float f[kFloats] = {s.t,          s.position.x, s.position.y, s.position.z,
                              s.rotation.w, s.rotation.x, s.rotation.y, s.rotation.z};
    bytes.append(reinterpret_cast<const char*>(f), sizeof f);
  }
  return eng::WriteFileAtomic(path, bytes, &error);
}

bool ReadPoseTrack(const std::string& path, PoseTrack& out, std::string& error) {
  const eng::FileRead read = eng::ReadWholeFile(path, kMagicLen + 4 + kMaxSamples * kFloats * 4);
  if (read.missing) {
    error = "there is no such file";
    return false;
  }
  if (!read.text) {
    error = read.error;
    return false;
  }
  const std::string& b = *read.text;
  if (b.size() < kMagicLen + 4 || b.compare(0, kMagicLen, kMagic) != 0) {
    error = "it is not a pose track";
    return false;
  }
  const auto* u = reinterpret_cast<const unsigned char*>(b.data() + kMagicLen);
  const std::uint32_t count = u[0] | u[1] << 8 | u[2] << 16 | std::uint32_t(u[3]) << 24;
  // Checked before the size is worked out from it; refusing zero also means an accepted track is
  // never empty.
  if (count == 0 || count > kMaxSamples) {
    error = "it holds " + std::to_string(count) + " samples";
    return false;
  }
  const std::size_t want = kMagicLen + 4 + std::size_t(count) * kFloats * 4;
  // An exact match keeps the copies below inside the buffer. Two samples need 11 + 4 + 64 = 79
  // bytes.
  if (b.size() != want) {
    error = "it is " + std::to_string(b.size()) + " bytes, not the " + std::to_string(want) +
            " its " + std::to_string(count) + " samples need";
    return false;
  }
  PoseTrack track;
  const char* p = b.data() + kMagicLen + 4;
  float last = -INFINITY;
  for (std::uint32_t i = 0; i < count; ++i, p += kFloats * 4) {
    float f[kFloats];
    std::memcpy(f, p, sizeof f);
    for (float v : f)
      if (!std::isfinite(v)) {
        error = "sample " + std::to_string(i) + " is not a number";
        return false;
      }
    const eng::Quat q(f[4], f[5], f[6], f[7]);
    // Add would silently drop a sample that goes back in time, so it is caught here. Equal times
    // pass, and a rotation's length may be off by 0.01.
    if (f[0] < last || std::abs(glm::length(q) - 1.0f) > 0.01f) {
      error =
          "sample " + std::to_string(i) + (f[0] < last ? " goes back in time" : " has no rotation");
      return false;
    }
    last = f[0];
    track.Add(f[0], {f[1], f[2], f[3]}, q);
  }
  // Assigned only after the last sample passes, so a failed read leaves the caller's track as it
  // was.
  out = std::move(track);
  return true;
}

}  // namespace game
