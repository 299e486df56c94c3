#pragma once
// How a locked vehicle or special level is unlocked.

namespace game {

enum class UnlockType { none = 0, withCoins = 1 };

}  // namespace game
