#pragma once
// A modal card drawn over every scene: the ad simulator's interstitial (with a close
// button) and rewarded video (with a countdown) are shown through it. It is a small
// widget tree kept across scene changes, on a canvas above every other one, with a dim
// backdrop that takes every press meant for the screen below. The engine knows nothing
// of ads: the owner hands in what to show each frame and what closing does.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace eng {

struct ModalOverlayView {
  std::string title;       // "Advertisement", "Rewarded video"
  std::string body;        // a line under the title
  float remaining = 0.0f;  // seconds of countdown; 0 or less: may be closed
  bool showCountdown = true;
  bool closableEarly = false;  // a close button before the countdown ends (skip)
};

class ModalOverlaySystem : public EngineSystem {
 public:
  static constexpr int kSortOrder = 32000;

  // `source` says what to show now (nothing: hidden); `onClose` runs on the close press.
  void Configure(std::function<std::optional<ModalOverlayView>()> source,
                 std::function<void()> onClose);
  void AfterRoutines() override;
  void SceneLoaded() override { AfterRoutines(); }

  // The overlay's objects (null until first shown): tests and scripts press the button.
  GameObject* root() const { return root_.get(); }
  GameObject* closeButton() const { return close_.get(); }
  bool visible() const;

 private:
  void Build(Engine& engine);
  std::function<std::optional<ModalOverlayView>()> source_;
  std::function<void()> onClose_;
  Ref<GameObject> root_, title_, body_, countdown_, close_, closeLabel_;
};

}  // namespace eng
