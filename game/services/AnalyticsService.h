#pragma once
// The analytics and push-messaging services as the game sees them. Back ends live in
// backends/ (a sink that appends to analytics.jsonl, a push stub that delivers nothing) and
// are installed by the program at start-up; tests install fakes.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace game {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableMissing,
  UnavailableOther
};
std::string_view DependencyStatusName(DependencyStatus status);

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  // Completion is delivered on the main thread (the services system pumps it each frame).
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual void LogEvent(std::string_view name, std::string_view parameterName,
                        std::string_view parameterValue) = 0;
  // Called once a frame on the main thread; delivers finished asynchronous work.
  virtual void Pump() {}
  // Finishes all asynchronous work and delivers it, and makes sure every event handed over so
  // far is stored; called at exit. Main thread.
  virtual void Flush() { Pump(); }
  // What a player or maintainer can do about a dependency status other than available
  // (one sentence), or empty.
  virtual std::string DependencyHint(DependencyStatus) const { return {}; }

  static AnalyticsService* Instance();
  static std::unique_ptr<AnalyticsService> SetInstance(std::unique_ptr<AnalyticsService> s);
};

struct PushMessage {
  std::string from;
  std::string body;
};

class PushService {
 public:
  virtual ~PushService() = default;
  using TokenListener = std::function<void(const std::string& token)>;
  using MessageListener = std::function<void(const PushMessage& message)>;
  // Ids for Unsubscribe; subscribers unsubscribe before they go away.
  virtual int SubscribeTokenReceived(TokenListener listener) = 0;
  virtual int SubscribeMessageReceived(MessageListener listener) = 0;
  virtual void Unsubscribe(int id) = 0;

  static PushService* Instance();
  static std::unique_ptr<PushService> SetInstance(std::unique_ptr<PushService> s);
};

}  // namespace game
