#pragma once
// Level files: content/levels/<mode>/<NN>.level.json, written by hand (format in
// content/levels/README.md). This module reads one strictly into a LevelFile (unknown
// fields refused; every fault names the file, the piece / volume / zone / prop index and
// the field), checks it as a whole (a checking mode that lists every fault, not only the
// first). Where each piece, volume, zone and prop stands is LevelLayout.h; the objects are
// built by LevelBuilder.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "game/track/PieceKinds.h"

namespace eng::data {
class Visitor;
}

namespace game {

// The level's settings, read from its file; the gameplay controller keeps this record as it
// is (no scene objects in it). The ranges of the numbers, for the file and for a scene's
// level entry alike, are ReflectSettings'.
struct LevelRecord {
  std::string theme;           // one of ThemeNames() (Themes.h)
  eng::Vec3 spawnPosition{0};  // the vehicle's start, also the first respawn pose
  eng::Quat spawnRotation{1, 0, 0, 0};
  eng::Vec3 finishPosition{0};  // the finish volume's place (progress bar target)
  int winReward = 0;
  int loseReward = 0;
  int survivalChances = 0;
  bool isKillingIncluded = false;
  int targetsToKill = 0;
  int perKillReward = 0;
  bool isObjecttiveIncluded = false;
  int totalObjectives = 0;
  int perObjectiveReward = 0;
  bool isTimeBased = false;
  int timeInSeconds = 0;
  int timeReward = 0;
  bool failOnTimeUp = false;
  bool showInstruction = false;
  std::string levelInstruction;

