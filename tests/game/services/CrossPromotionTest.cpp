#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/OpenAddress.h"
#include "engine/ui/Graphic.h"
#include "game/services/GSF_CrossPromotion.h"
#include "game/services/GameSettings.h"
#include "tests/game/GameTest.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The parser has to look for the node called "games" rather than take the first one. Reading the
// "old" node would give a single game named "Ignored" and not three.
const char* kThreeGames = R"(<?xml version="1.0"?>
<!-- an earlier top-level node that is not the list -->
<old><game><name>Ignored</name><bundleid>x.ignored</bundleid></game></old>
<games>
  <game><name>First</name><bundleid>com.test.first</bundleid><appid>1</appid></game>
  <game><name>Second</name><bundleid>com.test.second</bundleid><appid>2</appid></game>
  <game><name>Third</name><bundleid>com.test.third</bundleid><appid>3</appid></game>
</games>
)";

// The content root, the settings and the game list belong to the whole process. The fixture
// therefore points them at its own folder before a test and puts them back afterwards.
class CrossPromotion : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    content = dir / "content";
    fs::create_directories(content / "CrossPromotion/Developers");
    savedRoot = eng::ContentRoot();
    eng::SetContentRoot(content.string());
    // Settings and games loaded from the former root would otherwise stay in memory and be used
    // here.
    GameSettings::Reload();
    GSF_CrossPromotion::ForgetGames();
    engine = std::make_unique<eng::Engine>();
  }
  void TearDown() override {
    // The engine goes first, so its components are destroyed while the test's content is still in
    // place. The reload has to follow the change of root, or it would read the temporary folder
    // again.
    engine.reset();
    eng::SetContentRoot(savedRoot);
    GameSettings::Reload();
    GSF_CrossPromotion::ForgetGames();
    GameTest::TearDown();
  }
  // The account name is the file name, and a second call with the same account replaces its list.
  void WriteList(const std::string& account, const std::string& text) {
    std::ofstream(content / "CrossPromotion/Developers" / (account + ".xml")) << text;
  }

  // Plain pointers to objects that the engine owns, valid for as long as it keeps them.
  struct Panel {
    GSF_CrossPromotion* promo;
    eng::GameObject *panel, *banner, *frame;
    eng::Image *iconBanner, *iconFrame;
    eng::Text* name;
  };
  Panel Make(Developers account, Promo layout, bool enabled = true) {
    Panel p;
    eng::GameObject& root = engine->CreateGameObject("Promo");
    // The root stays inactive while the component is added and its fields are filled in, so it
    // cannot start with unset panels. Activating it and running one frame then starts it with
    // everything in place.
    root.SetActive(false);
    p.panel = &engine->CreateGameObject("Panel", &root.transform());
    p.banner = &engine->CreateGameObject("Banner", &p.panel->transform());
    p.frame = &engine->CreateGameObject("Frame", &p.panel->transform());
    p.iconBanner =
        &engine->CreateGameObject("Icon", &p.banner->transform()).AddComponent<eng::Image>();
    p.name = &engine->CreateGameObject("Name", &p.banner->transform()).AddComponent<eng::Text>();
    p.iconFrame =
        &engine->CreateGameObject("Icon", &p.frame->transform()).AddComponent<eng::Image>();
    p.promo = &root.AddComponent<GSF_CrossPromotion>();
    p.promo->EnabePromotion = enabled;
    p.promo->Developr = account;
    p.promo->PromoType = layout;
    p.promo->RepeatRate = 5;
    p.promo->PromotionPanel = p.panel;
    p.promo->BannerPanel = p.banner;
    p.promo->FramePanel = p.frame;
    p.promo->Icon_banner = p.iconBanner;
    p.promo->Icon_frame = p.iconFrame;
    p.promo->Name_banner = p.name;
    root.SetActive(true);
    engine->Frame();  // Start
    return p;
  }
  // Frame times add up with rounding errors. The small margin prevents one more frame when the
  // clock is a hair short of the target.
  void RunUntil(double t) {
    while (eng::Time::time() < t - 1e-6) engine->Frame();
  }

  fs::path content;
  std::string savedRoot;
};

