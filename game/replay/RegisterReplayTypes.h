/*
 * Declares the call that registers the replay code's scene component.
 */
#pragma once

namespace game {
void RegisterReplayTypes();
}
