#pragma once
// A notice across the top of every screen while progress cannot be saved (a data folder that
// is a file, a full or read-only disk, a damaged save that could not be kept), so the player
// is not left to find out from the log. It goes again once a save succeeds.

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace eng {
class Text;
}

namespace game {

class SaveNoticeSystem : public eng::EngineSystem {
 public:
  static constexpr const char* kObjectName = "SaveNotice";
  // Above the scenes' canvases, below the ad overlay.
  static constexpr int kSortOrder = 900;

  void AfterRoutines() override;
  void ClockRestarted(const eng::ClockRestart& by) override { folderCheckedAt_ -= by.unscaledTime; }

 private:
  std::string Problem();

  std::string shown_;
  bool folderChecked_ = false;
  bool folderUsable_ = true;
  double folderCheckedAt_ = 0;
  eng::Ref<eng::GameObject> root_;
  eng::Ref<eng::Text> text_;
};

// Adds the notice to `engine` (the program does this once).
void AttachSaveNotice(eng::Engine& engine);

}  // namespace game
