#include "game/track/ScrollerManager.h"

#include "engine/core/Transform.h"

namespace game {

void ScrollerManager::Start() {
  state->initialPosition = transform().position();
}

void ScrollerManager::OnEnable() {
  if (state->initialPosition != eng::Vec3(0)) transform().SetPosition(state->initialPosition);
}

}  // namespace game
