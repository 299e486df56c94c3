#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/services/GSF_AdsManager.h"
#include "game/services/backends/AdSimulator.h"
#include "tests/game/GameTest.h"

namespace game {
namespace {

// Records what the facade asks of the service.
class FakeAds : public AdService {
 public:
  // One text for each request in order of arrival, so a test can compare a whole sequence at once
  // and notice an extra call as well as a missing one.
  std::vector<std::string> calls;
  void Initialize(bool c) override { calls.push_back(std::string("init ") + (c ? "1" : "0")); }
  void ShowInterstitial(int id) override { calls.push_back("interstitial " + std::to_string(id)); }
  void ShowRewardedVideo(int id) override { calls.push_back("rewarded " + std::to_string(id)); }
  // Handles count up from 1, which leaves 0 free to mean that no banner exists. A second banner
  // gets 2, so reuse and creation can be told apart.
  BannerHandle CreateBanner() override {
    calls.push_back("create");
    return ++created;
  }
  void ShowBanner(int id, BannerHandle h) override {
    calls.push_back("banner " + std::to_string(id) + " in " + std::to_string(h));
  }
  void HideBanner(BannerHandle h) override { calls.push_back("hide " + std::to_string(h)); }
  bool IsRewardedVideoReady() const override { return true; }
  // The facade tests need no callbacks, so listeners are dropped and the returned ids are mere
  // constants.
  int AddReadyListener(ReadyListener) override { return 1; }
  int AddCompletedListener(CompletedListener) override { return 2; }
  void RemoveListener(int) override {}
  int created = 0;
};

// The service instance owns the fake, and the raw pointer only lets a test read its calls. It must
// not be used once another service has been set.
class AdsFacade : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto f = std::make_unique<FakeAds>();
    fake = f.get();
    AdService::SetInstance(std::move(f));
  }
  FakeAds* fake = nullptr;
};

TEST_F(AdsFacade, RequestsAreLoggedThenForwarded) {
  GSF_AdsManager::ShowInterstitial(7, "Main Menu");
  GSF_AdsManager::ShowRewardedVideo(12, "Rewarded Video");
  GSF_AdsManager::ShowInterstitial(4, "Game Play - Level : 3");
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Info,
                                 "Show Ad Called ----------> Sequence ID : 7 | Scene : Main Menu"));
  EXPECT_TRUE(
      eng::Log::Contains("Show Ad Called ----------> Sequence ID : 12 | Scene : Rewarded Video"));
  EXPECT_TRUE(eng::Log::Contains(
      "Show Ad Called ----------> Sequence ID : 4 | Scene : Game Play - Level : 3"));
  // The fake sees only the sequence ids. The scene names end in the log and are not passed on.
  EXPECT_EQ(fake->calls,
            (std::vector<std::string>{"interstitial 7", "rewarded 12", "interstitial 4"}));
}

TEST_F(AdsFacade, BannerHandleIsReusedUntilHidden) {
  GSF_AdsManager::ShowBanner(3, "Main Menu");
  // The second request finds the handle of the first and draws in banner 1 again, so "create"
  // appears once before the hide.
  GSF_AdsManager::ShowBanner(5, "Main Menu");
  EXPECT_TRUE(
      eng::Log::Contains("Show Banner Called ----------> Sequence ID : 3 | Scene : Main Menu"));
  const BannerHandle first = GSF_AdsManager::bannerHandle();
  EXPECT_NE(first, 0);
  GSF_AdsManager::HideBanner();
  EXPECT_EQ(GSF_AdsManager::bannerHandle(), 0);
  // Hiding set the handle back to 0, so this call has to create a banner and receives 2.
  GSF_AdsManager::ShowBanner(6, "Game Play");
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"create", "banner 3 in 1", "banner 5 in 1",
                                                   "hide 1", "create", "banner 6 in 2"}));
}

TEST_F(AdsFacade, HideWithoutBannerOnlyLogs) {
  GSF_AdsManager::HideBanner();
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Info, "Hide Banner Called ---------->"));
  EXPECT_TRUE(fake->calls.empty());
}

TEST_F(AdsFacade, NoProviderDropsEveryRequestAndSaysSoOnce) {
  GSF_AdsManager::ShowBanner(1, "Main Menu");  // a handle exists when the service goes away
  AdService::SetInstance(nullptr);
  eng::Log::Clear();
  for (int round = 0; round < 2; ++round) {
    GSF_AdsManager::ShowInterstitial(1, "Main Menu");
    GSF_AdsManager::ShowRewardedVideo(1, "Rewarded Video");
    GSF_AdsManager::ShowBanner(1, "Main Menu");
    GSF_AdsManager::HideBanner();
  }
  ASSERT_EQ(eng::Log::Lines().size(), 1u);
  EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Info, GSF_AdsManager::kServiceMissing));
  EXPECT_EQ(GSF_AdsManager::bannerHandle(), 0);
  // A provider that comes and goes again is told about afresh.
  AdService::SetInstance(std::make_unique<FakeAds>());
  AdService::SetInstance(nullptr);
  GSF_AdsManager::ShowInterstitial(1, "Main Menu");
  EXPECT_EQ(eng::Log::Lines().size(), 2u);
}

