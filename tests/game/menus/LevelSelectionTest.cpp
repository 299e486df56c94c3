// Level selection on a screen built in code: level grids, the mode carousel, the special
// level purchase, the back key.
#include "MenuFixture.h"
#include "engine/input/Input.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/Graphic.h"
#include "game/core/Modes.h"
#include "game/menus/GSF_LevelSelection.h"

namespace {

using game::GSF_LevelSelection;
using game::SaveData;
using menutest::MenuFixture;

struct LevelSelection : MenuFixture {
  // A level button: image, button, child 1 its label, child 3 its lock.
  eng::GameObject& LevelButton(eng::GameObject& grid, int i) {
    eng::GameObject& b = Obj("Level" + std::to_string(i + 1), &grid);
    b.AddComponent<eng::Image>().sprite = "plain";
    b.AddComponent<eng::Button>();
    Obj("Badge", &b);
    Label("Label", &b, "?");
    Obj("Stars", &b);
    Obj("Lock", &b);
    return b;
  }
  eng::GameObject& Grid(const std::string& name, int levels) {
    eng::GameObject& g = Obj(name);
    for (int i = 0; i < levels; ++i) LevelButton(g, i);
    return g;
  }
  // A mode panel: child 0 the card (button; child 3 progress, child 4 lock).
  eng::GameObject& ModePanel(int m) {
    eng::GameObject& panel = Obj("Mode" + std::to_string(m + 1));
    eng::GameObject& card = Obj("Card", &panel);
    card.AddComponent<eng::Button>();
    Obj("Art", &card);
    Label("Name", &card);
    Label("Levels", &card);
    Label("Progress", &card, "as laid out");
    Obj("Lock", &card);
    return panel;
  }
  GSF_LevelSelection& Build(int levelsPerMode = 10, int panels = 4) {
    GSF_LevelSelection& s = Obj("Screen").AddComponent<GSF_LevelSelection>();
    s.levelProps.islandLevels = &Grid("Island", levelsPerMode);
    s.levelProps.desertLevels = &Grid("Desert", levelsPerMode);
    s.levelProps.mountainLevels = &Grid("Mountain", levelsPerMode);
    s.levelProps.impossibleLevels = &Grid("Impossible", levelsPerMode);
    for (int m = 0; m < panels; ++m) s.modePanels.emplace_back(&ModePanel(m));
    auto& ui = s.levelSelectionUI;
    ui.defaultImage = "plain";
    ui.currentImage = "bright";
    ui.leftBtn = &Obj("LeftArrow");
    ui.rightBtn = &Obj("RightArrow");
    eng::GameObject& pill = Obj("CoinsPill");
    ui.totalCoins = coins = &Label("Coins", &pill);
    ui.notEnoughCoins = &Label("NotEnough");
    ui.normalLevelPanel = &Obj("Normal");
    ui.specialLevelPanel = &Obj("Special");
    ui.loadingPanel = &Obj("Loading");
    ui.loadingPanel->SetActive(false);
    ui.eventsBtn = &Obj("EventsBtn");
    ui.levelsBtn = &Obj("LevelsBtn");
    eng::GameObject& unlock = Obj("Unlock");
    eng::GameObject& window = Obj("Window", &unlock);
    Label("UnlockTitle", &Obj("Title", &window));
    eng::GameObject& option = Obj("CoinOption", &window);
    unlockPrice = &Label("Price", &option);
    ui.unlockPanel = &unlock;
    for (int n = 0; n < 2; ++n) {
      game::SpecialLevelProperties sp;
      eng::GameObject& b = Obj("Event" + std::to_string(n + 1));
      sp.gamelLevel = &b.AddComponent<eng::Button>();
      Label("Name", &b);
      eng::GameObject& lock = Obj("Lock", &b);
      lock.AddComponent<eng::Button>();
      Obj("Icon", &lock);
      Label("LockLabel" + std::to_string(n + 1), &lock);
      Label("Price", &b);
      Obj("PlayMark" + std::to_string(n + 1), &b);
      sp.unlockType = game::UnlockType::withCoins;
      sp.unlockCoins = 300 * (n + 1);
      s.specialLevelProps.push_back(sp);
    }
    s.soundProps.defaultBtnSFX = click = &Source("Click");
    screen = &s;
    return s;
  }
  void Start() { engine->Frame(); }
  eng::GameObject* Level(const char* grid, int i) {
    return Made(grid)->transform().GetChild(i) ? &Made(grid)->transform().GetChild(i)->gameObject()
                                               : nullptr;
  }
  bool Clickable(const char* grid, int i) {
    return Level(grid, i)->GetComponent<eng::Button>()->interactable;
  }
  bool Locked(const char* grid, int i) {
    return Level(grid, i)->transform().GetChild(3)->gameObject().activeSelf();
  }
  std::string Sprite(const char* grid, int i) {
    return Level(grid, i)->GetComponent<eng::Image>()->sprite;
  }
  std::string Label3(eng::GameObject* o) {
    return o->transform().GetChild(1)->gameObject().GetComponent<eng::Text>()->text;
  }

