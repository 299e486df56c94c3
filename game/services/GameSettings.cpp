#include "game/services/GameSettings.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/OpenAddress.h"

namespace game {

namespace {

std::unique_ptr<GameSettings>& Cached() {
  static std::unique_ptr<GameSettings>* cached = new std::unique_ptr<GameSettings>();
  return *cached;
}

}  // namespace

GameSettings GameSettings::Parse(const std::string& text, const std::string& source) {
  GameSettings s;
  // The false argument makes the parser return a discarded value instead of throwing on malformed
  // text.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    eng::Log::Warning("Settings " + source + " are not a JSON object; using the defaults");
    return s;
  }
  // The field still holds its default here, which is what the warnings print. An empty string in
  // the file is accepted and replaces the default; OpenLink then refuses it.
  auto read = [&](const char* key, std::string& field) {
    auto it = j.find(key);
    if (it == j.end()) {
      eng::Log::Warning("Settings " + source + ": '" + key + "' missing; using " + field);
    } else if (!it->is_string()) {
      eng::Log::Warning("Settings " + source + ": '" + key + "' should be a string; using " +
                        field);
    } else {
      field = it->get<std::string>();
    }
  };
  read("privacyPolicyLink", s.privacyPolicyLink);
  read("termsLink", s.termsLink);
  read("storePagePrefix", s.storePagePrefix);
  read("rateGameLink", s.rateGameLink);
  read("moreGamesLink", s.moreGamesLink);
  return s;
}

const GameSettings& GameSettings::Get() {
  // Defaults are cached after a failed read as well, so a missing file is warned about once, not
  // on every call.
  auto& cached = Cached();
  if (!cached) {
    const std::string path = eng::ContentPath("settings.json");
    if (std::optional<std::string> text = eng::ReadTextFile(path)) {
      cached = std::make_unique<GameSettings>(Parse(*text, path));
    } else {
      eng::Log::Warning("Settings " + path + " not found; using the defaults");
      cached = std::make_unique<GameSettings>();
    }
  }
  return *cached;
}

void GameSettings::Reload() {
  // Destroys the cached object, so references obtained earlier from Get must not be used
  // afterwards.
  Cached().reset();
}

bool OpenLink(const std::string& address, const char* what) {
  if (address.empty()) {
    eng::Log::Warning(std::string("No address set for ") + what);
    return false;
  }
  return eng::OpenAddress(address);
}

bool OpenLinkOrShow(const std::string& address, const char* what) {
  if (OpenLink(address, what)) return true;
  LinkNotice::Show("No web browser here",
                   address.empty() ? std::string("Sorry, ") + what + " cannot be shown here."
                                   : std::string("Open ") + what + " yourself:\n" + address);
  return false;
}

LinkNotice& LinkNotice::Current() {
  static LinkNotice* notice = new LinkNotice();
  return *notice;
}

void LinkNotice::Show(std::string title, std::string body) {
  LinkNotice& n = Current();
  n.title = std::move(title);
  n.body = std::move(body);
  n.shown = true;
  eng::Log::Info("Notice: " + n.title + ": " + n.body);
}

}  // namespace game
