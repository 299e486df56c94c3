#pragma once
// eng::Log: the engine's debug log. Lines go to standard error and to an in-memory
// buffer that tests read; nothing here knows about files or the game.

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Every line since the last Clear(), oldest first: a copy, as other threads may log meanwhile.
  // Every call is safe from any thread.
  static std::vector<LogLine> Lines();
  static void Clear();
  // True when some line of the given level (any level when omitted) contains `needle`.
  static bool Contains(std::string_view needle);
  static bool Contains(LogLevel level, std::string_view needle);
  static int Count(LogLevel level);

  // Standard error is on by default; tests and benchmarks may silence it.
  static void SetEcho(bool echo);
};

}  // namespace eng