  GSF_LevelSelection* screen = nullptr;
  eng::Text* coins = nullptr;
  eng::Text* unlockPrice = nullptr;
  eng::AudioSource* click = nullptr;
};

TEST_F(LevelSelection, LabelsCountFromLevel01) {
  // The index counts from 0 and the label from 1, padded to two digits: 8 gives 09, 9 gives 10,
  // and 99 grows to three digits.
  const struct {
    int index;
    const char* label;
  } rows[] = {
      {0, "LEVEL 01"}, {8, "LEVEL 09"}, {9, "LEVEL 10"}, {10, "LEVEL 11"}, {99, "LEVEL 100"}};
  for (const auto& row : rows) EXPECT_EQ(GSF_LevelSelection::LevelLabel(row.index), row.label);
}

TEST_F(LevelSelection, GridsForOpenCountsNoneOneSomeAndMoreThanTheLevels) {
  const struct {
    int open;
    int clickable;    // buttons 1..clickable are open
    int highlighted;  // index given the highlight by the pass, -1 none
    int selected;     // selectedLevel after the pass (-5: unchanged from the marker)
  } rows[] = {
      {0, 0, -1, -5},  // a closed mode: nothing opens, the selection stays
      {1, 1, 0, 0},
      {3, 3, 2, 2},
      {12, 10, -1, 9},  // more than the levels: all open, none highlighted, the last selected
  };
  for (const auto& row : rows) {
    NewEngine();
    SaveData::Instance() = SaveData();
    Build();
    Start();
    // This pass leaves the selection at 0, the value the closed grid must then keep.
    screen->UpdateLevels(Made("Island"), 1);  // a click-free way to move selectedLevel
    // The value -5 is just the marker for the closed row; it is never compared with the selection.
    if (row.selected == -5) {
      screen->UpdateLevels(Made("Desert"), row.open);
      EXPECT_EQ(screen->selectedLevel(), 0) << "unchanged by a closed grid";
      for (int i = 0; i < 10; ++i) EXPECT_FALSE(Clickable("Desert", i));
      continue;
    }
    // With 3 open, buttons 0 to 2 can be clicked and index 2 is highlighted and selected. With 12
    // open, the highlight would fall on index 11, beyond the ten buttons, so none gets it, while
    // the selection stops at 9.
    screen->UpdateLevels(Made("Desert"), row.open);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(Clickable("Desert", i), i < row.clickable) << row.open << " " << i;
      EXPECT_EQ(Locked("Desert", i), i >= row.clickable) << row.open << " " << i;
      EXPECT_EQ(Sprite("Desert", i), i == row.highlighted ? "bright" : "plain")
          << row.open << " " << i;
      // Locked levels are labelled as well.
      EXPECT_EQ(Label3(Level("Desert", i)), GSF_LevelSelection::LevelLabel(i));
    }
    EXPECT_EQ(screen->selectedLevel(), row.selected) << row.open;
  }
}

