#pragma once
// Analytics sink: appends one JSON line per user property and per event to a file
// (analytics.jsonl in the data folder). Its dependency check runs on a worker thread (it
// checks that the file can be opened for appending) and reports on the main thread at the
// next Pump().

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "game/services/AnalyticsService.h"

namespace game {

class AnalyticsSink : public AnalyticsService {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit AnalyticsSink(std::filesystem::path file);
  ~AnalyticsSink() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
  void SetUserProperty(std::string_view name, std::string_view value) override;
  void LogEvent(std::string_view name, std::string_view parameterName,
                std::string_view parameterValue) override;
  void Pump() override;
  void Flush() override;
  std::string DependencyHint(DependencyStatus status) const override;

  bool collecting() const { return collecting_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void Append(const std::string& line);

  std::filesystem::path file_;
  bool collecting_ = true;
  bool writeFailed_ = false;
  struct Pending {
    std::future<DependencyStatus> result;
    std::function<void(DependencyStatus)> done;
  };
  std::vector<Pending> pending_;
};

}  // namespace game
