#pragma once
// Small helpers the menu screens share: the coin label forms, null-safe showing and hiding,
// child look-ups by position (composite widgets are addressed by child index) and sounds
// that stay silent when their source is missing or switched off.

#include <initializer_list>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace eng {
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace eng

namespace game {

struct AnalyticsEvent;

// The coin balance as every screen shows it: plain decimal, never below 0 (one form on every
// screen: "0", not "000" on some and "0" on others).
std::string CoinText(int coins);
// What a purchase lacks: "Not enough coins: 300 more needed".
std::string MissingCoinsText(int missing);

void Show(const eng::Ref<eng::GameObject>& obj, bool visible);
void Show(eng::GameObject* obj, bool visible);
void Play(const eng::Ref<eng::AudioSource>& source);
void Stop(const eng::Ref<eng::AudioSource>& source);
void EnableSource(const eng::Ref<eng::AudioSource>& source, bool enabled);
void SetText(const eng::Ref<eng::Text>& label, const std::string& text);

// The music carried over from an earlier scene (BgSoundController) is the screen's music: the
// screen's own source, if any, is stopped and `bgMusic` points at the carried one, so that the
// music setting silences what is actually playing.
void AdoptKeptMusic(eng::Ref<eng::AudioSource>& bgMusic);

// What each menu screen does as it starts: reports `started`, runs time at its normal speed
// with the sound unpaused, and loads the profile if no screen has loaded it yet.
void StartMenuScreen(const AnalyticsEvent& started);
// The profile's sound switches applied to a screen's sources: its music off while music is
// off, its effects off while sound is.
void SilenceSwitchedOff(const eng::Ref<eng::AudioSource>& music,
                        std::initializer_list<eng::Ref<eng::AudioSource>> effects);

// Child `index` of `obj`, or null when `obj` is null or has fewer children.
eng::GameObject* ChildAt(eng::GameObject* obj, int index);
// The Text / Image / Button on child `index` (or on one of its descendants for Text).
eng::Text* ChildText(eng::GameObject* obj, int index);
eng::Image* ChildImage(eng::GameObject* obj, int index);
eng::Button* ButtonOf(eng::GameObject* obj);

}  // namespace game