TEST_F(LevelSelection, ClickingALevelHighlightsOnlyItAndPicksIt) {
  SaveData::Instance().IslandLevelUnlocked = 5;
  Build();
  Start();
  screen->CheckLevelStatus();
  EXPECT_EQ(screen->selectedLevel(), 4);
  ASSERT_TRUE(Level("Island", 1)->GetComponent<eng::Button>()->Press());
  EXPECT_EQ(screen->selectedLevel(), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Sprite("Island", i), i == 1 ? "bright" : "plain") << i;
  EXPECT_EQ(click->playCount(), 1);
  screen->SwitchMode(1);
  EXPECT_EQ(screen->selectedLevel(), 1) << "a change of mode keeps the pick";
  EXPECT_EQ(game::GameManager::Instance().currentMode, 1);
  // Back to the grid (as coming in again does): only the level PLAY starts is highlighted.
  screen->SwitchMode(-1);
  screen->CheckLevelStatus();
  EXPECT_EQ(screen->selectedLevel(), 4);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Sprite("Island", i), i == 4 ? "bright" : "plain") << i;
}

TEST_F(LevelSelection, ModeCardsShowProgressAndLocks) {
  SaveData& save = SaveData::Instance();
  save.IslandLevelUnlocked = 3;
  save.DesertLevelUnlocked = 0;
  save.MountainLevelUnlocked = 0;
  Build();
  Start();
  auto card = [&](int m) {
    return &Made("Mode" + std::to_string(m + 1))->transform().GetChild(0)->gameObject();
  };
  auto progress = [&](int m) {
    return card(m)->transform().GetChild(3)->gameObject().GetComponent<eng::Text>()->text;
  };
  auto locked = [&](int m) { return card(m)->transform().GetChild(4)->gameObject().activeSelf(); };
  auto enabled = [&](int m) { return card(m)->GetComponent<eng::Button>()->interactable; };
  EXPECT_EQ(progress(0), "3/10");
  EXPECT_FALSE(locked(0));
  EXPECT_TRUE(enabled(0));
  // With no open level the card is locked, its button is off and the progress text is left alone.
  for (int m : {1, 2}) {
    EXPECT_EQ(progress(m), "as laid out") << m;
    EXPECT_TRUE(locked(m)) << m;
    EXPECT_FALSE(enabled(m)) << m;
  }
  EXPECT_EQ(progress(3), "10/10") << "impossible opens with all its levels";
  EXPECT_FALSE(locked(3));
}

TEST_F(LevelSelection, ImpossibleOpensWithAllItsLevelsAtTheFirstOpeningAndIsSaved) {
  // Seven levels instead of the usual ten show that the number is taken from the grid and is not
  // fixed.
  Build(7);
  Start();
  EXPECT_EQ(SaveData::Instance().ImpossibleLevelUnlocked, 7);
  EXPECT_EQ(Saved()["ImpossibleLevelUnlocked"], 7);
}

TEST_F(LevelSelection, ArrowsHideAtTheEndsOfTheCarousel) {
  const struct {
    int panels;
    int steps;
    // The left arrow is hidden on the first panel and the right one on the last; with a single
    // panel both are hidden.
    bool left, right;
  } rows[] = {{4, 0, false, true}, {4, 1, true, true}, {4, 3, true, false}, {1, 0, false, false}};
  for (const auto& row : rows) {
    NewEngine();
    Build(10, row.panels);
    Start();
    for (int i = 0; i < row.steps; ++i) screen->SwitchMode(1);
    EXPECT_EQ(Made("LeftArrow")->activeSelf(), row.left) << row.panels << "/" << row.steps;
    EXPECT_EQ(Made("RightArrow")->activeSelf(), row.right) << row.panels << "/" << row.steps;
    for (int m = 0; m < row.panels; ++m)
      EXPECT_EQ(Made("Mode" + std::to_string(m + 1))->activeSelf(), m == row.steps);
  }
  // The screen of the last row, with its single panel, is still in place here.
  screen->SwitchMode(1);  // past the only panel: refused
  EXPECT_EQ(screen->modeIndex(), 0);
}

