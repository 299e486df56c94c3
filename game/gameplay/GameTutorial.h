#pragma once
// Tutorial messages shown one at a time. A message waits for its acknowledgement (a button or
// a track volume calling ShowInstruction with the message's number + 1); the next one shows
// 3 s of game time later. Out-of-order or repeated acknowledgements are ignored.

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
  void ShowInstruction(int count);

  void Reflect(eng::data::Visitor& v);

 private:
  eng::Routine ShowNextMsg(int x);
};

}  // namespace game
