#pragma once
// What the page may ask of the running game (web build only): the active scene and where a
// widget is on the screen, so that browser tests tap real coordinates like a player.

#include "app/GameApp.h"

namespace app {

// The game the page's questions are about; it lives as long as the page.
void SetWebGame(GameApp* game);

}  // namespace app
