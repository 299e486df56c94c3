#pragma once
// A pose track: where the driven vehicle was at each frame of a run (time since the level
// started, position, rotation). Made by playing an input replay headless; the ghost car
// follows it. A small binary file: "SKYPOSES 1\n", the sample count, then 8 floats a sample.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

struct PoseSample {
  float t = 0;
  eng::Vec3 position{0};
  eng::Quat rotation{1, 0, 0, 0};
};

class PoseTrack {
 public:
  // Samples must come in time order; one at an earlier time than the last is dropped. A run
  // of equal poses keeps only its first and last sample.
  void Add(double t, const eng::Vec3& position, const eng::Quat& rotation);
  // The pose at time `t`, between the samples around it; before the first and after the last
  // the end poses hold.
  PoseSample At(double t) const;
  bool empty() const { return samples_.empty(); }
  double duration() const { return samples_.empty() ? 0 : samples_.back().t; }
  const std::vector<PoseSample>& samples() const { return samples_; }

 private:
  std::vector<PoseSample> samples_;
};

// Written atomically. False with `error` set when it cannot be written.
bool WritePoseTrack(const std::string& path, const PoseTrack& track, std::string& error);
// False with `error` naming what is wrong (missing, not a pose track, cut short, samples out
// of order or not finite).
bool ReadPoseTrack(const std::string& path, PoseTrack& out, std::string& error);

}  // namespace game
