#include "engine/platform/sdl/FrameTiming.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace eng {

FramePacer::FramePacer(int cap)
    : capSeconds_(cap > 0 ? 1.0 / cap : 0.0), frameStart_(std::chrono::steady_clock::now()) {}

void FramePacer::Wait() {
  if (capSeconds_ > 0) {
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart_).count();
    if (spent < capSeconds_)
      std::this_thread::sleep_for(std::chrono::duration<double>(capSeconds_ - spent));
  }
  frameStart_ = std::chrono::steady_clock::now();
}

void FrameTimings::Drawn(double frameSeconds, double submitSeconds, double executeSeconds) {
  // This must come before the push, since the empty vector is what marks the first drawn frame.
  if (frame_.empty()) firstFrameAt_ = ProcessAgeSeconds();
  frame_.push_back(frameSeconds);
  submit_.push_back(submitSeconds);
  execute_.push_back(executeSeconds);
}

std::string FrameTimings::Report(long framesRun, const std::string& rendererName) const {
  if (frame_.empty()) return "";
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  // Each quarter of the run on its own: work left over from start-up shows in the first.
  std::string quarters;
  for (size_t q = 0; q < 4 && frame_.size() >= 4; ++q) {
    const auto from = frame_.begin() + static_cast<long>(frame_.size() * q / 4);
    const auto to = frame_.begin() + static_cast<long>(frame_.size() * (q + 1) / 4);
    char part[32];
    std::snprintf(part, sizeof part, "%s%.2f", q ? " / " : "", median({from, to}) * 1e3);
    quarters += part;
  }
  char buf[640];
  std::snprintf(buf, sizeof buf,
                "frames %ld (drawn %zu), median frame %.2f ms (by quarter of the run %s ms), "
                "median submit %.3f ms, median GL calls %.3f ms, "
                "first frame %.3f s after process start, %s",
                framesRun, frame_.size(), median(frame_) * 1e3, quarters.c_str(),
                median(submit_) * 1e3, median(execute_) * 1e3, firstFrameAt_, rendererName.c_str());
  return buf;
}

double ProcessAgeSeconds() {
  FILE* stat = std::fopen("/proc/self/stat", "r");
  FILE* up = std::fopen("/proc/uptime", "r");
  double age = -1;
  if (stat && up) {
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof(buf) - 1, stat);
    buf[n] = 0;
    // Field 22 (starttime) comes after the command name, which is in parentheses.
    const char* p = std::strrchr(buf, ')');
    unsigned long long startTicks = 0;
    double uptime = 0;
    if (p &&
        std::sscanf(
            p + 2,
            "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
            &startTicks) == 1 &&
        std::fscanf(up, "%lf", &uptime) == 1) {
      age = uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
  }
  if (stat) std::fclose(stat);
  if (up) std::fclose(up);
  return age;
}

}  // namespace eng
