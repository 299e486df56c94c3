#include "game/replay/ResultTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameManager.h"
#include "game/core/Modes.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/menus/GSF_LevelSelection.h"
#include "game/replay/Ghost.h"
#include "game/replay/LevelSession.h"
#include "game/replay/Records.h"
#include "game/track/LevelFile.h"

namespace game {
namespace {

// The line goes between the panel's title and its first row, in the rows' own style.
eng::GameObject* ShowLine(eng::GameObject& panel, const std::string& text) {
  eng::Transform* box = nullptr;
  for (eng::Transform* c : panel.transform().children())
    if (c->gameObject().name() == "Box") box = c;
  if (!box) return nullptr;
  eng::GameObject *title = nullptr, *row = nullptr;
  for (eng::Transform* c : box->children()) {
    const std::string& n = c->gameObject().name();
    if (n == "Title")
      title = &c->gameObject();
    else if (!row && n.size() > 7 && n.compare(n.size() - 7, 7, "Caption") == 0)
      row = &c->gameObject();
  }
  if (!title || !row) return nullptr;
  eng::GameObject* line = eng::Engine::Current().Instantiate(*row, box);
  if (!line) return nullptr;
  line->SetName("RunTime");
  auto* rt = line->GetComponent<eng::RectTransform>();
  auto* label = line->GetComponent<eng::Text>();
  const auto* titleRt = title->GetComponent<eng::RectTransform>();
  const auto* rowRt = row->GetComponent<eng::RectTransform>();
  if (!rt || !label || !titleRt || !rowRt) return line;
  // Under the title, where its own box ends and before the first row starts.
  rt->anchorMin = titleRt->anchorMin;
  rt->anchorMax = titleRt->anchorMax;
  rt->pivot = {0.5f, 1.0f};
  const float titleBottom = titleRt->anchoredPosition.y - titleRt->pivot.y * titleRt->sizeDelta.y;
  const int size = std::max(14, label->fontSize * 4 / 5);
  rt->anchoredPosition = {titleRt->anchoredPosition.x, titleBottom + 2};
  rt->sizeDelta = {titleRt->sizeDelta.x, float(size) + 8};
  (void)rowRt;
  label->fontSize = size;
  label->alignment = eng::TextAnchor::MiddleCenter;
  label->text = text;
  return line;
}

// On each level button of the level selection, the medal its record holds for the chosen
// vehicle: a copy of the button's number label, in the opposite corner.
constexpr int kMaxVehicles = 32;  // a bound for the search over vehicles' records

void ShowMedals(eng::Engine& engine) {
  GSF_LevelSelection* ls = engine.FindObjectOfType<GSF_LevelSelection>(true);
  if (!ls) return;
  const RecordStore store(eng::DataFolder::Current().root());
  const int vehicle = GameManager::Instance().selectedPlayer + 1;
  const std::vector<std::string>& modes = ModeNames();
  eng::GameObject* grids[] = {ls->levelProps.islandLevels.get(), ls->levelProps.desertLevels.get(),
                              ls->levelProps.mountainLevels.get(),
                              ls->levelProps.impossibleLevels.get()};
  for (int m = 0; m < 4 && m < int(modes.size()); ++m) {
    if (!grids[m]) continue;
    // The buttons sit in the grid or one level down (a window holding them).
    std::vector<eng::GameObject*> buttons;
    for (eng::Button* b : grids[m]->GetComponentsInChildren<eng::Button>(true))
      buttons.push_back(&b->gameObject());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      // The level a button opens is the number it shows.
      eng::GameObject* number = nullptr;
      for (eng::Transform* c : buttons[i]->transform().children())
        if (c->gameObject().name() == "Number") number = &c->gameObject();
      const eng::Text* shown = number ? number->GetComponent<eng::Text>() : nullptr;
      const int level = shown ? std::atoi(shown->text.c_str()) : 0;
      if (level < 1 || level > 99) continue;
      char key[48];
      std::snprintf(key, sizeof key, "%s:%02d", modes[m].c_str(), level);
      // The chosen vehicle's medal; without one, the best earned with another vehicle, shown
      // faded, so choosing another vehicle does not make the grid's medals vanish.
      const RunRecord* r = store.Find(key, vehicle);
      bool own = r && r->medal != "none";
      if (!own) {
        auto rank = [](const RunRecord* x) {
          return !x                     ? 0
                 : x->medal == "gold"   ? 3
                 : x->medal == "silver" ? 2
                 : x->medal == "bronze" ? 1
                                        : 0;
        };
        r = nullptr;
        for (int v = 1; v <= kMaxVehicles; ++v)
          if (const RunRecord* other = store.Find(key, v); v != vehicle && rank(other) > rank(r))
            r = other;
      }
      if (!r || r->medal == "none") continue;
      eng::GameObject* medal = engine.Instantiate(*number, &buttons[i]->transform());
      if (!medal) continue;
      medal->SetName("Medal");
      auto* rt = medal->GetComponent<eng::RectTransform>();
      auto* label = medal->GetComponent<eng::Text>();
      if (!rt || !label) continue;
      // The top-left corner, clear of the badge in the middle.
      rt->anchorMin.x = rt->anchorMax.x = 0;
      rt->pivot.x = 0;
      rt->anchoredPosition.x = 10;
      rt->sizeDelta.x = std::max(rt->sizeDelta.x, float(label->fontSize) * 5);
      label->alignment = eng::TextAnchor::UpperLeft;
      std::string text = r->medal;
      for (char& ch : text) ch = char(ch - 'a' + 'A');
      label->text = text;
      label->color = r->medal == "gold"     ? eng::Color{1.0f, 0.80f, 0.25f, 1}
                     : r->medal == "silver" ? eng::Color{0.80f, 0.84f, 0.90f, 1}
                                            : eng::Color{0.85f, 0.55f, 0.30f, 1};
      if (!own) label->color.a = 0.45f;
    }
  }
}

// The decided run's time from the session that watched it: the menus' recording, else a run
// from the command line.
std::optional<double> WatchedRunTime(eng::Engine& engine) {
  const ResultTimesSystem& rts = engine.System<ResultTimesSystem>();
  if (rts.lastRunTime) return rts.lastRunTime;
  if (const LevelSession* s = rts.session(); s && s->Decided()) return s->Outcome().time;
  if (const SessionWatcher* w = engine.FindSystem<SessionWatcher>();
      w && w->session && w->session->Decided())
    return w->session->Outcome().time;
  return std::nullopt;
}

// A daily level's run is checked beside the day's level file, which the check carries along.
std::filesystem::path DailyLevelOf(const Replay& run) {
  PlayTarget target;
  std::string why;
  if (!ParsePlayTarget(run.level, target, why) || !target.IsDaily()) return {};
  return target.Path();
}

}  // namespace

