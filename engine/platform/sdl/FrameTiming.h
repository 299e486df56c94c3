#pragma once
// Frame pacing and timing for the windowed loop: a cap that sleeps off what vsync did not,
// and the figures of drawn frames (frame, submission, GL calls, first picture after the
// process started) that SKYSTUNT_TIMINGS prints. No SDL here.

#include <chrono>
#include <string>
#include <vector>

namespace eng {

class FramePacer {
 public:
  // At most `cap` frames a second (0: no cap beyond vsync).
  explicit FramePacer(int cap);
  // Sleeps until the frame that began at the last call has lasted the cap's share.
  void Wait();

 private:
  double capSeconds_;
  std::chrono::steady_clock::time_point frameStart_;
};

class FrameTimings {
 public:
  // One drawn frame: wall seconds of the whole frame, of our submission, of the GL calls.
  void Drawn(double frameSeconds, double submitSeconds, double executeSeconds);
  // "frames 120 (drawn 118), median frame ..."; empty when nothing was drawn.
  std::string Report(long framesRun, const std::string& rendererName) const;

 private:
  std::vector<double> frame_, submit_, execute_;
  double firstFrameAt_ = -1;
};

// Seconds since this process started (Linux /proc), -1 when unknown.
double ProcessAgeSeconds();

}  // namespace eng
