#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

using eng::Log;
using eng::LogLevel;

// Font, sprite and cache-entry loads log from worker threads while the main thread logs and
// reads the log; every line must arrive whole, and the buffer must survive it.
TEST(Log, LinesFromManyThreadsAtOnceAllArriveWhole) {
  Log::SetEcho(false);
  Log::Clear();
  constexpr int kThreads = 4, kLines = 20000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([t] {
      const std::string text = "worker " + std::to_string(t) + std::string(40, 'x');
      for (int i = 0; i < kLines; ++i) Log::Warning(text);
    });
  }
  for (int i = 0; i < 200; ++i) {  // reads while they write
    Log::Contains("worker");
    Log::Lines();
  }
  for (std::thread& w : writers) w.join();
  Log::SetEcho(true);
  ASSERT_EQ(Log::Count(LogLevel::Warning), kThreads * kLines);
  for (const eng::LogLine& line : Log::Lines()) ASSERT_EQ(line.text.size(), 8u + 40u);
  Log::Clear();
}