// With the clock at 5.02 after a first step of 0.02, the run starts at 5.00.
void ResultTimes::Start() {
  // The first frame of the scene already counted its step.
  startedAt_ = eng::Time::time() - eng::Time::deltaTime();
}

void ResultTimes::Update() {
  GSF_GameController* gc = gameObject().GetComponent<GSF_GameController>();
  if (shown_ && !toldBest_ && line_ && eng::Engine::Current().System<ResultTimesSystem>().newBest) {
    toldBest_ = true;
    if (auto* label = line_->GetComponent<eng::Text>()) label->text += "  \xc2\xb7  New best!";
  }
  const ResultTimesSystem& system = eng::Engine::Current().System<ResultTimesSystem>();
  if (shown_ && !toldProblem_ && line_ && !system.recordProblem.empty()) {
    toldProblem_ = true;
    if (auto* label = line_->GetComponent<eng::Text>())
      label->text += "  \xc2\xb7  Record not saved";
    eng::Log::Warning("Records: this run's record could not be saved: " + system.recordProblem);
  }
  if (!gc || shown_) return;
  if (!decided_ && gc->ResultDecided()) {
    decided_ = true;
    runTime_ = std::round((eng::Time::time() - startedAt_) * 100.0) / 100.0;
  }
  if (!decided_) return;
  const Gameplay_UI& ui = gc->gameplay_UI;
  eng::GameObject* panel = nullptr;
  bool finished = true;
  for (eng::GameObject* p : {ui.levelCompletePanel.get(), ui.gameCompletePanel.get()})
    if (p && p->activeInHierarchy()) panel = p;
  if (!panel && ui.levelFailPanel && ui.levelFailPanel->activeInHierarchy()) {
    panel = ui.levelFailPanel.get();
    finished = false;
  }
  if (!panel) return;
  shown_ = true;
  // One figure everywhere: the time the run's replay, the printed outcome and the records
  // keep, taken where the run was watched, when it was.
  if (const std::optional<double> t = WatchedRunTime(eng::Engine::Current())) runTime_ = *t;
  char buf[160];
  std::snprintf(buf, sizeof buf, "Time %.2f s", runTime_);
  std::string text = buf;
  Gameplay_Level_Props* level = gc->CurrentLevelProps();
  std::string path, error;
  if (finished && level && !level->levelFile.empty() &&
      LevelPathOf(level->levelFile, path, error)) {
    RunOutcome run;
    run.finished = true;
    run.time = runTime_;
    if (const auto par = ParTime(path, GameManager::Instance().selectedPlayer + 1)) {
      const Medal m = MedalFor(run, *par);
      if (m != Medal::none) {
        std::string name = MedalName(m);
        name[0] = char(name[0] - 'a' + 'A');
        text += "  \xc2\xb7  " + name + " medal";
      }
    }
    // The name the records use: "island:01", "daily:2027-01-02".
    std::string key = level->levelFile;
    if (const auto slash = key.find('/'); slash != std::string::npos && !IsLevelPath(key))
      key[slash] = ':';
    if (!GameManager::Instance().dailyDate.empty())
      key = "daily:" + GameManager::Instance().dailyDate;
    const RecordStore store(eng::DataFolder::Current().root());
    if (const RunRecord* best = store.Find(key, GameManager::Instance().selectedPlayer + 1)) {
      std::snprintf(buf, sizeof buf, "  \xc2\xb7  Best %.2f s", best->bestTime);
      text += buf;
    }
  }
  line_ = ShowLine(*panel, text);
}

