#pragma once
// Rewarded offers: buttons that offer a reward for watching a video. A press asks the ads
// facade for a rewarded video when one is ready, else plays the button's "NoVideoAnim". A
// video watched to the end grants the reward of the offer pressed last: in gameplay the
// level's reward again, in the main menu free coins (found by looking for the screen).
// Readiness and completion come from the ad service (AdService listeners); with no service
// (the desktop's default) an offer opens the reward card, which pays when its countdown ends.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace eng {
class GameObject;
class Button;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

enum class RewardType { coinsBoost = 0, revivePlayer = 1, skipLevel = 2 };

struct Rewarded_Videos_Properties {
  RewardType rewardType = RewardType::coinsBoost;
  eng::Ref<eng::GameObject> rewardPanel;
  eng::Ref<eng::Button> AdVideoBtn;

  void Reflect(eng::data::Visitor& v);
};

class GSF_OfferWall : public eng::Behaviour {
 public:
  RewardType rewardType = RewardType::coinsBoost;  // not read
  std::vector<Rewarded_Videos_Properties> videosProperties;
  int SequenceID = 5;
  int rewardIndex = 0;
  bool isVideo = false;

  void Start() override;
  void OnDestroy() override;

  void RewardedVideoCompleted();
  // Offer pressed (the buttons' click listeners call it with their own index).
  void ShowRewardedVideo(int _Index);

  void Reflect(eng::data::Visitor& v);

 private:
  void SetupOfferWalls();
  std::string PayAndTell();
  eng::Routine CheckRewardedVideo();
  struct State {
    bool wired = false;
    bool awaitingVideo = false;  // our request is showing; its completion is ours
    int readyListener = 0;
    int completedListener = 0;
    class AdService* listening = nullptr;  // the service the listeners were added to
  };
  eng::Fresh<State> state;
};

}  // namespace game
