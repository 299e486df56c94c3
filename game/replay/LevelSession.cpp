#include "game/replay/LevelSession.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "engine/core/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/core/DailyStore.h"
#include "game/core/GSF_SaveLoad.h"
#include "game/core/GameManager.h"
#include "game/core/Modes.h"
#include "game/core/SaveData.h"
#include "game/gameplay/GSF_GameController.h"
#include "game/menus/DailyCalendar.h"
#include "game/replay/Ghost.h"
#include "game/replay/PoseTrack.h"
#include "game/track/LevelFile.h"

namespace game {
namespace {

// An unset reference counts as inactive, so a scene that lacks one of the panels is handled like
// one whose panel is hidden.
bool Active(const eng::Ref<eng::GameObject>& r) {
  return r && r->activeInHierarchy();
}

// Appends the bytes of plain values to the digest input.
struct Bytes {
  std::string s;
  // Copies the value's raw memory, so T must be trivially copyable, and padding inside it would
  // end up in the digest.
  template <class T>
  void Put(const T& v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    s.append(b, sizeof(T));
  }
  void Put(const eng::Vec3& v) {
    Put(v.x);
    Put(v.y);
    Put(v.z);
  }
  // Written one component at a time, so the digest does not depend on how the quaternion is laid
  // out in memory.
  void Put(const eng::Quat& q) {
    Put(q.w);
    Put(q.x);
    Put(q.y);
    Put(q.z);
  }
};

// The engine's clock now, in the replay's terms.
Replay::Origin ClockOf(const eng::Engine& engine) {
  const auto& t = engine.time();
  return {t.time, t.unscaledTime, t.realtime, t.fixedAccumulator, t.timeScale, t.frameCount};
}

}  // namespace

std::string PlayTarget::Name() const {
  if (IsDaily()) return "daily:" + date;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", level);
  return mode + ":" + buf;
}

std::string PlayTarget::FileName() const {
  if (IsDaily()) return "daily/" + date;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", level);
  return mode + "/" + buf;
}

std::string PlayTarget::Path() const {
  if (!file.empty()) return file;
  if (IsDaily()) return DailyLevelPath(date).string();
  return eng::ContentPath("levels/" + FileName() + ".level.json");
}

bool ParsePlayTarget(const std::string& text, PlayTarget& out, std::string& error) {
  // A level file wherever it is: <mode>/<NN>.level.json.
  constexpr std::string_view kSuffix = ".level.json";
  if (text.size() > kSuffix.size() &&
      text.compare(text.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
    const std::filesystem::path p(text);
    const std::string stem =
        p.filename().string().substr(0, p.filename().string().size() - kSuffix.size());
    if (!ParsePlayTarget(p.parent_path().filename().string() + ":" + stem, out, error)) {
      error = "a level file is named <mode>/<NN>.level.json, got '" + text + "'";
      return false;
    }
    out.file = text;
    return true;
  }
  const auto colon = text.find(':');
  const std::string mode = colon == std::string::npos ? "" : text.substr(0, colon);
  const std::string num = colon == std::string::npos ? "" : text.substr(colon + 1);
  if (mode == "daily") {
    if (num.size() != 10 || !ParseDate(num)) {
      error = "a daily level is daily:YYYY-MM-DD such as daily:2027-01-02, got '" + text + "'";
      return false;
    }
    out = PlayTarget{};
    out.mode = mode;
    out.date = num;
    return true;
  }
  bool ok = !mode.empty() && !num.empty() && num.size() <= 2;
  for (char c : mode) ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  for (char c : num) ok = ok && c >= '0' && c <= '9';
  const int level = ok ? std::stoi(num) : 0;
  if (!ok || level < 1 || level > 99) {
    error =
        "a level is MODE:LEVEL such as island:1 (a folder of content/levels and a number "
        "from 1 to 99), got '" +
        text + "'";
    return false;
  }
  out.mode = mode;
  out.level = level;
  return true;
}

std::string LevelFileHash(const std::string& path, std::string& error) {
  const eng::FileRead read = eng::ReadWholeFile(path, eng::kMaxContentFileBytes);
  if (!read.text) {
    error = read.missing ? "no level file " + path : "cannot read " + path + ": " + read.error;
    return "";
  }
  return GSF_SaveLoad::HashGenerator(*read.text);
}

// While readings remain, each is returned as stored and the gap to the one before is kept as the
// step. With readings 1.00, 1.02 and 1.05, the fourth call returns 1.08 and the fifth 1.11.
double ReplayClock::FrameStart() {
  if (next_ < starts_.size()) {
    const double now = starts_[next_++];
    step_ = next_ >= 2 ? now - last_ : now;
    last_ = now;
    return now;
  }
  last_ += step_;
  return last_;
}

bool LevelSession::Begin(eng::Engine& engine, const SessionSetup& setup, std::string& error) {
  engine_ = &engine;
  setup_ = setup;
  const PlayTarget& t = setup.target;
  levelHash_ = LevelFileHash(t.Path(), error);
  if (levelHash_.empty()) return false;
  // A broken level would be refused by the builder in the middle of the scene; say it here.
  const std::vector<std::string> faults = CheckLevelPath(t.Path());
  if (!faults.empty()) {
    error = "level " + t.Name() + " is broken: " + faults.front();
    return false;
  }
  eng::Random::InitState(setup.seed);

  GameManager& gm = GameManager::Instance();
  if (!gm.Initialized) {
    gm.Initialized = true;
    GSF_SaveLoad::LoadProgress();
  }
  coinsBefore_ = SaveData::Instance().Coins;
  const int mode = t.mode == kSpecialFolder ? SpecialMode() : ModeIndex(t.mode);
  gm.currentMode = mode < 0 ? 0 : mode;
  gm.selectedLevel = mode < 0 ? 0 : t.level - 1;
  gm.selectedPlayer = setup.vehicle - 1;
  gm.selectedTexture = setup.paint - 1;
  gm.dailyDate = t.date;
  gm.dailyLevelFile = t.IsDaily() ? t.Path() : "";

  if (!engine.LoadSceneNow(SceneName(Scenes::MyGamePlay))) {
    error = "the gameplay scene could not be loaded (see the error above)";
    return false;
  }
  origin_ = ClockOf(engine);
  GSF_GameController* gc = controller();
  if (!gc) {
    error = "the gameplay scene has no game controller";
    return false;
  }
  if (gc->isDebug) gc->isDebug = false;  // the selections are ours
  if (setup.vehicle < 1 || setup.vehicle > int(gc->playerProps.size())) {
    error = "there is no vehicle " + std::to_string(setup.vehicle) + " (vehicles 1 to " +
            std::to_string(gc->playerProps.size()) + ")";
    return false;
  }
  if (gm.currentMode >= int(gc->modeProps.size()) ||
      gm.selectedLevel >= int(gc->modeProps[gm.currentMode].gameplay_Level_Props.size())) {
    error = "the gameplay scene has no slot for level " + t.Name();
    return false;
  }
  // The slot plays exactly the file that was checked and hashed.
  gc->modeProps[gm.currentMode].gameplay_Level_Props[gm.selectedLevel].levelFile =
      t.file.empty() && !t.IsDaily() ? t.FileName() : t.Path();
  return true;
}

bool LevelSession::Attach(eng::Engine& engine, const SessionSetup& setup, std::string& error) {
  engine_ = &engine;
  setup_ = setup;
  levelHash_ = LevelFileHash(setup.target.Path(), error);
  if (levelHash_.empty()) return false;
  // The level's random draws start from the replay's seed, whatever the menus drew before.
  eng::Random::InitState(setup.seed);
  coinsBefore_ = SaveData::Instance().Coins;
  origin_ = ClockOf(engine);
  return true;
}

// The poll tap captures this session, so it has to be removed before the session goes. The engine
// must therefore outlive a session that has recorded or played.
LevelSession::~LevelSession() {
  if (engine_ && tapped_) engine_->System<eng::InputSystem>().SetPollTap({});
}

// Looked up afresh on each call rather than cached; it returns null before Begin or Attach and
// when the scene has no controller, so callers test the result.
GSF_GameController* LevelSession::controller() const {
  return engine_ ? engine_->FindObjectOfType<GSF_GameController>(true) : nullptr;
}

void LevelSession::StartRecording() {
  recording_ = true;
  frames_.clear();
  eng::InputSystem& in = engine_->System<eng::InputSystem>();
  tapped_ = true;
  // Each input poll adds one frame, together with the clicks noted since the previous poll.
  in.SetPollTap([this](eng::PendingInput& pending) {
    // The tap stays installed after the run ends; AfterFrame clears this flag, and that is what
    // stops the recording.
    if (!recording_) return;
    ReplayFrame f;
    f.frameStart = eng::Time::realtimeSinceStartup();
    f.input = pending;
    f.clicks = std::move(pendingClicks_);
    // A moved-from vector has an unspecified content, so it is cleared before new clicks are
    // added.
    pendingClicks_.clear();
    f.focus = eng::Application::hasFocus();
    frames_.push_back(std::move(f));
  });
}

void LevelSession::StartPlaying(const Replay& replay) {
  played_ = replay;
  playing_ = &played_;
  tapped_ = true;
  engine_->System<eng::UISystem>().SetScreenSize(
      eng::Vec2(replay.screenWidth, replay.screenHeight));
  eng::InputSystem& in = engine_->System<eng::InputSystem>();
  in.SetPollTap([this](eng::PendingInput& pending) {
    const std::int64_t frame = eng::Time::frameCount() - origin_.frameCount - 1;
    if (frame < 0 || frame >= std::int64_t(played_.frames.size())) {
      pending = {};
      return;
    }
    const ReplayFrame& f = played_.frames[std::size_t(frame)];
    pending = f.input;
    eng::Application::SetFocus(f.focus);
  });
}

void LevelSession::NoteClick(const std::string& path) {
  if (recording_) pendingClicks_.push_back(path);
}

// A click that finds no object or is refused is logged and the replay goes on; an empty answer
// from Click means it was accepted.
void LevelSession::ApplyClicks(std::size_t index) {
  if (!playing_ || index >= played_.frames.size()) return;
  for (const std::string& path : played_.frames[index].clicks) {
    eng::GameObject* go = engine_->FindByPath(path);
    std::string why = go ? engine_->System<eng::UISystem>().Click(*go) : "no such object";
    if (!why.empty()) eng::Log::Warning("Replay: click " + path + ": " + why);
  }
}

// The end comes in two stages. The time is taken on the first frame the result is decided, and the
// run is done once a result panel is active, so a delay before the panel does not count. A panel
// seen before the decision is ignored.
void LevelSession::AfterFrame() {
  GSF_GameController* gc = controller();
  if (!gc || done_) return;
  if (!decided_ && gc->ResultDecided()) {
    decided_ = true;
    decidedAt_ = engine_->time().time;
  }
  const Gameplay_UI& ui = gc->gameplay_UI;
  if (decided_ && (Active(ui.levelCompletePanel) || Active(ui.gameCompletePanel) ||
                   Active(ui.levelFailPanel))) {
    done_ = true;
    recording_ = false;
  }
}

RunOutcome LevelSession::Outcome() const {
  RunOutcome o;
  GSF_GameController* gc = controller();
  if (!gc) return o;
  const Gameplay_UI& ui = gc->gameplay_UI;
  o.finished = Active(ui.levelCompletePanel) || Active(ui.gameCompletePanel);
  o.time = (decided_ ? decidedAt_ : engine_->time().time) - origin_.time;
  // Rounded to the hundredth so the figure reads the same in the file and on screen.
  o.time = double(std::llround(o.time * 100.0)) / 100.0;
  o.deaths = gc->deathCount;
  const std::int64_t paid = std::int64_t(SaveData::Instance().Coins) - coinsBefore_;
  o.coins = int(std::clamp<std::int64_t>(paid, INT_MIN, INT_MAX));
  return o;
}

std::string LevelSession::StateDigest() const {
  Bytes b;
  engine_->ForEachObject(
      [&](eng::GameObject& go) {
        // What earlier scenes left (music, service overlays) is not part of the run.
        if (go.transform().root()->gameObject().keptOnLoad()) return;
        // Nor is the ghost, which only shows another run.
        if (go.transform().root()->gameObject().GetComponent<GhostCar>()) return;
        // Nor is the display (panels, labels, buttons): a change of its layout leaves every run
        // the same, so it must not make the stored replays look different.
        if (go.GetComponent<eng::RectTransform>()) return;
        b.s += go.name();
        b.Put(go.activeInHierarchy());
        b.Put(go.transform().position());
        b.Put(go.transform().rotation());
        if (eng::Rigidbody* rb = go.GetComponent<eng::Rigidbody>()) {
          b.Put(rb->velocity());
          b.Put(rb->angularVelocity());
        }
      },
      // Only what takes part in the run: the vehicles not driven, the levels not played and
      // other hidden objects stay out, so adding or changing them leaves stored runs valid.
      false);
  if (GSF_GameController* gc = controller()) {
    b.Put(gc->deathCount);
    b.Put(gc->totalReward);
    b.Put(gc->resetPosition);
  }
  b.Put(engine_->time().time);
  b.Put(engine_->time().frameCount);
  return GSF_SaveLoad::HashGenerator(b.s);
}

// The time has the same zero as Outcome's. When there is no active player the three outputs are
// left untouched.
bool LevelSession::VehiclePose(double& t, eng::Vec3& position, eng::Quat& rotation) const {
  GSF_GameController* gc = controller();
  eng::GameObject* player = gc ? gc->ActivePlayer() : nullptr;
  if (!player) return false;
  t = engine_->time().time - origin_.time;
  position = player->transform().position();
  rotation = player->transform().rotation();
  return true;
}

void SessionWatcher::Draw() {
  if (!session) return;
  session->AfterFrame();
  if (session->Done() && !told_) {
    // Set before the callback, so onDone runs once even if it leads back into Draw.
    told_ = true;
    if (onDone) onDone();
  }
}

std::string LevelSession::VehicleName() const {
  GSF_GameController* gc = controller();
  const int i = setup_.vehicle - 1;
  if (!gc || i < 0 || i >= int(gc->playerProps.size()) || !gc->playerProps[std::size_t(i)].player)
    return "";
  return gc->playerProps[std::size_t(i)].player->name();
}

std::string LevelSession::VehicleHash() const {
  const std::string name = VehicleName();
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
    return "";
  const std::string path = eng::ContentPath("prefabs/vehicles/" + name + ".prefab.json");
  std::string error;
  return std::filesystem::exists(path) ? LevelFileHash(path, error) : "";
}

std::string LevelSession::VehicleMismatch(const Replay& replay) const {
  if (replay.vehicleName.empty()) return "";  // older replays name no vehicle
  const std::string name = VehicleName();
  if (name != replay.vehicleName)
    return "the replay was driven with vehicle " + std::to_string(replay.vehicle) + " '" +
           replay.vehicleName + "'; vehicle " + std::to_string(setup_.vehicle) + " is now '" +
           name + "'";
  // A retuned vehicle is still that vehicle: the run is tried, and says if it ends otherwise.
  if (replay.vehicleHash != VehicleHash())
    eng::Log::Warning("Replay: vehicle '" + name + "' has changed since the replay was recorded");
  return "";
}

std::string LevelSession::StartMismatch(const Replay& replay) const {
  const Replay::Origin& o = replay.origin;
  if (o == origin_) return "";
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "the replay starts on a clock at %g s (frame %lld, %g s of a step carried, time "
                "running at %g), not where every level starts (%g s, frame %lld, none carried, "
                "at %g): it was recorded by an older version or edited",
                o.time, static_cast<long long>(o.frameCount), o.fixedAccumulator, o.timeScale,
                origin_.time, static_cast<long long>(origin_.frameCount), origin_.timeScale);
  return buf;
}

// May be called before the run has ended: ended is then false, and the outcome and digest describe
// the current moment. The frames are copied, so recording can continue.
Replay LevelSession::TakeReplay() const {
  Replay r;
  r.gameVersion = setup_.gameVersion;
  r.level = setup_.target.Name();
  r.levelHash = levelHash_;
  r.vehicle = setup_.vehicle;
  r.paint = setup_.paint;
  r.vehicleName = VehicleName();
  r.vehicleHash = VehicleHash();
  r.seed = setup_.seed;
  const eng::Vec2 screen = engine_->System<eng::UISystem>().screenSize();
  r.screenWidth = screen.x;
  r.screenHeight = screen.y;
  r.outcome = Outcome();
  r.ended = done_;
  r.origin = origin_;
  r.stateDigest = StateDigest();
  r.frames = frames_;
  return r;
}

SessionSetup SetupOf(const Replay& replay, const PlayTarget& target,
                     const std::string& gameVersion) {
  SessionSetup s;
  s.target = target;
  s.vehicle = replay.vehicle;
  s.paint = replay.paint;
  s.seed = replay.seed;
  s.gameVersion = gameVersion;
  return s;
}

std::vector<double> FrameStarts(const Replay& replay) {
  std::vector<double> starts;
  starts.reserve(replay.frames.size());
  for (const auto& f : replay.frames) starts.push_back(f.frameStart);
  return starts;
}

bool PlayReplay(eng::Engine& engine, const SessionSetup& setup, const Replay& replay,
                ReplayedRun& out, std::string& error, PoseTrack* poses) {
  const std::string hash = LevelFileHash(setup.target.Path(), error);
  if (hash.empty() || !CheckReplayMatches(replay, setup, hash, error)) return false;
  LevelSession session;
  if (!session.Begin(engine, setup, error)) return false;
  if (error = session.VehicleMismatch(replay); !error.empty()) return false;
  if (error = session.StartMismatch(replay); !error.empty()) return false;
  session.StartPlaying(replay);
  engine.System<SessionWatcher>().session = &session;
  for (std::size_t i = 0; i < replay.frames.size() && !session.Done(); ++i) {
    session.ApplyClicks(i);
    engine.Frame();
    double t = 0;
    eng::Vec3 p;
    eng::Quat q;
    if (poses && session.VehiclePose(t, p, q)) poses->Add(t, p, q);
  }
  out.outcome = session.Outcome();
  out.digest = session.StateDigest();
  out.ended = session.Done();
  engine.System<SessionWatcher>().session = nullptr;
  return true;
}

// Compares level name, vehicle number and level file hash, and reports the first that differs. The
// hash catches an edited file whose name is unchanged; the vehicle's name and prefab are left to
// VehicleMismatch.
bool CheckReplayMatches(const Replay& replay, const SessionSetup& setup,
                        const std::string& levelHash, std::string& error) {
  if (replay.level != setup.target.Name()) {
    error = "the replay is of level " + replay.level + ", not " + setup.target.Name();
    return false;
  }
  if (replay.vehicle != setup.vehicle) {
    error = "the replay was driven with vehicle " + std::to_string(replay.vehicle) +
            ", not vehicle " + std::to_string(setup.vehicle);
    return false;
  }
  if (replay.levelHash != levelHash) {
    error = "the level file of " + replay.level +
            " has changed since the replay was recorded; it cannot be replayed";
    return false;
  }
  return true;
}

}  // namespace game