ResultTimesSystem::ResultTimesSystem() = default;

ResultTimesSystem::~ResultTimesSystem() {
  // A check still running at the end is waited for: its record is not lost.
  Collect(true);
  std::error_code ec;
  // Still set when the pending file was named but no check started, so there was nothing to
  // collect; otherwise Collect has already cleared it.
  if (!pendingFile_.empty()) {
    std::filesystem::remove(pendingFile_, ec);
    std::filesystem::remove(TrackBeside(pendingFile_), ec);
  }
}

void ResultTimesSystem::SceneLoaded() {
  if (!engine()) return;
  newBest = false;
  lastRunTime.reset();
  recordProblem.clear();
  ShowMedals(*engine());
  GSF_GameController* found = nullptr;
  for (GSF_GameController* gc : engine()->FindObjectsOfType<GSF_GameController>(true)) {
    if (!gc->gameObject().GetComponent<ResultTimes>()) gc->gameObject().AddComponent<ResultTimes>();
    found = gc;
  }
  if (recordRuns && !resumed_ && ReplayCheck::Supported()) {
    resumed_ = true;
    ResumePendingCheck();
  }
  if (!recordRuns || !found || !ReplayCheck::Supported()) return;
  const GameManager& gm = GameManager::Instance();
  if (gm.currentMode < 0 || gm.currentMode >= int(found->modeProps.size())) return;
  const auto& levels = found->modeProps[std::size_t(gm.currentMode)].gameplay_Level_Props;
  if (gm.selectedLevel < 0 || gm.selectedLevel >= int(levels.size())) return;
  std::string name = levels[std::size_t(gm.selectedLevel)].levelFile;
  if (!gm.dailyDate.empty()) {
    name = "daily:" + gm.dailyDate;
  } else {
    const auto slash = name.find('/');
    if (slash == std::string::npos || IsLevelPath(name)) return;
    name[slash] = ':';
  }
  SessionSetup setup;
  std::string error;
  if (!ParsePlayTarget(name, setup.target, error)) return;
  setup.vehicle = gm.selectedPlayer + 1;
  setup.paint = gm.selectedTexture + 1;
#ifdef SKYSTUNT_VERSION
  setup.gameVersion = SKYSTUNT_VERSION;
#endif
  session_ = std::make_unique<LevelSession>();
  handled_ = false;
  if (!session_->Attach(*engine(), setup, error)) {
    session_.reset();
    return;
  }
  session_->StartRecording();
}

