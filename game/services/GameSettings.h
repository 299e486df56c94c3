#pragma once
// Store and web addresses the game opens (privacy policy, terms, store pages), read once from
// content/settings.json. A missing or damaged file, or a missing key, keeps the built-in
// default and logs a warning naming the file and the key.

#include <string>

namespace game {

struct GameSettings {
  std::string privacyPolicyLink = "https://skystunt.example/privacy";
  std::string termsLink = "https://skystunt.example/terms";
  std::string storePagePrefix = "market://details?id=";  // + a game's store id
  std::string rateGameLink = "market://details?id=com.skystunt.game";
  std::string moreGamesLink = "https://skystunt.example/games";

  // Read from content/settings.json on first use.
  static const GameSettings& Get();
  // Parses settings text over the defaults; `source` names it in warnings.
  static GameSettings Parse(const std::string& text, const std::string& source);
  // Drops the cached settings so the next Get() reads the file again (tests).
  static void Reload();
};

// Opens an address through the platform; only https and the store scheme pass (the platform
// refuses anything else with a log line). An empty address is refused here with a warning.
bool OpenLink(const std::string& address, const char* what);
// OpenLink, and where no browser or store opens it, a card tells the player the address so
// it can be opened elsewhere (the menus' Rate Us, More Games and the promoted game).
bool OpenLinkOrShow(const std::string& address, const char* what);

// A notice card over every screen (what the player is told that needs no answer but OK).
struct LinkNotice {
  std::string title, body;
  bool shown = false;
  static LinkNotice& Current();
  static void Show(std::string title, std::string body);
  static void Close() { Current().shown = false; }
};

}  // namespace game