TEST(AdSimulatorTest, RewardedVideoReadinessAndCompletion) {
  eng::Log::SetEcho(false);
  // An interstitial runs 3 s and a rewarded video 5 s after 1 s of loading. With autoComplete an
  // overlay closes itself at the end of its countdown.
  AdSimulator sim({.interstitialSeconds = 3,
                   .rewardedSeconds = 5,
                   .rewardedLoadSeconds = 1,
                   .autoComplete = true});
  std::vector<bool> readiness;
  std::vector<std::string> done;
  sim.AddReadyListener([&](bool r) { readiness.push_back(r); });
  sim.AddCompletedListener([&](AdKind k, int id, bool watched) {
    done.push_back((k == AdKind::RewardedVideo ? "rewarded " : "interstitial ") +
                   std::to_string(id) + (watched ? " watched" : " skipped"));
  });

  sim.ShowInterstitial(1);  // before initialising: no fill
  EXPECT_FALSE(sim.overlay());
  sim.Initialize(true);
  EXPECT_TRUE(sim.consent());
  EXPECT_FALSE(sim.IsRewardedVideoReady());
  sim.Advance(0.9f);
  EXPECT_FALSE(sim.IsRewardedVideoReady());
  // 0.9 + 0.2 = 1.1 s passes the 1 s of loading. The steps stay clear of the exact limit, where
  // float rounding could decide the result.
  sim.Advance(0.2f);
  EXPECT_TRUE(sim.IsRewardedVideoReady());

  sim.ShowRewardedVideo(9);
  ASSERT_TRUE(sim.overlay());
  EXPECT_EQ(sim.overlay()->kind, AdKind::RewardedVideo);
  // Showing the video uses it up, so readiness drops at once and the next one has to load.
  EXPECT_FALSE(sim.IsRewardedVideoReady());
  sim.ShowInterstitial(2);  // one overlay at a time
  EXPECT_EQ(sim.overlay()->sequenceID, 9);
  sim.Advance(4.9f);
  EXPECT_TRUE(done.empty());
  // 4.9 + 0.2 = 5.1 s passes the 5 s countdown, and the completion is reported as watched.
  sim.Advance(0.2f);  // countdown over: closes itself in headless mode
  EXPECT_FALSE(sim.overlay());
  sim.Advance(1.1f);  // the next video loads
  EXPECT_TRUE(sim.IsRewardedVideoReady());
  EXPECT_EQ(done, (std::vector<std::string>{"rewarded 9 watched"}));
  // Listeners hear changes only: loaded, used up by the show, loaded again.
  EXPECT_EQ(readiness, (std::vector<bool>{true, false, true}));
}

TEST(AdSimulatorTest, SkippingARewardedVideoPaysNothingAndBannersFollowTheirHandle) {
  eng::Log::SetEcho(false);
  // Loading takes no time here, and autoComplete is left at its default, so an overlay stays until
  // Close is called.
  AdSimulator sim({.rewardedLoadSeconds = 0});
  std::vector<bool> watched;
  const int id = sim.AddCompletedListener([&](AdKind, int, bool w) { watched.push_back(w); });
  sim.Initialize(true);
  sim.Advance(0.01f);
  sim.ShowRewardedVideo(1);
  sim.Advance(1.0f);
  sim.Close();  // before the countdown ends
  sim.Advance(0.01f);
  sim.ShowInterstitial(2);
  sim.Advance(10.0f);  // without autoComplete it waits for the player
  EXPECT_TRUE(sim.overlay());
  sim.Close();
  // The rewarded video was closed after 1 s and counts as skipped. The interstitial had 10 s, its
  // countdown was over, and closing it counts as watched.
  EXPECT_EQ(watched, (std::vector<bool>{false, true}));
  sim.RemoveListener(id);
  sim.ShowInterstitial(3);
  sim.Close();
  // The third overlay closes without a listener, so the two earlier reports remain the only ones.
  EXPECT_EQ(watched.size(), 2u);

  const BannerHandle h = sim.CreateBanner();
  sim.ShowBanner(8, h);
  EXPECT_TRUE(sim.bannerVisible());
  // A hide request with a handle other than the one shown must leave the banner alone.
  sim.HideBanner(h + 1);  // not ours
  EXPECT_TRUE(sim.bannerVisible());
  sim.HideBanner(h);
  EXPECT_FALSE(sim.bannerVisible());
}

}  // namespace
}  // namespace game
