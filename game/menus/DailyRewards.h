#pragma once
// The daily reward calendar panel (DailyRewards): seven day cells with each day's prize,
// today's day highlighted, claimed days marked, a claim and a close button; its rules are in
// DailyCalendar.h. A claim hands the day to the game's handling (GSF_DailyReward), which pays
// the prize into the profile and saves it.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/menus/DailyCalendar.h"

namespace eng {
class Button;
class Image;
class Text;
namespace data {
class Visitor;
}
}  // namespace eng

namespace game {

struct DailyPrize {
  std::string unit = "Coins";  // the game pays only "Coins"
  int reward = 0;
  std::string sprite;  // the prize's picture

  void Reflect(eng::data::Visitor& v);
};

// The game's handling of a claimed prize. Lives on the calendar panel, before DailyRewards.
class GSF_DailyReward : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> panelReward;
  eng::Ref<eng::Text> textReward;
  eng::Ref<eng::Image> imageReward;
  eng::Ref<eng::Text> totalCoins;  // optional

  void Awake() override;  // loads the profile when no screen has yet
  // `day` is 1-based; the prize is the calendar's record of that day.
  void OnClaimPrize(int day, const DailyPrize& prize);

  void Reflect(eng::data::Visitor& v);
};

class DailyRewards : public eng::Behaviour {
 public:
  std::vector<DailyPrize> prizes;  // day 1 first
  // Seven cells, one per day: child 0 the day's title, 1 the prize picture, 2 the amount,
  // 3 the claimed mark. The cell's own image takes the colours below.
  eng::Ref<eng::GameObject> dayCells;
  eng::Ref<eng::Button> claimButton;
  eng::Ref<eng::Text> statusText;
  eng::Ref<eng::GameObject> badge;  // shown beside the menu's button while a claim is due
  eng::Ref<GSF_DailyReward> handler;
  eng::Color cellColor{0.16f, 0.22f, 0.42f, 1};
  eng::Color todayColor{1.0f, 0.78f, 0.18f, 1};
  eng::Color claimedColor{0.2f, 0.55f, 0.32f, 1};

  void Start() override;
  void OnEnable() override;

  // Bound to the claim button: claims today's day when it is due.
  void Claim();
  // Shows the calendar as the clock and the stored state say.
  void Refresh();
  DailyStatus status() const;
  int days() const { return int(prizes.empty() ? 7 : prizes.size()); }

  void Reflect(eng::data::Visitor& v);
};

}  // namespace game
