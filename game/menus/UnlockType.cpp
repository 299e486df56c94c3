#include "game/menus/UnlockType.h"

#include "engine/data/Reflect.h"

namespace game {

void UnlockTerms::UnlockTypeChanged() {
  isCoinBased = unlockType == UnlockType::withCoins;
}

void UnlockTerms::IsLockedChanged() {
  if (isLocked)
    unlockType = UnlockType::none;
  else
    isCoinBased = false;
}

void UnlockTerms::ReflectTerms(eng::data::Visitor& v) {
  SKY_FIELD(v, isLocked);
  SKY_FIELD(v, unlockType);
  SKY_FIELD(v, unlockCoins);
  SKY_FIELD(v, isCoinBased);
}

}  // namespace game
