#pragma once
// Registers the trigger zones, animated and physics props, level files and their builder with
// eng::data, so scene files can build them and bind their buttons. Call once at start-up, before
// the first scene loads; calling again is harmless.

namespace game {
void RegisterTrackTypes();
}
