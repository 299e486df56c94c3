/*
 * Toggle stores the opposite preference, then calls the same Show that enabling does, so the
 * indicators follow the stored value; an indicator left unset is skipped.
 */
#include "game/replay/GhostSwitch.h"

#include "engine/data/Reflect.h"
#include "engine/platform/Prefs.h"
#include "game/replay/Ghost.h"

namespace game {

void GhostSwitch::Reflect(eng::data::Visitor& v) {
  v.Field("on", on);
  v.Field("off", off);
}

void GhostSwitch::OnEnable() {
  Show();
}

void GhostSwitch::Toggle() {
  eng::Prefs::Current().SetInt(kGhostPref, GhostWanted() ? 0 : 1);
  Show();
}

void GhostSwitch::Show() {
  const bool wanted = GhostWanted();
  if (eng::GameObject* o = on.get()) o->SetActive(wanted);
  if (eng::GameObject* o = off.get()) o->SetActive(!wanted);
}

}  // namespace game
