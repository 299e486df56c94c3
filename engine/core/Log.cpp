#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace eng {
namespace {

// Loads on worker threads (fonts, sprites, cache entries) log while the main thread does.
struct LogState {
  std::mutex mutex;
  std::vector<LogLine> lines;
  bool echo = true;
};

// Built on first use, so logging works even from the initialisers of other static objects.
LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  // Reached only by a value outside the enum.
  return "?";
}

}  // namespace

void Log::Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Keep the buffer bounded in long runs; tests look at recent lines only.
  if (s.lines.size() >= 100000) s.lines.erase(s.lines.begin(), s.lines.begin() + 50000);
  s.lines.push_back({level, std::string(text)});
  if (s.echo) std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), int(text.size()), text.data());
}

std::vector<LogLine> Log::Lines() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lines;
}
void Log::Clear() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lines.clear();
}
void Log::SetEcho(bool echo) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.echo = echo;
}

bool Log::Contains(std::string_view needle) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& l : s.lines)
    if (l.text.find(needle) != std::string::npos) return true;
  return false;
}

bool Log::Contains(LogLevel level, std::string_view needle) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& l : s.lines)
    if (l.level == level && l.text.find(needle) != std::string::npos) return true;
  return false;
}

int Log::Count(LogLevel level) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  int n = 0;
  for (const auto& l : s.lines) n += l.level == level;
  return n;
}

}  // namespace eng
