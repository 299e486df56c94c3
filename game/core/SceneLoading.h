#pragma once
// The one loading routine that every forward-moving screen runs from its own LoadScene: an
// optional lead-in, then an asynchronous load of the target scene whose progress is written
// into the screen's loading panel once a frame until the new scene takes over. Screens differ
// only in the lead-in and in whether the fill bar follows the load; they pass those in.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {
class AudioSource;
class Image;
class Text;
}  // namespace eng

namespace game {

// Where the progress goes. Setters may be empty (a missing widget is skipped).
struct LoadingView {
  eng::Ref<eng::GameObject> panel;  // hidden again if the load is refused
  std::function<void(const std::string&)> setText;
  std::function<void(float)> setFill;
  bool fillFollowsProgress = false;  // else the bar is set only at 0.9
};

struct LoadingLeadIn {
  std::function<void()> action;  // runs first (a sound, an interstitial request)
  double seconds = 0;            // then wait this long, or not at all when 0
  bool realTime = false;         // real seconds count while the game is paused
};

// The screens' lead-ins, so each difference is written once:
// vehicle selection plays its next-button sound and loads at once;
LoadingLeadIn LeadInSound(eng::Ref<eng::AudioSource> sound);
// level selection, when its LoadingSequence flag is set, asks for an interstitial labelled
// "Loading Screen" and loads 3 s of game time later whether or not one was shown;
LoadingLeadIn LeadInInterstitial(bool loadingSequence, int loadingSequenceID);
// gameplay waits 1 s of real time, which also passes while the game is paused.
LoadingLeadIn LeadInRealTime(double seconds = 1.0);

// The usual loading panel: the progress text in a Text widget, the fill in a filled Image.
// Widgets that are missing or destroyed are skipped. A screen's LoadScene is then
//   eng::Routine GSF_MainMenu::LoadScene() {
//     return LoadSceneWithProgress(std::string(SceneName(NextScene)),
//         LoadingPanel(menu_UI.loadingPanel, menu_UI.loadProgressText, menu_UI.fillBar, false),
//         {});
//   }
// started with StartRoutine(LoadScene()) after the caller has shown the panel.
LoadingView LoadingPanel(eng::Ref<eng::GameObject> panel, eng::Ref<eng::Text> progressText,
                         eng::Ref<eng::Image> fillBar, bool fillFollowsProgress);

// "45%" for 0.456: the whole part of progress × 100 and a percent sign.
std::string LoadProgressText(float progress);

// What one frame of the routine shows for `progress` (steps 4 to 6).
void ShowLoadProgress(const LoadingView& view, float progress);

// The routine itself; start it with StartRoutine on the screen that owns the panel.
eng::Routine LoadSceneWithProgress(std::string sceneName, LoadingView view, LoadingLeadIn leadIn);

}  // namespace game
