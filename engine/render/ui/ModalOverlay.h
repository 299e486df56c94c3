#pragma once
// A modal card drawn over every scene: the ad simulator's interstitial (with a close
// button) and rewarded video (with a countdown) are shown through it. It is a small
// widget tree kept across scene changes, on a canvas above every other one, with a dim
// backdrop that takes every press meant for the screen below. The card is as tall as what
// it shows. The engine knows nothing of ads: the owner hands in what to show each frame and
// what closing does.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Engine.h"

namespace eng {

struct ModalOverlayView {
  std::string title;       // "Advertisement", "Rewarded video"
  std::string body;        // lines under the title ('\n' between them)
  float remaining = 0.0f;  // seconds of countdown; 0 or less: may be closed
  bool showCountdown = true;
  bool closableEarly = false;  // a close button before the countdown ends (skip)
  // The card's way on once its countdown is over ("OK"): a wide button under the body that does
  // what the close button does. Empty: the close button alone.
  std::string action;
  // A sprite before a one-line body, which is then drawn large: what was won ("coin" before
  // "+1000 coins").
  std::string icon;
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
  GameObject* actionButton() const { return action_.get(); }
  bool visible() const;

 private:
  void Build(Engine& engine);
  void Lay(const ModalOverlayView& view, bool counting);
  std::function<std::optional<ModalOverlayView>()> source_;
  std::function<void()> onClose_;
  Ref<GameObject> root_, card_, title_, body_, icon_, countdown_, close_, action_;
};

}  // namespace eng
