#include "game/services/backends/AnalyticsSink.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"

namespace game {

namespace {

using ordered_json = nlohmann::ordered_json;

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // Milliseconds come from the same clock reading as the seconds, so the two parts agree: a count
  // of 1234567 ms leaves 567.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
  return buf;
}

// Runs on the worker: may the file be created and appended to?
DependencyStatus Check(const std::filesystem::path& file) {
  // A failure to create the folder is not examined here, because the open below then fails and
  // decides the result. Mode "ab" creates a missing file and leaves existing content alone.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::FILE* f = std::fopen(file.c_str(), "ab");
  if (!f) return DependencyStatus::UnavailableMissing;
  std::fclose(f);
  return DependencyStatus::Available;
}

}  // namespace

AnalyticsSink::AnalyticsSink(std::filesystem::path file) : file_(std::move(file)) {}

AnalyticsSink::~AnalyticsSink() {
  for (auto& p : pending_) p.result.wait();  // the worker reads file_
}

void AnalyticsSink::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
#ifdef __EMSCRIPTEN__
  // No threads on the web: the check is one small file open, done now; the answer still
  // arrives at the next Pump().
  std::promise<DependencyStatus> answer;
  answer.set_value(Check(file_));
  pending_.push_back({answer.get_future(), std::move(done)});
#else
  pending_.push_back({std::async(std::launch::async, Check, file_), std::move(done)});
#endif
}

void AnalyticsSink::Pump() {
  for (std::size_t i = 0; i < pending_.size();) {
    if (pending_[i].result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++i;
      continue;
    }
    // The entry leaves the list before its callback runs, because the callback may queue another
    // check and so reallocate pending_. The index stays put, as the next entry has moved into this
    // slot.
    Pending p = std::move(pending_[i]);
    pending_.erase(pending_.begin() + std::ptrdiff_t(i));
    if (p.done) p.done(p.result.get());
  }
}

void AnalyticsSink::Flush() {
  // Lines are appended and closed one by one, so only the checks can still be running.
  for (auto& p : pending_) p.result.wait();
  Pump();
}

std::string AnalyticsSink::DependencyHint(DependencyStatus status) const {
  if (status == DependencyStatus::Available) return {};
  return "analytics events go to " + file_.string() +
         ", which cannot be created or appended to; check that the data folder exists and is "
         "writable (the game plays on without analytics)";
}

void AnalyticsSink::SetUserProperty(std::string_view name, std::string_view value) {
  if (!collecting_) return;
  ordered_json j;
  j["time"] = UtcNow();
  j["type"] = "user_property";
  j["name"] = name;
  j["value"] = value;
  // Indent -1 keeps the object on one line, and the replace handler substitutes invalid UTF-8
  // where dump would otherwise throw.
  Append(j.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

void AnalyticsSink::LogEvent(std::string_view name, std::string_view parameterName,
                             std::string_view parameterValue) {
  if (!collecting_) return;
  ordered_json j;
  j["time"] = UtcNow();
  j["type"] = "event";
  j["name"] = name;
  j["parameters"] = ordered_json::object();
  j["parameters"][std::string(parameterName)] = parameterValue;
  Append(j.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

void AnalyticsSink::Append(const std::string& line) {
  // One whole line per write, so a crash can lose the last line but never splice two.
  std::FILE* f = std::fopen(file_.c_str(), "ab");
  bool ok = f && std::fwrite((line + "\n").data(), 1, line.size() + 1, f) == line.size() + 1;
  // Buffered bytes may reach the file only at closing, so a failed fclose counts as a failed
  // write. It stands first in the condition so that the file is closed even after a short write.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok && !writeFailed_) {
    writeFailed_ = true;  // once: analytics must not flood the log
    eng::Log::Warning("Analytics: cannot append to " + file_.string());
  }
  // A successful write arms the warning again for the next failure.
  if (ok) writeFailed_ = false;
}

}  // namespace game
