#pragma once
// LevelComposer: writes one generated level document, section by section (the pieces,
// volumes, zones and props of each), then the theme's scenery behind the track. Which
// sections a level gets, and in what order, is LevelGenerator's.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/track/LevelDoc.h"
#include "game/track/LevelRandom.h"

namespace game {

// Builds one level document section by section. Lengths and rises are LevelDoc numbers so a
// whole number stays whole in the file.
class LevelComposer {
 public:
  LevelComposer(std::string theme, std::uint32_t sceneryseed);

  LevelDoc level = LevelDoc::Object();  // the file's "level" settings
  double length() const { return endZ_; }

  // ---- pieces
  // Appends one piece; returns its name. Every piece but a hill moves the height on by its rise.
  std::string Piece(const std::string& kind, const LevelDoc& length, const std::string& name,
                    std::initializer_list<LevelDoc::Member> fields = {});
  std::string NextName(const std::string& base);  // "k3": one counter for every kind

  // ---- sections (each returns the piece later sections or zones refer to)
  std::string Flat(const LevelDoc& length, const std::string& name = "");
  std::string Ramp(const LevelDoc& length, const LevelDoc& rise);
  // A hump; the flat after it lets the vehicle settle before whatever comes next.
  std::string Hill(const LevelDoc& length, const LevelDoc& rise, int count = 8, int runout = 20);
  std::string Steps(const LevelDoc& length, const LevelDoc& rise, int count = 4);
  // A kicker, a gap and a landing that starts on a downslope; the landing may appear only once
  // the vehicle flies, and the camera may widen for the flight.
  struct JumpDef {
    LevelDoc kick = 6, lip = 1.2, gap = 10, drop = -1.2, land = 24;
    bool cam = false, appear = false;
  };
  std::string Jump(const JumpDef& j);
  // A kicker that throws the vehicle over a red bar standing just past its lip.
  std::string HurdleJump(const LevelDoc& lip = 1.4, const LevelDoc& land = 30, int at = 4);
  std::string Checkpoint(const LevelDoc& length = 30);
  std::string Boost(const LevelDoc& length = 24);
  // A bridge that blows up block by block behind the vehicle.
  std::string LooseBridge(const LevelDoc& length = 30, int count = 12,
                          const LevelDoc& action = 0.16);
  // A piece that rises into place as the vehicle comes.
  std::string Lift(const LevelDoc& length = 14, const LevelDoc& depth = -8,
                   const LevelDoc& lead = 16, const LevelDoc& time = 0.9);
  // A piece that rocks up and down about its middle once the vehicle is near.
  std::string Seesaw(const LevelDoc& length = 16, const LevelDoc& angle = 10,
                     const LevelDoc& period = 1.6, const LevelDoc& lead = 12);
  // A jump with a red bar rising and sinking in the gap on its own clock: the vehicle must fly
  // past while it is low.
  std::string MovingHurdle(const LevelDoc& kick = 6, const LevelDoc& lip = 1.4,
                           const LevelDoc& gap = 14, const LevelDoc& drop = -1.4,
                           const LevelDoc& period = 1.4, const LevelDoc& phaseFrom = -5.0,
                           const LevelDoc& land = 26);
  // A flip hurdle lying in a gap: it stands up as the vehicle flies over.
  std::string FlipGap(const LevelDoc& kick = 6, const LevelDoc& lip = 1.4, const LevelDoc& gap = 14,
                      const LevelDoc& drop = -1.5, const LevelDoc& land = 24);
  std::string Crates(const LevelDoc& length = 30, int count = 4, int mass = 12);
  // A roof over the track that turns to glass while the vehicle is under it.
  std::string Tunnel(const LevelDoc& length = 24);
  // A launch bending up to `angle`, a gap and a landing pad sloped at `padAngle`: the car must
  // fly to the pad's slope.
  std::string CurveJump(const LevelDoc& angle, const LevelDoc& gap, const LevelDoc& drop,
                        const LevelDoc& padAngle, const LevelDoc& pad = 12,
                        const LevelDoc& land = 22);
  // The track falls away by `rise` onto a landing `land` long.
  std::string BigDrop(const LevelDoc& rise, const LevelDoc& land = 36);
  // A platform that lifts (or lowers) by `rise` on its own clock: arrive while it is at the near
  // side, or wait for it.
  std::string Elevator(const LevelDoc& rise, const LevelDoc& period, const LevelDoc& pause);
  // A wall that sinks and rises on its own clock across the track: wait for it.
  std::string Gate(const LevelDoc& height, const LevelDoc& period, const LevelDoc& pause);
  // A washboard: too fast and it throws the car onto its roof.
  std::string Bumps(const LevelDoc& length, const LevelDoc& rise, int count);
  std::string Finish(const LevelDoc& length = 40);

  // The theme's scenery behind the track (no colliders), then the whole document.
  LevelDoc Document();

 private:
  void Scenery();
  void IslandScenery();
  void DesertScenery();
  void MountainScenery();
  void ImpossibleScenery();
  void AddProp(std::initializer_list<LevelDoc::Member> fields);
  double Lowest() const;  // the lowest height the track reaches

  std::string theme_;
  std::vector<LevelDoc> track_, volumes_, zones_, props_;
  int names_ = 0;
  double endZ_ = 0, endY_ = 0;
  LevelRandom scenery_;
};

}  // namespace game
