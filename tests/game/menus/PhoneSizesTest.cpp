// The shipped menu and gameplay screens on small and upright windows: every label is readable (14
// px or more) and every button big enough for a thumb, dialogs included (measured whether shown or
// not: the floor on the short side, not a moment of an animation, decides their size).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameManager.h"
#include "game/replay/ResultTimes.h"
#include "tests/game/ShippedSceneTest.h"

namespace gametest {
namespace {

using PhoneSizes = ShippedSceneTest;

// Screen pixels per canvas unit of the object's own space: the canvas's scale times every
// floor growth from the canvas down to it.
float PixelsPerUnit(const eng::GameObject& go, const eng::Canvas& canvas) {
  float k = canvas.scaleFactor();
  for (const eng::Transform* t = &go.transform(); t; t = t->parent()) {
    if (const auto* rt = t->gameObject().GetComponent<eng::RectTransform>()) k *= rt->FloorGrowth();
    if (&t->gameObject() == &canvas.gameObject()) break;
  }
  return k;
}

TEST_F(PhoneSizes, MenuLabelsAreReadableAndButtonsThumbSized) {
  constexpr float kMinLabel = 14.0f, kMinButton = 40.0f;
  const char* scenes[] = {"MyMainMenu", "MyPlayerSelection", "MyLevelSelection", "MyGamePlay"};
  const eng::Vec2 screens[] = {{720, 1280}, {500, 700}, {1280, 720}};
  for (const eng::Vec2 screen : screens) {
    engine->System<eng::UISystem>().SetScreenSize(screen);
    for (const char* scene : scenes) {
      ASSERT_TRUE(engine->LoadSceneNow(scene)) << scene;
      engine->Frame();
      int labels = 0, buttons = 0;
      engine->ForEachObject(
          [&](eng::GameObject& go) {
            const eng::Canvas* canvas = go.GetComponentInParent<eng::Canvas>();
            if (!canvas || canvas->renderMode != eng::RenderMode::ScreenSpaceOverlay) return;
            const std::string where = std::string(scene) + " at " + std::to_string(int(screen.x)) +
                                      "x" + std::to_string(int(screen.y)) + ": " + go.path();
            if (const auto* text = go.GetComponent<eng::Text>(); text && !text->text.empty()) {
              ++labels;
              EXPECT_GE(float(text->fontSize) * PixelsPerUnit(go, *canvas), kMinLabel) << where;
            }
            if (go.GetComponent<eng::Button>()) {
              const auto* rt = go.GetComponent<eng::RectTransform>();
              if (!rt) return;
              ++buttons;
              const eng::Rect r = rt->rect();
              EXPECT_GE(std::min(r.width, r.height) * PixelsPerUnit(go, *canvas), kMinButton)
                  << where;
            }
          },
          true);
      EXPECT_GT(labels, 10) << scene;
      EXPECT_GT(buttons, 3) << scene;
    }
  }
}

// The driving display's top row: pause, level, lives, timer, distance bar and coins never
// cover one another, wide or upright.
TEST_F(PhoneSizes, TheDrivingDisplaysTopRowDoesNotOverlap) {
  const char* parts[] = {"PauseBtn",  "LevelBadge", "LivesBadge",
                         "CoinBadge", "TimeFrame",  "DistanceBar"};
  const eng::Vec2 screens[] = {{1280, 720}, {720, 1280},  {500, 700},
                               {412, 915},  {1920, 1080}, {1024, 768}};
  for (const eng::Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    engine->System<eng::UISystem>().SetScreenSize(screen);
    ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
    engine->Frame();
    std::vector<std::pair<const char*, eng::Rect>> boxes;
    for (const char* name : parts) {
      eng::GameObject* go = engine->FindByPath(std::string("GameplayCanvas/") + name);
      ASSERT_TRUE(go) << name;
      boxes.emplace_back(name, go->GetComponent<eng::RectTransform>()->screenBounds());
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const eng::Rect& a = boxes[i].second;
        const eng::Rect& b = boxes[j].second;
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << boxes[i].first << " and " << boxes[j].first << " overlap";
      }
  }
}

// Held upright, the driving display reads at a glance on a phone's own pixels (412 wide, in
// CSS pixels; 720x1280 is one of the same shape at a higher density): its captions and the
// tutorial's text 14 px and up, the controls along the bottom thumb-sized. Down to a 360-wide
// phone nothing covers anything else or runs off the screen.
TEST_F(PhoneSizes, TheDrivingDisplayUprightReadsAndItsControlsStandApart) {
  constexpr float kMinLabel = 14.0f, kMinControl = 56.0f, kMinBadge = 44.0f;
  struct Part {
    const char* path;
    float minSide;  // 0: a bar or a strip, not pressed
  };
  const Part parts[] = {{"GameplayCanvas/PauseBtn", kMinBadge},
                        {"GameplayCanvas/LevelBadge", kMinBadge},
                        {"GameplayCanvas/LivesBadge", 0},
                        {"GameplayCanvas/CoinBadge", kMinBadge},
                        {"GameplayCanvas/DistanceBar", 0},
                        {"GameplayCanvas/TimeFrame", 0},
                        {"GameplayCanvas/TiltBack", kMinControl},
                        {"GameplayCanvas/TiltForward", kMinControl},
                        {"GameplayCanvas/Controls Stock/Brake", kMinControl},
                        {"GameplayCanvas/Controls Stock/Gas", kMinControl},
                        {"tutorial", 0}};
  const eng::Vec2 screens[] = {{412, 915}, {360, 800}, {720, 1280}};
  for (const eng::Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    engine->System<eng::UISystem>().SetScreenSize(screen);
    ASSERT_TRUE(engine->LoadSceneNow("MyGamePlay"));
    engine->Frame();
    const float css = 412.0f / screen.x;
    const bool measured = screen.x >= 412;
    eng::GameObject* tutorial = nullptr;
    engine->ForEachObject(
        [&](eng::GameObject& go) {
          if (go.name() == "MsgPanel") tutorial = &go;
        },
        true);
    ASSERT_TRUE(tutorial);
    std::vector<std::pair<std::string, eng::Rect>> boxes;
    for (const Part& part : parts) {
      eng::GameObject* go =
          std::string(part.path) == "tutorial" ? tutorial : engine->FindByPath(part.path);
      ASSERT_TRUE(go) << part.path;
      const eng::Rect r = go->GetComponent<eng::RectTransform>()->screenBounds();
      if (measured) {
        EXPECT_GE(std::min(r.width, r.height) * css, part.minSide) << part.path;
      }
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.x && r.y + r.height <= screen.y)
          << part.path << " runs off the screen";
      boxes.emplace_back(part.path, r);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        // The tutorial's level has no timer: the strip takes the timer's place.
        if (boxes[j].first == "tutorial" && boxes[i].first == "GameplayCanvas/TimeFrame") continue;
        const eng::Rect& a = boxes[i].second;
        const eng::Rect& b = boxes[j].second;
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << boxes[i].first << " and " << boxes[j].first << " overlap";
      }
    int labels = 0;
    auto readable = [&](eng::GameObject& root) {
      engine->ForEachObject(
          [&](eng::GameObject& go) {
            const auto* text = go.GetComponent<eng::Text>();
            if (!text || text->text.empty() || !go.transform().IsChildOf(root.transform())) return;
            const eng::Canvas* canvas = go.GetComponentInParent<eng::Canvas>();
            ASSERT_TRUE(canvas);
            ++labels;
            if (measured) {
              EXPECT_GE(float(text->fontSize) * PixelsPerUnit(go, *canvas) * css, kMinLabel)
                  << go.path();
            }
          },
          true);
    };
    for (const char* root : {"GameplayCanvas/LevelBadge", "GameplayCanvas/LivesBadge",
                             "GameplayCanvas/CoinBadge", "GameplayCanvas/TimeFrame"})
      readable(*engine->FindByPath(root));
    // The tutorial's canvas: its strip, its three messages and their OK buttons.
    readable(tutorial->transform().parent()->gameObject());
    EXPECT_GE(labels, 8);
  }
}

// The main menu's buttons stand apart on the usual screens: wide, 16:10 and 4:3 desktops,
// a square window and upright phones.
TEST_F(PhoneSizes, TheMainMenusButtonsDoNotOverlap) {
  const char* parts[] = {
      "Play",           "DailyChallenge/Card", "DailyChallenge/PastDays", "CrossPromotion",
      "BottomRow/Help", "BottomRow/Rate",      "BottomRow/MoreGames",     "BottomRow/FreeCoins",
      "TopBar/Profile", "TopBar/Daily"};
  const eng::Vec2 screens[] = {{1280, 720}, {1920, 1080}, {1280, 800}, {1440, 900}, {1920, 1200},
                               {1024, 768}, {1280, 1024}, {900, 900},  {720, 1280}, {412, 915}};
  for (const eng::Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    engine->System<eng::UISystem>().SetScreenSize(screen);
    ASSERT_TRUE(engine->LoadSceneNow("MyMainMenu"));
    engine->RunFor(2.0);  // past the pop-in
    std::vector<std::pair<const char*, eng::Rect>> boxes;
    for (const char* name : parts) {
      eng::GameObject* go = engine->FindByPath(std::string("MainMenu/MenuPanel/") + name);
      ASSERT_TRUE(go) << name;
      boxes.emplace_back(name, go->GetComponent<eng::RectTransform>()->screenBounds());
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const eng::Rect& a = boxes[i].second;
        const eng::Rect& b = boxes[j].second;
        const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                           b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << boxes[i].first << " and " << boxes[j].first << " overlap";
      }
  }
}

// A vehicle for sale: BUY and its price stand apart, both inside the screen, wide and upright.
TEST_F(PhoneSizes, TheVehiclePriceStandsClearOfBuyAndOnScreen) {
  const eng::Vec2 screens[] = {{1280, 720}, {720, 1280}, {500, 700}, {1920, 1080}, {1024, 768}};
  for (const eng::Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    engine->System<eng::UISystem>().SetScreenSize(screen);
    ASSERT_TRUE(engine->LoadSceneNow("MyPlayerSelection"));
    engine->RunFor(1.0);  // the arrows show after the screen's intro
    eng::GameObject* next = engine->FindByPath("PlayerSelection/Arrows/Right");
    ASSERT_TRUE(next);
    EXPECT_EQ(engine->System<eng::UISystem>().Click(*next), "");
    engine->RunFor(1.0);  // the turntable's turn and the bar's update
    eng::GameObject* buy = engine->FindByPath("PlayerSelection/BottomBar/Buy");
    eng::GameObject* slot = engine->FindByPath("PlayerSelection/BottomBar/CoinSlot");
    ASSERT_TRUE(buy && slot);
    ASSERT_TRUE(buy->activeInHierarchy() && slot->activeInHierarchy()) << "vehicle 2 is for sale";
    const eng::Rect b = buy->GetComponent<eng::RectTransform>()->screenBounds();
    const eng::Rect p = slot->GetComponent<eng::RectTransform>()->screenBounds();
    EXPECT_GE(p.x - (b.x + b.width), 8.0f) << "the price touches BUY";
    for (const eng::Rect& r : {b, p}) {
      EXPECT_GE(r.x, 0.0f);
      EXPECT_LE(r.x + r.width, screen.x);
    }
  }
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The level grid shows each level's medal for the chosen vehicle; a medal earned only with
// another vehicle stays, faded, instead of vanishing when the vehicle changes.
TEST_F(PhoneSizes, MedalsOfAnotherVehicleStayOnTheGridFaded) {
  {
    std::ofstream out(dir / "Records.json");
    out << R"({"levels": {"island:01": {"1": {"bestTime": 14.0, "fewestDeaths": 0, "medal": "gold",
                                              "replay": "island-01-v1.replay"}},
                          "island:02": {"2": {"bestTime": 20.0, "fewestDeaths": 0, "medal": "silver",
                                              "replay": "island-02-v2.replay"},
                                        "1": {"bestTime": 30.0, "fewestDeaths": 1, "medal": "bronze",
                                              "replay": "island-02-v1.replay"}}}})";
  }
  engine->System<game::ResultTimesSystem>();
  struct Case {
    int vehicle;         // 1-based, the one chosen
    const char* level1;  // the medal on level 1's button and whether it is the vehicle's own
    bool level1Own;
    const char* level2;
    bool level2Own;
  } cases[] = {
      {1, "GOLD", true, "BRONZE", true},   // its own medals, even where another did better
      {2, "GOLD", false, "SILVER", true},  // level 1 only by vehicle 1: shown faded
  };
  for (const Case& c : cases) {
    game::GameManager::Instance().selectedPlayer = c.vehicle - 1;
    ASSERT_TRUE(engine->LoadSceneNow("MyLevelSelection"));
    engine->Frame();
    auto medal = [&](int level) -> const eng::Text* {
      const std::string path = "LevelSelection/NormalLevelPanel/IslandLevels/Window/Levels/Level" +
                               std::to_string(level) + "/Medal";
      eng::GameObject* m = engine->FindByPath(path);
      return m ? m->GetComponent<eng::Text>() : nullptr;
    };
    for (const auto& [level, want, own] :
         {std::tuple{1, c.level1, c.level1Own}, std::tuple{2, c.level2, c.level2Own}}) {
      SCOPED_TRACE("vehicle " + std::to_string(c.vehicle) + " level " + std::to_string(level));
      const eng::Text* t = medal(level);
      ASSERT_TRUE(t);
      EXPECT_EQ(t->text, want);
      EXPECT_EQ(t->color.a < 0.99f, !own);
    }
    EXPECT_EQ(medal(3), nullptr);  // no record: no medal
  }
}

