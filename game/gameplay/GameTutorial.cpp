#include "game/gameplay/GameTutorial.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameManager.h"
#include "game/core/TouchTexts.h"
#include "game/gameplay/GSF_GameController.h"

namespace game {

namespace {
void Show(const eng::Ref<eng::GameObject>& obj, bool on) {
  if (eng::GameObject* o = obj.get()) o->SetActive(on);
}

// A touch screen has no keys: the messages name only the on-screen controls there.
void DropKeyHints(eng::GameObject& msg) {
  if (eng::Text* t = msg.GetComponentInChildren<eng::Text>(true)) t->text = TextForTouch(t->text);
}
}  // namespace

void GameTutorial::Reflect(eng::data::Visitor& v) {
  v.Field("Instruction", Instruction);
  v.Field("MsgPanel", MsgPanel);
}

void GameTutorial::Start() {
  if (Instruction.empty()) return;  // nothing to walk through
  // The lessons belong to island level 1, not to a daily level played in its place.
  if (!GameManager::Instance().dailyLevelFile.empty()) return;
  if (eng::Application::isMobilePlatform())
    for (auto& msg : Instruction)
      if (eng::GameObject* o = msg.get()) DropKeyHints(*o);
  nextMsg = true;
  ++x;
  StartRoutine(ShowFirstMsg());
}

// The first message stays hidden while the level's start panel is up: both at once would
// overlap. Looked at every frame, as the panel may come up after the tutorial starts.
eng::Routine GameTutorial::ShowFirstMsg() {
  const GSF_GameController* gc = nullptr;
  while (nextMsg && x == 1) {
    if (!gc) gc = eng::FindObjectOfType<GSF_GameController>();
    const bool clear = !gc || !gc->StartPanelShown();
    Show(MsgPanel, clear);
    Show(Instruction[0], clear);
    co_await eng::NextFrame();
  }
}

void GameTutorial::Update() {
  if (!nextMsg) return;
  const GSF_GameController* gc = eng::FindObjectOfType<GSF_GameController>();
  if (!gc || !gc->ResultDecided()) return;
  nextMsg = false;
  Show(MsgPanel, false);
  if (x >= 1 && x <= int(Instruction.size())) Show(Instruction[std::size_t(x - 1)], false);
}

void GameTutorial::AnswerShowing() {
  if (nextMsg) ShowInstruction(x);
}

void GameTutorial::ShowInstruction(int count) {
  if (!nextMsg || count != x) return;
  if (count < 1 || count > int(Instruction.size())) return;
  const bool first = count == 1;
  // Behind the start instruction or the pause menu the game stays frozen; their own
  // buttons let it run.
  GSF_GameController* gc = eng::FindObjectOfType<GSF_GameController>();
  const bool run = !gc || gc->IsClockHeldByTutorial() || eng::Time::timeScale() > 0;
  x = count + 1;
  if (run) eng::Time::SetTimeScale(1);
  Show(MsgPanel, false);
  Show(Instruction[count - 1], false);
  nextMsg = false;
  if (first && gc) gc->TutorialReleasedClock();
  StartRoutine(ShowNextMsg(count));
}

eng::Routine GameTutorial::ShowNextMsg(int x) {
  co_await eng::WaitForSeconds(3.0);
  if (x >= int(Instruction.size())) co_return;
  if (const GSF_GameController* gc = eng::FindObjectOfType<GSF_GameController>();
      gc && gc->ResultDecided())
    co_return;
  Show(MsgPanel, true);
  Show(Instruction[x], true);
  nextMsg = true;
}

}  // namespace game