TEST_F(LevelSelection, CoinLabelAtOpening) {
  const struct {
    int coins;
    const char* shown;
  } rows[] = {{0, "0"}, {-4, "0"}, {5, "5"}};
  for (const auto& row : rows) {
    NewEngine();
    SaveData::Instance().Coins = row.coins;
    Build();
    Start();
    EXPECT_EQ(coins->text, row.shown);
  }
}

TEST_F(LevelSelection, SpecialLevelPurchaseWithExactlyEnoughAndOneCoinShort) {
  SaveData::Instance().Coins = 299;
  Build();
  Start();
  screen->SpecialEvents();
  EXPECT_EQ(coins->text, "299");
  // Only the first is on offer; the next says what comes before it.
  EXPECT_EQ(Made("LockLabel1")->GetComponent<eng::Text>()->text, "UNLOCK");
  EXPECT_EQ(Made("LockLabel2")->GetComponent<eng::Text>()->text, "EVENT 1 FIRST");
  EXPECT_FALSE(Made("PlayMark1")->activeSelf());
  EXPECT_TRUE(Made("Special")->activeSelf());
  EXPECT_FALSE(Made("Normal")->activeSelf());
  screen->UnlockBtn(1);
  EXPECT_EQ(Made("UnlockTitle")->GetComponent<eng::Text>()->text, "UNLOCK EVENT 2");
  screen->UnlockBtn(0);
  EXPECT_EQ(Made("UnlockTitle")->GetComponent<eng::Text>()->text, "UNLOCK EVENT 1");
  EXPECT_EQ(unlockPrice->text, "300");
  screen->PurchaseWithCoins();  // one short
  EXPECT_EQ(SaveData::Instance().Coins, 299);
  EXPECT_EQ(SaveData::Instance().EventsUnlocked, 0);
  EXPECT_TRUE(Made("NotEnough")->activeSelf());
  EXPECT_EQ(Made("NotEnough")->GetComponent<eng::Text>()->text, "Not enough coins: 1 more needed");
  EXPECT_TRUE(Made("Unlock")->activeSelf());
  EXPECT_EQ(LogCount("Not Enough Coins"), 1);

  SaveData::Instance().Coins = 300;
  screen->UnlockBtn(0);
  EXPECT_FALSE(Made("NotEnough")->activeSelf()) << "the next unlock hides the label";
  screen->PurchaseWithCoins();  // exactly enough
  EXPECT_EQ(SaveData::Instance().Coins, 0);
  EXPECT_EQ(coins->text, "0");
  EXPECT_EQ(SaveData::Instance().EventsUnlocked, 1);
  EXPECT_FALSE(Made("Unlock")->activeSelf());
  EXPECT_EQ(Saved()["Coins"], 0) << "spent coins are saved at once";
  // The bought one shows as owned; the next one is the one on offer.
  EXPECT_FALSE(Made("Event1")->transform().GetChild(1)->gameObject().activeSelf());
  EXPECT_TRUE(Made("PlayMark1")->activeSelf());
  EXPECT_FALSE(Made("PlayMark2")->activeSelf());
  EXPECT_EQ(Made("LockLabel2")->GetComponent<eng::Text>()->text, "UNLOCK");
  EXPECT_TRUE(Made("Event2")
                  ->transform()
                  .GetChild(1)
                  ->gameObject()
                  .GetComponent<eng::Button>()
                  ->interactable);

  // The bought one plays: its button reads PLAY and starts the gameplay with the special list.
  EXPECT_EQ(Made("Event1")->transform().GetChild(2)->gameObject().GetComponent<eng::Text>()->text,
            "PLAY");
  ASSERT_TRUE(Made("Event2")->GetComponent<eng::Button>()->Press());  // not owned: nothing
  EXPECT_FALSE(Made("Loading")->activeSelf());
  EXPECT_NE(game::GameManager::Instance().currentMode, game::SpecialMode());
  ASSERT_TRUE(Made("Event1")->GetComponent<eng::Button>()->Press());
  EXPECT_EQ(game::GameManager::Instance().currentMode, game::SpecialMode());
  EXPECT_EQ(game::GameManager::Instance().selectedLevel, 0);
  EXPECT_TRUE(Made("Loading")->activeSelf());
}

