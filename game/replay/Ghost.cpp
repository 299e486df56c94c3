#include "game/replay/Ghost.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Files.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderComponents.h"
#include "game/core/GameManager.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/replay/LevelSession.h"
#include "game/replay/Records.h"
#include "game/track/LevelFile.h"

namespace game {
namespace {

// Pale blue, see-through: plainly not the player's car.
const eng::Color kTint{0.65f, 0.85f, 1.0f, 0.38f};

bool LoadTrack(const std::filesystem::path& file, std::shared_ptr<const PoseTrack>& out) {
  auto track = std::make_shared<PoseTrack>();
  std::string error;
  if (!ReadPoseTrack(file.string(), *track, error)) {
    eng::Log::Warning("Ghost: the pose track " + file.string() + " is damaged (" + error +
                      "); no ghost");
    return false;
  }
  out = std::move(track);
  return true;
}

}  // namespace

bool GhostWanted() {
  return eng::Prefs::Current().GetInt(kGhostPref, 1) != 0;
}

// origin is the scene's load time, not the moment of placing: a ghost placed at 15 s in a scene
// loaded at 12 s joins its run at 3 s.
double GhostCar::RunTime() const {
  return eng::Time::time() - origin;
}

void GhostCar::Update() {
  if (!track || track->empty()) return;
  if (!built_) {
    // The vehicle the level drives is chosen as the level starts; copy its look once it is.
    GSF_GameController* gc = eng::Engine::Current().FindObjectOfType<GSF_GameController>();
    eng::GameObject* player = gc ? gc->ActivePlayer() : nullptr;
    if (!player) return;
    built_ = true;
    const eng::Transform& root = player->transform();
    const eng::Quat toLocal = glm::inverse(root.rotation());
    const eng::Vec3 rootScale = root.lossyScale();
    for (eng::MeshRenderer* src : player->GetComponentsInChildren<eng::MeshRenderer>()) {
      if (!src->enabled()) continue;  // parts the vehicle's own body has replaced
      const eng::Transform& t = src->gameObject().transform();
      eng::GameObject& part = eng::Engine::Current().CreateGameObject("GhostPart", &transform());
      part.transform().SetLocalPosition(toLocal * (t.position() - root.position()) / rootScale);
      part.transform().SetLocalRotation(toLocal * t.rotation());
      part.transform().SetLocalScale(t.lossyScale() / rootScale);
      auto& mr = part.AddComponent<eng::MeshRenderer>();
      mr.mesh = src->mesh;
      mr.sharedMaterials = src->sharedMaterials;
      mr.color = kTint;
    }
  }
  const PoseSample s = track->At(RunTime());
  transform().SetPosition(s.position);
  transform().SetRotation(s.rotation);
}

std::filesystem::path TrackBeside(const std::filesystem::path& replay) {
  std::filesystem::path p = replay;
  return p.replace_extension(".poses");
}

GhostSource FindGhostSource(const std::filesystem::path& root, const std::string& level,
                            int vehicle, const std::filesystem::path& levelFile) {
  GhostSource g;
  if (!level.empty()) {
    const RecordStore store(root);
    if (const RunRecord* r = store.Find(level, vehicle); r && !r->replay.empty()) {
      const auto mine = TrackBeside(root / "replays" / r->replay);
      if (eng::FileExists(mine)) {
        g.track = mine;
        return g;
      }
    }
  }
  // The par run of the vehicle driven; the first vehicle's when the bot has none with it.
  auto par = ParReplayPath(levelFile, vehicle);
  if (!eng::FileExists(par)) par = ParReplayPath(levelFile, 1);
  if (!eng::FileExists(par)) return g;
  std::string error;
  g.parHash = LevelFileHash(par.string(), error);
  if (g.parHash.empty()) return g;
  g.parReplay = par;
  g.track = root / "cache" / ("ghost-" + g.parHash.substr(0, 32) + ".poses");
  return g;
}

GhostSystem::~GhostSystem() {
  // A track half made is not kept: the next start makes it again.
  check_.Stop();
  Collect(true);
}

void GhostSystem::SceneUnloading() {
  inLevel_ = false;
}

void GhostSystem::SceneLoaded() {
  inLevel_ = false;
  // Counted before the early returns, so that Collect can tell a check begun in an earlier scene.
  ++scene_;
  if (!engine() || !show || !GhostWanted()) return;
  if (!engine()->FindObjectOfType<GSF_GameController>(true)) return;
  inLevel_ = true;
  origin_ = engine()->time().time;
  // The level is looked up on the first frame: a run started from the command line points
  // the level slot at its file only after the scene has loaded.
  making_.clear();
  placed_ = false;
  decided_ = false;
}

void GhostSystem::Draw() {
  Collect(false);
  if (!inLevel_ || decided_ || !engine()) return;
  decided_ = true;
  GSF_GameController* gc = engine()->FindObjectOfType<GSF_GameController>(true);
  const GameManager& gm = GameManager::Instance();
  if (!gc || gm.currentMode < 0 || gm.currentMode >= int(gc->modeProps.size())) return;
  const auto& levels = gc->modeProps[std::size_t(gm.currentMode)].gameplay_Level_Props;
  if (gm.selectedLevel < 0 || gm.selectedLevel >= int(levels.size())) return;
  const std::string slot = levels[std::size_t(gm.selectedLevel)].levelFile;
  std::string path = slot, error, key;
  if (!gm.dailyDate.empty()) {
    key = "daily:" + gm.dailyDate;
  } else if (!IsLevelPath(slot)) {
    if (!LevelNameToPath(slot, path, error)) return;
    key = slot;
    if (const auto s = key.find('/'); s != std::string::npos) key[s] = ':';
  }
  const GhostSource src =
      FindGhostSource(eng::DataFolder::Current().root(), key, gm.selectedPlayer + 1, path);
  if (src.track.empty()) return;
  if (eng::FileExists(src.track)) {
    // A damaged cached track is dropped, so that the next start of the level makes it anew.
    std::error_code ec;
    if (!Place(src.track) && !src.parReplay.empty() && std::filesystem::remove(src.track, ec))
      eng::Log::Info(
          "Ghost: the damaged track was removed from the cache; it is made again next time");
    return;
  }
  if (!makeTracks || !ReplayCheck::Supported() || src.parReplay.empty() || check_.running() ||
      failed_.count(src.parHash))
    return;
  std::error_code ec;
  std::filesystem::create_directories(src.track.parent_path(), ec);
  making_ = src.track;
  makingHash_ = src.parHash;
  makingScene_ = scene_;
  const std::filesystem::path daily =
      gm.dailyDate.empty() ? std::filesystem::path() : std::filesystem::path(path);
  if (!check_.Start(src.parReplay, PartOf(making_), error, daily)) {
    eng::Log::Warning("Ghost: the par run could not be played (" + error + ")");
    making_.clear();
  }
}

// The track while its run is being checked; it takes the cache name only once it passed.
std::filesystem::path GhostSystem::PartOf(const std::filesystem::path& track) {
  return std::filesystem::path(track.string() + ".part");
}

void GhostSystem::Collect(bool wait) {
  const std::optional<bool> repeated = check_.Poll(wait);
  if (!repeated) return;
  std::error_code ec;
  const auto made = PartOf(making_);
  if (*repeated && eng::FileExists(made)) {
    std::filesystem::rename(made, making_, ec);
    if (ec)
      eng::Log::Warning("Ghost: the par run's track could not be kept in the cache (" +
                        ec.message() + ")");
    else if (!wait && inLevel_ && makingScene_ == scene_)
      Place(making_);
  } else if (!wait) {
    failed_.insert(makingHash_);
    if (check_.diverged())
      eng::Log::Info("Ghost: the par replay no longer repeats its run; no ghost for this level");
    else
      eng::Log::Warning("Ghost: the par run could not be played (" +
                        (*repeated ? std::string("it left no track") : check_.failure()) +
                        "); no ghost for this level");
  }
  std::filesystem::remove(made, ec);
}

bool GhostSystem::Place(const std::filesystem::path& file) {
  if (placed_ || !engine()) return true;
  std::shared_ptr<const PoseTrack> track;
  if (!LoadTrack(file, track)) return false;
  placed_ = true;
  // Which run, in words: the track's file name is a digest for the par run's cached track.
  const bool best = file.parent_path().filename() == "replays";
  eng::Log::Info(best ? "Ghost: following your best run" : "Ghost: following the par run");
  eng::GameObject& go = engine()->CreateGameObject("Ghost");
  auto& ghost = go.AddComponent<GhostCar>();
  ghost.track = std::move(track);
  ghost.origin = origin_;
  return true;
}

}  // namespace game