  // The settings a scene's level entry may write for itself (not the theme or the places),
  // under these keys and ranges.
  void ReflectSettings(eng::data::Visitor& v);
};

// Pieces of the track, laid end to end along +Z in the driving plane (x = 0): each starts
// where the last one ended. `length` runs along Z, `rise` is the change of height. The
// kinds and their defaults are PieceKinds.h.
struct PieceDef {
  PieceKind kind = PieceKind::flat;
  std::string name;   // optional; zones claim pieces by name
  float length = 10;  // whole length of the piece
  float rise = 0;     // height change over the piece (a kicker's lip, a gap's drop)
  int count = 1;      // steps, bridge blocks, hill segments
  float width = 6;
  float thickness = 1;
  std::string look;   // theme look: "track", "ramp", "kicker", "bridge", "steps", "boost"...
  float angle = 0;    // curve: its lip's angle; pad: its slope (degrees, up ahead positive)
  float period = 2;   // elevator, gate: seconds of one pass of its motion
  float pause = 1;    // elevator, gate: seconds it holds at each end of its pass
  float height = 3;   // gate: the wall's height
  int fileIndex = 0;  // the track entry it came from, for messages
};

// A motion of an animated piece or prop (the MRS_Manager configuration, written short).
struct MotionDef {
  bool move = false;
  eng::Vec3 from{0}, to{0};  // offsets from the object's place in the level
  bool rotate = false;
  bool turns = false;   // full turns about `angles` (per axis) instead of a target
  eng::Vec3 angles{0};  // target offset in degrees, or turns per axis
  bool scale = false;
  eng::Vec3 scaleTo{1};
  float time = 1;
  std::string ease = "linear";       // MRS EaseType names
  std::string loop = "none";         // "none", "loop", "pingPong"
  float pause = 0;                   // fixed pause between repetitions (0: none)
  float pauseMin = 0, pauseMax = 0;  // random pause (max 0: none)
  bool ignoreTimeScale = false;
};

// Where along the track something stands: z of `at` (a number, or a piece's start / end by
// name) plus `offset`; its height is the track surface there plus `up`, unless `y` is given.
struct Placement {
  std::string atPiece;  // empty: `atZ`
  bool atEnd = false;   // "name.end"
  float atZ = 0;
  float offset = 0;
  float x = 0;
  float up = 0;
  std::optional<float> y;
};

// Tagged trigger volumes (and the solid hurdles) the vehicle reacts to.
struct VolumeDef {
  std::string tag;  // "Boost", "CheckPoint", "Confetti", "ExitTrigger", "DeadZone",
                    // "FlipHurdle", "Hurdle", "Finish"
  Placement at;
  eng::Vec3 size{0};  // zero: the tag's default
  int repeat = 1;
  float every = 0;
  MotionDef motion;  // Hurdle: optional motion; FlipHurdle: its flip (default provided)
  int fileIndex = 0;
};

enum class ZoneKind { blast, move, appear, transparent, camAngle, checkPoint, rotate, physics };

struct ZoneDef {
  ZoneKind kind = ZoneKind::blast;
  Placement at;
  eng::Vec3 size{10, 8, 2};
  float actionTime = 0;
  float tempHeight = 0, tempDis = 0, tempAngle = 0;
  bool disableMesh = true;
  std::vector<std::string> pieces;  // names of pieces and props the zone drives, in order
  MotionDef motion;                 // move and rotate zones
  std::string sound;                // clip name; empty: the kind's default
  std::string effect = "blast";     // blast zones: particle preset
  int fileIndex = 0;
};

enum class PropKind { block, boatLoop, water };

struct PropDef {
  PropKind kind = PropKind::block;
  std::string name;
  Placement at;
  std::string mesh = "box";
  eng::Vec3 size{1};
  eng::Vec3 rotation{0};  // Euler degrees
  std::string look = "prop";
  eng::Color color{0, 0, 0, 0};  // alpha 0: the look's colour
  bool collider = true;
  bool ceiling = false;  // a roof driven under: its underside never blows a car up
  std::string tag;       // "Hurdle" makes it deadly to touch
  MotionDef motion;      // always-on motion (MRS_Manager on activation)
  bool spin = false;     // ObjectRotator
  std::string spinAxis = "Y";
  float spinSpeed = 90;
  bool scroller = false;  // ScrollerManager
  bool physics = false;   // frozen rigid body + PhysicsEffects (a physics zone frees it)
  float mass = 20;
  std::vector<eng::Vec3> waypoints;  // boat loop: points relative to the prop's place
  float boatSpeed = 4;
  int repeat = 1;
  float every = 0;
  int fileIndex = 0;
};

struct LevelFile {
  std::string label;  // the file, for messages
  LevelRecord record;
  Placement spawn;
  float spawnPitch = 0;
  std::optional<Placement> finish;  // default: 8 units before the end of the track
  std::vector<PieceDef> pieces;     // expanded: "use" and "repeat" resolved
  std::vector<VolumeDef> volumes;
  std::vector<ZoneDef> zones;
  std::vector<PropDef> props;
  float deadZoneDepth = 12;  // the dead zone under the whole track: this far below its lowest point
};

// Reads and checks `text`. Strict: one fault refuses the file. With `allFaults`, every fault
// is listed (each a line "file: where: field: what"); otherwise the first.
bool ParseLevel(std::string_view text, std::string_view label, LevelFile& out,
                std::vector<std::string>& faults, bool allFaults = false);
// Every fault of a level file at once (the checking mode); empty when it is sound.
std::vector<std::string> CheckLevelText(std::string_view text, std::string_view label);
std::vector<std::string> CheckLevelPath(const std::string& path);

// "island/01" -> content/levels/island/01.level.json. False for a name that is not
// <mode>/<NN> of plain file-name characters.
bool LevelNameToPath(std::string_view name, std::string& path, std::string& error);
// A level given by its file's path (it ends in ".json") rather than by its name.
bool IsLevelPath(std::string_view nameOrPath);
// The file of a level name or path ("island/01", "x/y.level.json").
bool LevelPathOf(std::string_view nameOrPath, std::string& path, std::string& error);
// The text of that file; false with an error naming the file when it cannot be read.
bool ReadLevelText(std::string_view nameOrPath, std::string& path, std::string& text,
                   std::string& error);
// Reads the file of a level name or path.
bool LoadLevel(std::string_view nameOrPath, LevelFile& out, std::string& error);

}  // namespace game
