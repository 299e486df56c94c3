/*
 * Settles the lock fields against one another after an edit and lists them for reflection;
 * choosing withCoins sets isCoinBased, any other type clears it.
 */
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
  v.Field("isLocked", isLocked);
  v.Field("unlockType", unlockType);
  v.Field("unlockCoins", unlockCoins);
  v.Field("isCoinBased", isCoinBased);
}

}  // namespace game
