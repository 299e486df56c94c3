#pragma once
// Tutorial messages shown one at a time. A message waits for its acknowledgement (a button or
// a track volume calling ShowInstruction with the message's number + 1); the next one shows
// 3 s of game time later. Out-of-order or repeated acknowledgements are ignored. Enter and the
// gamepad's A answer the message showing (the gameplay controller passes them on, after its
// panels). The first message shows once the level's start panel is closed. The first message holds
// the level's clock: the controller keeps the time scale at 0 until it is answered, so reading
// costs nothing. Once the level's result is decided the message showing goes and no other
// follows: the result panel stands alone.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {
class GameObject;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

class GameTutorial : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::GameObject>> Instruction;
  eng::Ref<eng::GameObject> MsgPanel;
  bool nextMsg = false;
  int x = 0;

  void Start() override;
  void Update() override;
  void ShowInstruction(int count);
  // Answers the message showing, if one waits (Enter, gamepad A).
  void AnswerShowing();
  // The first message waits: the level's clock does not run yet.
  bool HoldsClock() const { return nextMsg && x == 1; }

  void Reflect(eng::data::Visitor& v);

 private:
  eng::Routine ShowFirstMsg();
  eng::Routine ShowNextMsg(int x);
};

}  // namespace game
