#include "game/replay/DailyChallengeCard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/DailyStore.h"
#include "game/core/GameManager.h"
#include "game/core/SceneLoading.h"
#include "game/menus/DailyCalendar.h"
#include "game/replay/DailyMaker.h"
#include "game/replay/DailyProof.h"
#include "game/replay/Records.h"
#include "game/track/DailyRecipe.h"

namespace game {
namespace {

bool g_backgroundMaking = false;

constexpr const char* kStreakDay = "dailyStreakDay";
constexpr const char* kStreakCount = "dailyStreakCount";

void SetText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (eng::Text* text = t.get()) text->text = s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// "SAT 2 JAN"
std::string ShortDay(int day) {
  static const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string date = FormatDate(day);
  const int month = std::atoi(date.substr(5, 2).c_str());
  const int dom = std::atoi(date.substr(8, 2).c_str());
  return Upper(std::string(WeekdayName(Weekday(day))).substr(0, 3)) + " " + std::to_string(dom) +
         " " + (month >= 1 && month <= 12 ? months[month - 1] : "");
}

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", s);
  return buf;
}

}  // namespace

void DailyStreak::Played(int today) {
  if (lastDay == today) return;
  count = lastDay == today - 1 ? count + 1 : 1;
  lastDay = today;
}

DailyStreak LoadDailyStreak() {
  const eng::Prefs& p = eng::Prefs::Current();
  DailyStreak s;
  s.lastDay = p.GetInt(kStreakDay, -1);
  s.count = std::max(0, p.GetInt(kStreakCount, 0));
  return s;
}

void SaveDailyStreak(const DailyStreak& s) {
  eng::Prefs& p = eng::Prefs::Current();
  p.SetInt(kStreakDay, s.lastDay);
  p.SetInt(kStreakCount, s.count);
}

DailyChallengeCard::DailyChallengeCard() : maker_(std::make_unique<DailyMaker>()) {}
DailyChallengeCard::~DailyChallengeCard() = default;

void DailyChallengeCard::Reflect(eng::data::Visitor& v) {
  v.Field("dateText", dateText);
  v.Field("infoText", infoText);
  v.Field("streakText", streakText);
  v.Field("playButton", playButton);
  v.Field("pastPanel", pastPanel);
  v.Field("pastRows", pastRows);
  v.Field("loadingPanel", loadingPanel);
  v.Field("loadProgressText", loadProgressText);
  v.Field("fillBar", fillBar);
  v.Field("NextScene", NextScene);
}

void DailyChallengeCard::Start() {
  today_ = DailyClock::Today();
  std::string why;
  if (!DailyKeptSound(FormatDate(today_), &why)) {
    if (DailyIsKept(FormatDate(today_)))
      eng::Log::Warning("Daily challenge: the kept daily:" + FormatDate(today_) +
                        " no longer stands (" + why + "); it is made again");
    Make(FormatDate(today_));
  }
  Refresh();
}

void DailyChallengeCard::Update() {
  const std::optional<bool> made = maker_->Poll();
  if (!made) return;
  if (!*made) {
    failed_ = maker_->date();
    eng::Log::Warning("Daily challenge: daily:" + failed_ + " could not be made");
  }
  Refresh();
}

void DailyChallengeCard::SetBackgroundMaking(bool on) {
  g_backgroundMaking = on;
}

void DailyChallengeCard::Make(const std::string& date) {
  if (maker_->running() || !g_backgroundMaking) return;
  std::string error;
  if (!maker_->Start(date, eng::DataFolder::Current().root(), error))
    eng::Log::Info("Daily challenge: daily:" + date + " is not made here (" + error + ")");
}