void ResultTimesSystem::NoteClick(const std::string& path) {
  if (session_ && !handled_) session_->NoteClick(path);
}

// Leaving early discards the recording, but a check already started belongs to check_ and is still
// collected by a later Draw.
void ResultTimesSystem::SceneUnloading() {
  session_.reset();
}

void ResultTimesSystem::Draw() {
  Collect();
  if (!session_ || handled_) return;
  session_->AfterFrame();
  if (!session_->Done()) return;
  handled_ = true;
  const Replay run = session_->TakeReplay();
  lastRunTime = run.outcome.time;
  session_.reset();
  if (run.outcome.finished) Verify(run);
}

void ResultTimesSystem::ResumePendingCheck() {
  const std::filesystem::path file = eng::DataFolder::Current().root() / "replays" / kPendingReplay;
  if (!eng::FileExists(file) || check_.running()) return;
  Replay run;
  std::string error;
  std::error_code ec;
  if (!ReadReplayFile(file.string(), run, error) || !run.outcome.finished) {
    eng::Log::Warning("Records: the run left waiting for its check is dropped: " + error);
    std::filesystem::remove(file, ec);
    return;
  }
  pendingFile_ = file;
  if (!check_.Start(pendingFile_, TrackBeside(pendingFile_), error, DailyLevelOf(run))) {
    eng::Log::Warning("Records: the run left waiting could not be checked (" + error + ")");
    return;
  }
  eng::Log::Info("Records: checking the run the game stopped before it was checked");
  pending_ = run;
}

void ResultTimesSystem::Verify(const Replay& run) {
  if (check_.running()) return;  // one at a time
  const std::filesystem::path root = eng::DataFolder::Current().root();
  std::error_code ec;
  std::filesystem::create_directories(root / "replays", ec);
  pendingFile_ = root / "replays" / kPendingReplay;
  std::string error;
  if (!WriteReplayFile(pendingFile_.string(), run, error)) {
    // A full disk or a broken data folder: the player is told on the panel, not only here.
    eng::Log::Warning("Records: the run could not be kept for its check: " + error);
    recordProblem = error;
    pendingFile_.clear();
    return;
  }
  // The check also writes the run's pose track, which the ghost follows once it is a record.
  if (!check_.Start(pendingFile_, TrackBeside(pendingFile_), error, DailyLevelOf(run))) {
    eng::Log::Warning("Records: the run could not be checked (" + error + ")");
    return;
  }
  pending_ = run;
}

void ResultTimesSystem::Collect(bool wait) {
  const std::optional<bool> repeated = check_.Poll(wait);
  if (!repeated) return;
  std::error_code ec;
  if (pending_ && *repeated) {
    PlayTarget target;
    std::string error;
    if (ParsePlayTarget(pending_->level, target, error)) {
      RecordStore store(eng::DataFolder::Current().root());
      // A new best time brings its track along, beside the record's replay.
      const std::filesystem::path made = TrackBeside(pendingFile_);
      newBest = store.Offer(*pending_, ParTime(target.Path(), pending_->vehicle).value_or(0), error,
                            [&made](const std::filesystem::path& track, std::string& why) {
                              std::error_code rec;
                              std::filesystem::rename(made, track, rec);
                              why = rec.message();
                              return !rec;
                            });
      if (!error.empty()) {
        eng::Log::Warning("Records: " + error);
        recordProblem = error;
      }
    }
  } else if (pending_ && check_.diverged()) {
    eng::Log::Info("Records: the run's replay did not repeat it; no record kept");
  } else if (pending_) {
    eng::Log::Warning("Records: the run could not be checked (" + check_.failure() +
                      "); no record kept");
  }
  pending_.reset();
  std::filesystem::remove(pendingFile_, ec);
  std::filesystem::remove(TrackBeside(pendingFile_), ec);
  pendingFile_.clear();
}

}  // namespace game