// The island grid: on a tall screen three columns of buttons a quarter of its width wide; on
// any screen every button on it, none over another, and all clear of the coins above and of
// PLAY below. The special events likewise, two by two when tall.
TEST_F(PhoneSizes, TheLevelGridFillsAnUprightPhoneAndStaysClearOfItsNeighbours) {
  const std::string grid = "LevelSelection/NormalLevelPanel/IslandLevels/";
  struct Shape {
    eng::Vec2 screen;
    int columns;
  } shapes[] = {
      {{412, 915}, 3}, {{720, 1280}, 3}, {{1280, 720}, 5}, {{915, 412}, 5}, {{1024, 768}, 5}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(std::to_string(int(s.screen.x)) + "x" + std::to_string(int(s.screen.y)));
    engine->System<eng::UISystem>().SetScreenSize(s.screen);
    ASSERT_TRUE(engine->LoadSceneNow("MyLevelSelection"));
    engine->Frame();
    auto bounds = [&](const std::string& path) {
      eng::GameObject* go = engine->FindByPath(path);
      EXPECT_TRUE(go) << path;
      return go ? go->GetComponent<eng::RectTransform>()->screenBounds() : eng::Rect{};
    };
    auto apart = [](const eng::Rect& a, const eng::Rect& b) {
      return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
             b.y + b.height <= a.y;
    };
    const eng::Rect play = bounds(grid + "Play");
    const eng::Rect coins = bounds("LevelSelection/CoinsHud/Coins");
    std::vector<eng::Rect> levels;
    for (int i = 1; i <= 10; ++i)
      levels.push_back(bounds(grid + "Window/Levels/Level" + std::to_string(i)));
    std::set<int> rows;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const eng::Rect& r = levels[i];
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= s.screen.x &&
                  r.y + r.height <= s.screen.y)
          << "level " << i + 1 << " is off the screen";
      EXPECT_TRUE(apart(r, play) && apart(r, coins)) << "level " << i + 1;
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_TRUE(apart(r, levels[j])) << i + 1 << " over " << j + 1;
      rows.insert(int(std::lround(r.y)));
    }
    EXPECT_TRUE(apart(bounds(grid + "Window"), coins)) << "the window reaches the coins";
    EXPECT_TRUE(apart(bounds(grid + "Window"), play)) << "the window reaches PLAY";
    EXPECT_EQ(int(rows.size()), (10 + s.columns - 1) / s.columns) << "rows of " << s.columns;
    if (s.columns == 3) {
      EXPECT_GE(levels[0].width, s.screen.x / 4) << "buttons a thumb can press";
    }
    // The four special events: two rows of two on a tall screen, one row otherwise, clear
    // of each other, of the coins and of their note.
    const std::string events = "LevelSelection/SpecialLevelPanel/";
    const eng::Rect note = bounds(events + "Note");
    std::vector<eng::Rect> cards;
    std::set<int> cardRows;
    for (int i = 1; i <= 4; ++i) {
      const eng::Rect r = bounds(events + "Events/Special" + std::to_string(i));
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= s.screen.x &&
                  r.y + r.height <= s.screen.y)
          << "event " << i << " is off the screen";
      EXPECT_TRUE(apart(r, coins) && apart(r, note)) << "event " << i;
      for (const eng::Rect& other : cards) EXPECT_TRUE(apart(r, other)) << "event " << i;
      cards.push_back(r);
      cardRows.insert(int(std::lround(r.y)));
    }
    EXPECT_EQ(int(cardRows.size()), s.columns == 3 ? 2 : 1);
  }
}

}  // namespace
}  // namespace gametest
