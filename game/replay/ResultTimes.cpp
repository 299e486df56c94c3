#include "game/replay/ResultTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/replay/LevelSession.h"
#include "game/replay/Records.h"
#include "game/track/LevelFile.h"

namespace game {
namespace {

// The line goes between the panel's title and its first row, in the rows' own style.
void ShowLine(eng::GameObject& panel, const std::string& text) {
  eng::Transform* box = nullptr;
  for (eng::Transform* c : panel.transform().children())
    if (c->gameObject().name() == "Box") box = c;
  if (!box) return;
  eng::GameObject *title = nullptr, *row = nullptr;
  for (eng::Transform* c : box->children()) {
    const std::string& n = c->gameObject().name();
    if (n == "Title") title = &c->gameObject();
    else if (!row && n.size() > 7 && n.compare(n.size() - 7, 7, "Caption") == 0) row = &c->gameObject();
  }
  if (!title || !row) return;
  eng::GameObject* line = eng::Engine::Current().Instantiate(*row, box);
  if (!line) return;
  line->SetName("RunTime");
  auto* rt = line->GetComponent<eng::RectTransform>();
  auto* label = line->GetComponent<eng::Text>();
  const auto* titleRt = title->GetComponent<eng::RectTransform>();
  const auto* rowRt = row->GetComponent<eng::RectTransform>();
  if (!rt || !label || !titleRt || !rowRt) return;
  // Under the title, where its own box ends and before the first row starts.
  rt->anchorMin = titleRt->anchorMin;
  rt->anchorMax = titleRt->anchorMax;
  rt->pivot = {0.5f, 1.0f};
  const float titleBottom =
      titleRt->anchoredPosition.y - titleRt->pivot.y * titleRt->sizeDelta.y;
  const int size = std::max(14, label->fontSize * 4 / 5);
  rt->anchoredPosition = {titleRt->anchoredPosition.x, titleBottom + 2};
  rt->sizeDelta = {titleRt->sizeDelta.x, float(size) + 8};
  (void)rowRt;
  label->fontSize = size;
  label->alignment = eng::TextAnchor::MiddleCenter;
  label->text = text;
}

}  // namespace

void ResultTimes::Start() {
  // The first frame of the scene already counted its step.
  startedAt_ = eng::Time::time() - eng::Time::deltaTime();
}

void ResultTimes::Update() {
  GSF_GameController* gc = gameObject().GetComponent<GSF_GameController>();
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
  char buf[160];
  std::snprintf(buf, sizeof buf, "Time %.2f s", runTime_);
  std::string text = buf;
  Gameplay_Level_Props* level = gc->CurrentLevelProps();
  std::string path, error;
  if (finished && level && !level->levelFile.empty() &&
      (level->levelFile.find(".level.json") != std::string::npos
           ? (path = level->levelFile, true)
           : LevelNameToPath(level->levelFile, path, error))) {
    RunOutcome run;
    run.finished = true;
    run.time = runTime_;
    if (const auto par = ParTime(path)) {
      const Medal m = MedalFor(run, *par);
      if (m != Medal::none) {
        std::string name = MedalName(m);
        name[0] = char(name[0] - 'a' + 'A');
        text += "  \xc2\xb7  " + name + " medal";
      }
    }
    // The name the records use: "island:01".
    std::string key = level->levelFile;
    if (const auto slash = key.find('/'); slash != std::string::npos && key.find(".level.json") == std::string::npos)
      key[slash] = ':';
    const RecordStore store(eng::DataFolder::Current().root());
    if (const RunRecord* best = store.Find(key, GameManager::Instance().selectedPlayer + 1)) {
      std::snprintf(buf, sizeof buf, "  \xc2\xb7  Best %.2f s", best->bestTime);
      text += buf;
    }
  }
  ShowLine(*panel, text);
}

void ResultTimesSystem::SceneLoaded() {
  if (!engine()) return;
  for (GSF_GameController* gc : engine()->FindObjectsOfType<GSF_GameController>(true))
    if (!gc->gameObject().GetComponent<ResultTimes>()) gc->gameObject().AddComponent<ResultTimes>();
}

}  // namespace game