TEST_F(CrossPromotion, CyclesThroughTheGamesAtTheRepeatRate) {
  WriteList("Vessik", kThreeGames);
  const double t0 = eng::Time::time();
  Panel p = Make(Developers::Vessik, Promo::Banner);
  EXPECT_TRUE(p.panel->activeSelf());
  EXPECT_TRUE(p.banner->activeSelf());
  EXPECT_FALSE(p.frame->activeSelf());
  ASSERT_EQ(GSF_CrossPromotion::games().size(), 3u);

  // The first game is on the panel from the start, never an empty icon, and its first turn
  // a second in keeps it.
  for (double at : {0.0, 1.05}) {
    RunUntil(t0 + at);
    EXPECT_EQ(p.name->text, "First") << at;
    EXPECT_EQ(p.iconBanner->sprite, "CrossPromotion/Icons/Vessik/com.test.first") << at;
  }
  struct Step {
    double at;
    const char* name;
  };
  // Then the next every 5 s, wrapping to the first.
  const Step steps[] = {{6, "Second"}, {11, "Third"}, {16, "First"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    RunUntil(t0 + s.at - 0.05);
    EXPECT_NE(p.name->text, s.name);
    RunUntil(t0 + s.at + 0.05);
    EXPECT_EQ(p.name->text, s.name);
    EXPECT_EQ(p.promo->shownName(), s.name);
  }
  EXPECT_EQ(p.iconBanner->sprite, "CrossPromotion/Icons/Vessik/com.test.first");
  EXPECT_EQ(p.promo->link(), "market://details?id=com.test.first");
  EXPECT_EQ(p.promo->nextIndex(), 1);
}

TEST_F(CrossPromotion, FrameLayoutShowsTheIconOnlyAndTapOpensTheStore) {
  WriteList("Tamblor", kThreeGames);
  std::vector<std::string> opened;
  eng::SetAddressOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  Panel p = Make(Developers::Tamblor, Promo::Frame);
  EXPECT_TRUE(p.frame->activeSelf());
  EXPECT_FALSE(p.banner->activeSelf());
  // A tap before the first turn opens the game already shown.
  EXPECT_EQ(p.iconFrame->sprite, "CrossPromotion/Icons/Tamblor/com.test.first");
  p.promo->OpenPromoGame();
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.test.first"});
  engine->RunFor(1.1);
  EXPECT_EQ(p.iconFrame->sprite, "CrossPromotion/Icons/Tamblor/com.test.first");
  EXPECT_EQ(p.name->text, "");
  EXPECT_EQ(p.iconBanner->sprite, "");
  p.promo->OpenPromoGame();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened.back(), "market://details?id=com.test.first");
}

TEST_F(CrossPromotion, TheListIsReadOncePerProcess) {
  WriteList("Tamblor", kThreeGames);
  WriteList("Zennet", "<games><game><name>Other</name><bundleid>z.other</bundleid></game></games>");
  Make(Developers::Tamblor, Promo::Banner);
  // This account has a list of its own on disk, but the games are already loaded, so the file is
  // not read.
  Panel second = Make(Developers::Zennet, Promo::Banner);
  engine->RunFor(1.1);
  EXPECT_EQ(second.name->text, "First");  // still the first account's games
  EXPECT_EQ(GSF_CrossPromotion::games().size(), 3u);
}

TEST_F(CrossPromotion, EmptyBrokenOrMissingListHidesThePanel) {
  struct Case {
    const char* what;
    const char* xml;  // null: no file at all
    const char* logged;
  };
  // The four cases end alike, with a hidden panel, and are told apart by the warning. The last is
  // valid XML whose only game lacks the id that a store link is made from.
  const Case cases[] = {
      {"empty list", "<games/>", "empty"},
      {"broken XML", "<games><game><name>x</game>", "not valid XML"},
      {"missing file", nullptr, "not found"},
      {"no store ids", "<games><game><name>x</name></game></games>", "no bundleid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Makes the component read the list again for each case.
    GSF_CrossPromotion::ForgetGames();
    eng::Log::Clear();
    // Without this the missing file case would find the XML written by the case before it.
    fs::remove(content / "CrossPromotion/Developers/Quillow.xml");
    if (c.xml) WriteList("Quillow", c.xml);
    Panel p = Make(Developers::Quillow, Promo::Banner);
    EXPECT_FALSE(p.panel->activeSelf());
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, c.logged));
    // Runs past the 1 s at which a first game would appear, to show that none was scheduled.
    engine->RunFor(1.2);
    EXPECT_EQ(p.promo->link(), "");
  }
}

TEST_F(CrossPromotion, DisabledPanelIsHidden) {
  WriteList("Orrindel", kThreeGames);
  Panel p = Make(Developers::Orrindel, Promo::Banner, /*enabled=*/false);
  EXPECT_FALSE(p.panel->activeSelf());
  engine->RunFor(1.2);
  EXPECT_EQ(p.name->text, "");
  // A disabled panel must not leave a repeating call behind that would go on changing hidden
  // widgets.
  EXPECT_FALSE(p.promo->IsInvoking());
}

// Uses no fixture, because the fixture would redirect the content root to a temporary folder. It
// guards the shipped data: a list that does not parse, has fewer than three games or names an
// absent icon fails here.
TEST(CrossPromotionContent, EveryAccountHasGamesWithIcons) {
  eng::Log::SetEcho(false);
  const fs::path root = fs::path(SKY_SOURCE_DIR) / "content";
  for (const Developers d : {Developers::Tamblor, Developers::Vessik, Developers::Orrindel,
                             Developers::Quillow, Developers::Zennet}) {
    const std::string account(DeveloperName(d));
    SCOPED_TRACE(account);
    std::ifstream in(root / "CrossPromotion/Developers" / (account + ".xml"));
    const std::string xml((std::istreambuf_iterator<char>(in)), {});
    std::vector<Games> games;
    // An empty result means success, otherwise the text says what is wrong with the list.
    EXPECT_EQ(GSF_CrossPromotion::ParseGameList(xml, d, games), "");
    EXPECT_GE(games.size(), 3u);
    for (const Games& g : games) {
      EXPECT_FALSE(g.Name.empty());
      // The icon is stored without its extension, so ".png" is added to find the file.
      EXPECT_TRUE(fs::exists(root / (g.Icon + ".png"))) << g.Icon;
    }
  }
}

}  // namespace
}  // namespace game
