#pragma once
// Registers the service behaviours (analytics bridge, push notifications, cross-promotion
// panel) and enums (Developers, Promo) with eng::data. Call once at start-up, before the
// first scene loads; calling again is harmless.

namespace game {
void RegisterServiceTypes();
}
