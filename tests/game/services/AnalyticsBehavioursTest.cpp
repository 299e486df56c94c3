#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"
#include "game/services/LogEvents.h"
#include "game/services/Services.h"
#include "tests/game/GameTest.h"

namespace game {
namespace {

// Answers the dependency check with a chosen status at the next pump.
class FakeAnalytics : public AnalyticsService {
 public:
  DependencyStatus answer = DependencyStatus::Available;
  // Callbacks wait here until Pump, so a test can act between the request and the answer.
  std::vector<std::function<void(DependencyStatus)>> waiting;
  std::vector<std::string> calls;
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
    waiting.push_back(std::move(done));
  }
  void SetAnalyticsCollectionEnabled(bool e) override {
    calls.push_back(std::string("collect ") + (e ? "on" : "off"));
  }
  void SetUserProperty(std::string_view n, std::string_view v) override {
    calls.push_back("property " + std::string(n) + "=" + std::string(v));
  }
  void LogEvent(std::string_view n, std::string_view p, std::string_view v) override {
    calls.push_back("event " + std::string(n) + " " + std::string(p) + "=" + std::string(v));
  }
  void Pump() override {
    // The list is moved out before the calls, so a callback that asks for another check adds to a
    // fresh list and is answered at the next pump. Adding to the vector being looped over could
    // invalidate the loop.
    auto w = std::move(waiting);
    waiting.clear();
    for (auto& f : w) f(answer);
  }
};

// Both kinds of listener draw their ids from one counter. An id therefore belongs to one listener
// only, and Unsubscribe can erase it from both maps without knowing its kind.
class FakePush : public PushService {
 public:
  std::map<int, TokenListener> tokens;
  std::map<int, MessageListener> messages;
  int next = 1;
  int SubscribeTokenReceived(TokenListener l) override {
    tokens[next] = std::move(l);
    return next++;
  }
  int SubscribeMessageReceived(MessageListener l) override {
    messages[next] = std::move(l);
    return next++;
  }
  void Unsubscribe(int id) override {
    tokens.erase(id);
    messages.erase(id);
  }
};

class ServiceBehaviours : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine = std::make_unique<eng::Engine>();
    // Without this system engine frames would not pump the service, and a waiting dependency check
    // would stay unanswered.
    AttachServicesSystem(*engine);
  }
};

TEST_F(ServiceBehaviours, BridgeChecksDependenciesAndEnablesCollectionEitherWay) {
  struct Case {
    DependencyStatus status;
    bool error;
  };
  const Case cases[] = {{DependencyStatus::Available, false},
                        {DependencyStatus::UnavailableMissing, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DependencyStatusName(c.status)));
    eng::Log::Clear();
    auto f = std::make_unique<FakeAnalytics>();
    FakeAnalytics* fake = f.get();
    fake->answer = c.status;
    // Each case installs a new fake, so the calls of the first status cannot leak into the second.
    AnalyticsService::SetInstance(std::move(f));

    engine->CreateGameObject("Analytics").AddComponent<AnalyticsBridge>();
    // Adding the component is enough to ask for the check, as no frame has run yet.
    ASSERT_EQ(fake->waiting.size(), 1u);
    // Events before the check completes still reach the service.
    LogEvents::Instance().Event("main_menu_started", "main_menu_started", "started");
    engine->Frame();  // the services system pumps the answer
    // The list is the same for both statuses: the event's two writes come first, then collection
    // is switched on once the answer arrives. A failed check differs only by its error line.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{
                               "property main_menu_started=started",
                               "event main_menu_started main_menu_started=started", "collect on"}));
    EXPECT_EQ(eng::Log::Contains(eng::LogLevel::Error, "UnavailableMissing"), c.error);
  }
}

TEST_F(ServiceBehaviours, BridgeWithoutAServiceWarnsAndEventsAreDropped) {
  engine->CreateGameObject("Analytics").AddComponent<AnalyticsBridge>();
  // The bridge itself accounts for this one warning, since the event is sent afterwards.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning), 1);
  LogEvents::Instance().Event("a", "a", "started");  // no crash, nothing to report to
}

TEST_F(ServiceBehaviours, PushNotificationsLogWithoutTheTokenAndUnsubscribe) {
  auto p = std::make_unique<FakePush>();
  FakePush* push = p.get();
  PushService::SetInstance(std::move(p));
  eng::GameObject& obj = engine->CreateGameObject("Push");
  obj.AddComponent<PushNotifications>();
  engine->Frame();  // Start subscribes
  ASSERT_EQ(push->tokens.size(), 1u);
  ASSERT_EQ(push->messages.size(), 1u);

  // The stored listeners are called directly, as a push backend would do. begin() is valid because
  // the assertions above found one entry in each map.
  push->tokens.begin()->second("secret-token-123");
  push->messages.begin()->second(PushMessage{"sender-7", "hello"});
  EXPECT_TRUE(eng::Log::Contains("Received Registration Token: "));
  // The message is announced but the token's value must stay out of the log.
  EXPECT_FALSE(eng::Log::Contains("secret-token-123"));
  EXPECT_TRUE(eng::Log::Contains("Received a new message from: sender-7"));

  engine->Destroy(obj);
  // The component is expected to have unsubscribed by the end of this frame. A listener left
  // behind would point at a destroyed object.
  engine->Frame();
  EXPECT_TRUE(push->tokens.empty());
  EXPECT_TRUE(push->messages.empty());
}

// At exit the sink's unfinished check is waited for and delivered, and the services go.
TEST_F(ServiceBehaviours, ShutdownDeliversTheSinksCheckAndDropsTheServices) {
  ServiceOptions options;
  options.dataFolder = dir;
  InstallServices(*engine, options);
  int delivered = 0;
  // Only an Available answer adds to the count, so 1 means one delivery with that status. No frame
  // runs before the shutdown, so the delivery has to come from ShutdownServices itself.
  AnalyticsService::Instance()->CheckAndFixDependenciesAsync(
      [&delivered](DependencyStatus s) { delivered += s == DependencyStatus::Available; });
  LogEvents::Instance().Event("main_menu_started", "main_menu_started", "started");
  ShutdownServices();
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(AnalyticsService::Instance(), nullptr);
  EXPECT_EQ(PushService::Instance(), nullptr);
  EXPECT_EQ(AdService::Instance(), nullptr);
  std::ifstream in(dir / "analytics.jsonl");
  std::string line;
  std::getline(in, line);
  // The first line is enough to show that the event reached the disk.
  EXPECT_NE(line.find("main_menu_started"), std::string::npos) << line;
}

// A check that fails says what to do about it.
TEST_F(ServiceBehaviours, UnavailableAnalyticsNamesTheFileToFix) {
  const std::filesystem::path blocker = dir / "a-file";
  std::ofstream(blocker) << "x";
  ServiceOptions options;
  options.dataFolder = blocker;  // a file where the folder should be
  InstallServices(*engine, options);
  engine->CreateGameObject("Analytics").AddComponent<AnalyticsBridge>();
  AnalyticsService::Instance()->Flush();
  EXPECT_TRUE(eng::Log::Contains(
      eng::LogLevel::Error, "Could not resolve all analytics dependencies: UnavailableMissing ("));
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, (blocker / "analytics.jsonl").string()));
  ShutdownServices();
}

}  // namespace
}  // namespace game