TEST_F(LevelSelection, TheBackKeyLeavesOnlyOnPhonesOfThatKind) {
  // Linux is the counter-case: the same key press must leave the scene as it is.
  for (auto platform : {eng::Platform::Linux, eng::Platform::Android}) {
    NewEngine();
    // The platform is set before the scene loads, so the screen runs on it from its first frame.
    eng::Application::SetPlatform(platform);
    ASSERT_TRUE(engine->LoadSceneNow("MyLevelSelection"));
    engine->Frame();
    engine->System<eng::InputSystem>().SetKey("escape", true);
    engine->RunFrames(2);
    EXPECT_EQ(engine->activeSceneName(),
              platform == eng::Platform::Android ? "MyPlayerSelection" : "MyLevelSelection");
  }
}

TEST_F(LevelSelection, TwoMusicObjectsKeepThisScreensMusicSilent) {
  Build();
  auto& music = Source("Music", "music_menu");
  screen->soundProps.bgMusic = &music;
  // Two objects with this tag mean that music is already there besides this screen's own, so its
  // source must not start.
  Obj("Kept").SetTag("BgMusic");
  Obj("Own").SetTag("BgMusic");
  Start();
  screen->SoundsInitialization();
  EXPECT_EQ(screen->bgMusicReferences().size(), 2u);
  EXPECT_FALSE(music.isPlaying());
  engine->Destroy(*Made("Kept"));
  // The frame lets the removal take effect before the tagged objects are counted again; with one
  // left, the music starts.
  engine->Frame();
  screen->SoundsInitialization();
  EXPECT_TRUE(music.isPlaying());
}

TEST_F(LevelSelection, TheRealSceneHasEveryLevelOfEveryModeAndPlayAsksForTheGameplay) {
  Open("MyLevelSelection");
  auto* s = engine->FindObjectOfType<GSF_LevelSelection>();
  ASSERT_NE(s, nullptr);
  const auto& modes = game::ModeNames();
  ASSERT_EQ(modes.size(), 4u) << "the level selection has a grid per mode";
  for (int m = 0; m < 4; ++m)
    EXPECT_EQ(s->GridOf(m)->transform().childCount(), game::LevelCount(modes[m])) << m;
  s->CheckLevelStatus();
  s->PlayLevel();
  EXPECT_EQ(game::GameManager::Instance().selectedLevel, 0);
  EXPECT_EQ(LogCount("loading 'MyGamePlay'"), 1);
}

// Thumbnails are drawn when a mode's grid opens, not at the screen's start.
TEST_F(LevelSelection, LevelBadgesBecomeTheirThumbnailsWhenTheirGridOpens) {
  Open("MyLevelSelection");
  const std::string island = "LevelSelection/NormalLevelPanel/IslandLevels";
  const std::string badge = "/Window/Levels/Level3/Badge";
  auto sprite = [&](const std::string& path) {
    auto* img = At(path) ? At(path)->GetComponent<eng::Image>() : nullptr;
    return img ? img->sprite : std::string("<none>");
  };
  EXPECT_EQ(sprite(island + badge), "star");
  At(island)->SetActive(true);
  auto drawn = [&] {
    int n = 0;
    for (int i = 1; i <= 10; ++i)
      n += sprite(island + "/Window/Levels/Level" + std::to_string(i) + "/Badge")
               .rfind("level-thumbnail/", 0) == 0;
    return n;
  };
  // One picture a frame, so opening the grid does not stall a frame drawing all ten.
  engine->RunFrames(2);
  EXPECT_LE(drawn(), 2);
  engine->RunFor(0.5);
  EXPECT_EQ(drawn(), 10);
  EXPECT_EQ(sprite(island + badge), "level-thumbnail/island/03");
  EXPECT_TRUE(eng::UiPainter::ProvidedPicture("level-thumbnail/island/03"));
  EXPECT_EQ(sprite("LevelSelection/NormalLevelPanel/DesertLevels" + badge), "star");
  EXPECT_EQ(LogCount("Level thumbnail"), 0);
}

}  // namespace
