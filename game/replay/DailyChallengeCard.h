#pragma once
// The main menu's daily challenge: a card with today's date, the day's par, the player's best
// of the day and the streak of days played, which starts today's level in the gameplay scene;
// and a short list of the days before, each replayable. A day not yet made is made in the
// background (DailyMaker) while the card says so; it is offered once the bot has proved it.
// Records, medals and the ghost are those of any level, kept under "daily:YYYY-MM-DD".

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/core/Scenes.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng
namespace eng::data {
class Visitor;
}

namespace game {

class DailyMaker;

// The streak of days played, kept in the device's preferences: a day counts when its own
// level is started that day; a day missed starts the count again.
struct DailyStreak {
  int lastDay = -1;  // day number of the last day played; -1 none
  int count = 0;
  // The streak as it stands on `today` (0 once a day was missed).
  int Shown(int today) const { return lastDay >= today - 1 ? count : 0; }
  // `today` was played.
  void Played(int today);
};
DailyStreak LoadDailyStreak();
void SaveDailyStreak(const DailyStreak& s);

class DailyChallengeCard : public eng::Behaviour {
 public:
  DailyChallengeCard();
  ~DailyChallengeCard() override;

  eng::Ref<eng::Text> dateText, infoText, streakText;
  eng::Ref<eng::Button> playButton;
  eng::Ref<eng::GameObject> pastPanel;
  eng::Ref<eng::GameObject> pastRows;  // one button per earlier day, each with a "Label" text
  eng::Ref<eng::GameObject> loadingPanel;
  eng::Ref<eng::Text> loadProgressText;
  eng::Ref<eng::Image> fillBar;
  Scenes NextScene = Scenes::MyGamePlay;

  void Start() override;
  void Update() override;

  void PlayToday();
  void PlayPast(int index);  // 0 yesterday, 1 the day before, ...
  void ShowPast();
  void Refresh();

  void Reflect(eng::data::Visitor& v);

  // Whether a day not yet kept is made in the background (set by the program: at a window).
  static void SetBackgroundMaking(bool on);

 private:
  void Play(const std::string& date);
  void Make(const std::string& date);
  std::string DayLine(int day) const;

  int today_ = 0;
  std::unique_ptr<DailyMaker> maker_;
  std::string failed_;  // the last day that could not be made
  bool loading_ = false;
};

}  // namespace game
