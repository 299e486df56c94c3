#include "game/core/GameManager.h"

namespace game {

GameManager& GameManager::Instance() {
  static GameManager* instance = new GameManager();  // process-wide, deliberately never freed
  return *instance;
}

}  // namespace game
