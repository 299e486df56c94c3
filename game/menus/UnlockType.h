#pragma once
// How a locked vehicle or special level is unlocked, and the terms both catalogues share.

namespace eng::data {
class Visitor;
}

namespace game {

enum class UnlockType { none = 0, withCoins = 1 };

// A catalogue entry that may be locked: whether it is, how it is unlocked and its price.
struct UnlockTerms {
  bool isLocked;
  UnlockType unlockType = UnlockType::none;
  int unlockCoins = 0;
  bool isCoinBased = false;

  explicit UnlockTerms(bool locked) : isLocked(locked) {}

  // Editing hooks that keep isCoinBased in step; not called while the game runs.
  void UnlockTypeChanged();
  void IsLockedChanged();
  // The four fields, at their place in the entry's own field list.
  void ReflectTerms(eng::data::Visitor& v);
};

}  // namespace game