std::string DailyChallengeCard::DayLine(int day) const {
  const std::string date = FormatDate(day);
  std::string line = ShortDay(day) + "  " + Upper(DailyLevelRecipe(day, 0).mode);
  if (maker_->running() && maker_->date() == date) return line + "  MAKING...";
  if (!DailyIsKept(date))
    return line + (failed_ == date || !DailyMaker::Supported() ? "  NO LEVEL" : "  TAP TO MAKE");
  if (const auto par = ParTime(DailyLevelPath(date))) line += "  PAR " + Seconds(*par);
  const RecordStore store(eng::DataFolder::Current().root());
  if (const RunRecord* r = store.Find("daily:" + date, GameManager::Instance().selectedPlayer + 1))
    line += "  BEST " + Seconds(r->bestTime);
  return line;
}

void DailyChallengeCard::Refresh() {
  const std::string date = FormatDate(today_);
  SetText(dateText, ShortDay(today_) + "  " + Upper(DailyLevelRecipe(today_, 0).mode));
  const bool ready = !(maker_->running() && maker_->date() == date) && DailyKeptSound(date);
  std::string info;
  if (ready) {
    const auto par = ParTime(DailyLevelPath(date));
    info = "PAR " + (par ? Seconds(*par) : std::string("-"));
    const RecordStore store(eng::DataFolder::Current().root());
    const RunRecord* r = store.Find("daily:" + date, GameManager::Instance().selectedPlayer + 1);
    // Starting the day counts for the streak, so a day started but not finished is not
    // "not played".
    const bool started = LoadDailyStreak().lastDay == today_;
    info +=
        r ? "   BEST " + Seconds(r->bestTime) + (r->medal != "none" ? " " + Upper(r->medal) : "")
        : started ? "   NOT FINISHED YET"
                  : "   NOT PLAYED YET";
  } else if (maker_->running() && maker_->date() == date) {
    info = "MAKING TODAY'S LEVEL...";
  } else if (!DailyMaker::Supported()) {
    info = "NO LEVEL TODAY";  // nothing here can make it
  } else {
    info = failed_ == date ? "NO LEVEL TODAY" : g_backgroundMaking ? "WAITING..." : "NOT MADE YET";
  }
  SetText(infoText, info);
  const int streak = LoadDailyStreak().Shown(today_);
  SetText(streakText, streak == 0   ? std::string("START A STREAK")
                      : streak == 1 ? std::string("STREAK 1 DAY")
                                    : "STREAK " + std::to_string(streak) + " DAYS");
  if (eng::Button* b = playButton.get()) b->interactable = ready && !loading_;
  if (eng::GameObject* rows = pastRows.get()) {
    int i = 0;
    for (eng::Transform* row : rows->transform().children()) {
      if (eng::Transform* label = row->Find("Label"))
        if (eng::Text* t = label->gameObject().GetComponent<eng::Text>())
          t->text = DayLine(today_ - 1 - i);
      ++i;
    }
  }
}

void DailyChallengeCard::ShowPast() {
  Refresh();
  if (eng::GameObject* p = pastPanel.get()) p->SetActive(true);
}

void DailyChallengeCard::PlayToday() {
  const std::string date = FormatDate(today_);
  if (!DailyKeptSound(date) || loading_) return;
  DailyStreak s = LoadDailyStreak();
  s.Played(today_);
  SaveDailyStreak(s);
  Play(date);
}

void DailyChallengeCard::PlayPast(int index) {
  if (index < 0 || loading_) return;
  const std::string date = FormatDate(today_ - 1 - index);
  if (DailyKeptSound(date)) {
    Play(date);
    return;
  }
  failed_.clear();
  Make(date);
  Refresh();
}

void DailyChallengeCard::Play(const std::string& date) {
  GameManager& gm = GameManager::Instance();
  gm.dailyDate = date;
  gm.dailyLevelFile = DailyLevelPath(date).string();
  gm.currentMode = 0;
  gm.selectedLevel = 0;
  loading_ = true;
  if (eng::GameObject* p = loadingPanel.get()) p->SetActive(true);
  StartRoutine(LoadSceneWithProgress(std::string(SceneName(NextScene)),
                                     LoadingPanel(loadingPanel, loadProgressText, fillBar, false),
                                     {}));
}

}  // namespace game
