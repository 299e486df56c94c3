#include "game/core/SceneLoading.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "game/services/GSF_AdsManager.h"

namespace game {

LoadingView LoadingPanel(eng::Ref<eng::GameObject> panel, eng::Ref<eng::Text> progressText,
                         eng::Ref<eng::Image> fillBar, bool fillFollowsProgress) {
  LoadingView view;
  view.panel = panel;
  view.setText = [progressText](const std::string& text) {
    if (eng::Text* t = progressText.get()) t->text = text;
  };
  view.setFill = [fillBar](float fill) {
    if (eng::Image* i = fillBar.get()) i->SetFillAmount(fill);
  };
  view.fillFollowsProgress = fillFollowsProgress;
  return view;
}

LoadingLeadIn LeadInSound(eng::Ref<eng::AudioSource> sound) {
  return {[sound] {
            if (eng::AudioSource* s = sound.get()) s->Play();
          },
          0, false};
}

LoadingLeadIn LeadInInterstitial(bool loadingSequence, int loadingSequenceID) {
  if (!loadingSequence) return {};
  return {[loadingSequenceID] {
            GSF_AdsManager::ShowInterstitial(loadingSequenceID, "Loading Screen");
          },
          3.0, false};
}

LoadingLeadIn LeadInRealTime(double seconds) {
  return {nullptr, seconds, true};
}

std::string LoadProgressText(float progress) {
  return std::to_string(static_cast<int>(std::floor(progress * 100.0f))) + "%";
}

void ShowLoadProgress(const LoadingView& view, float progress) {
  if (progress >= 0.9f) {  // the scene waits for activation: show it as complete
    if (view.setText) view.setText("100%");
    if (view.setFill) view.setFill(1.0f);
    return;
  }
  if (view.setText) view.setText(LoadProgressText(progress));
  if (view.fillFollowsProgress && view.setFill) view.setFill(progress);
}

eng::Routine LoadSceneWithProgress(std::string sceneName, LoadingView view, LoadingLeadIn leadIn) {
  if (leadIn.action) leadIn.action();
  if (leadIn.seconds > 0) {
    if (leadIn.realTime)
      co_await eng::WaitForSecondsRealtime(leadIn.seconds);
    else
      co_await eng::WaitForSeconds(leadIn.seconds);
  }

  std::shared_ptr<eng::AsyncOperation> op = eng::SceneManager::LoadSceneAsync(sceneName);
  while (!op->isDone) {
    ShowLoadProgress(view, op->progress);
    co_await eng::NextFrame();
  }
  if (op->failed) {
    // The engine has logged why; give the screen back instead of a panel stuck at a number.
    eng::Log::Warning("Loading screen closed: scene '" + sceneName + "' could not be loaded");
    if (view.panel) view.panel->SetActive(false);
  }
}

}  // namespace game
