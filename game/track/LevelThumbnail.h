#pragma once
// Level thumbnails: a small side view of a level drawn from its own file for its level
// button (the track's pieces in the driving plane in the theme's colours over its sky, gaps
// left open, hurdles and crates on the track, the finish flag). A picture is drawn only when
// its button first shows, and kept in the data folder's cache/ keyed by the level file's
// bytes: a later start reads it back, a changed file is drawn anew.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Fresh.h"
#include "engine/core/Math.h"
#include "engine/render/Bitmap.h"
#include "game/track/LevelFile.h"

namespace eng::data {
class Visitor;
}

namespace game {

// Pixels of a thumbnail: twice the size it is shown at on a 1280x720 screen.
constexpr int kThumbnailWidth = 264;
constexpr int kThumbnailHeight = 144;

eng::Bitmap DrawLevelThumbnail(const LevelFile& file, int width = kThumbnailWidth,
                               int height = kThumbnailHeight);

// The thumbnail of a level name ("island/03") or level file path. False with `error` naming
// the file and the fault when the file cannot be read or is refused. `fromCache` tells
// whether the picture came out of the cache.
bool LevelThumbnailFor(std::string_view nameOrPath, eng::Bitmap& out, std::string& error,
                       bool* fromCache = nullptr);

// On a level button's badge: once it shows, its image becomes the level's thumbnail (sprite
// "level-thumbnail/<level>"), placed and sized as given. Badges take turns, one picture a
// frame, so a grid opening spreads its ten over its pop-in instead of stalling one frame.
// A level that cannot be drawn leaves the badge as it is and logs why.
class LevelThumbnail : public eng::Behaviour {
 public:
  std::string level;
  eng::Vec2 pictureSize{132, 72};
  eng::Vec2 picturePosition{0, 30};

  void Update() override;
  void Reflect(eng::data::Visitor& v);

  static std::string SpriteName(std::string_view level) {
    return "level-thumbnail/" + std::string(level);
  }

 private:
  void Show();
  eng::Fresh<bool> tried_;
};

}  // namespace game
