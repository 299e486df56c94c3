#include "game/track/LevelBuilder.h"

#include <cmath>
#include <map>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/Tween.h"
#include "game/core/Tags.h"
#include "game/track/LevelLayout.h"
#include "game/track/MRS_Manager.h"
#include "game/track/ObjectRotator.h"
#include "game/track/PhysicsEffects.h"
#include "game/track/Scenery.h"
#include "game/track/ScrollerManager.h"
#include "game/track/Themes.h"
#include "game/track/TriggerManager.h"

namespace game {

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec3;

int LayerOf(const char* name, int fallback) {
  // NameToLayer signals an unknown name with a negative index, which must not reach SetLayer.
  const int l = eng::LayerMask::NameToLayer(name);
  return l >= 0 ? l : fallback;
}

// ---------------------------------------------------------------- detached object tree

class Tree {
 public:
  Tree(const LevelFile& file) : file_(file) {}

  // Creates an object, hangs it under its parent and sets its local pose. Tree keeps the
  // ownership; the returned raw pointer stays good when the list grows or is moved, since only the
  // unique_ptrs change place. A null parent is meant for the root, and children follow their
  // parents in the list.
  GameObject* Make(const std::string& name, GameObject* parent, const Vec3& local = Vec3(0),
                   const Vec3& euler = Vec3(0), const Vec3& scale = Vec3(1)) {
    auto go = std::make_unique<GameObject>(name);
    GameObject* raw = go.get();
    if (parent) raw->transform().SetParent(&parent->transform(), false);
    raw->transform().SetLocalPosition(local);
    raw->transform().SetLocalEulerAngles(euler);
    raw->transform().SetLocalScale(scale);
    objects.push_back(std::move(go));
    return raw;
  }

  eng::MeshRenderer& Mesh(GameObject& go, const std::string& mesh, const std::string& look,
                          Color tint = Color{1, 1, 1, 1}) {
    auto& r = go.AddComponent<eng::MeshRenderer>();
    r.mesh = mesh;
    r.sharedMaterials.push_back(ThemeMaterial(file_.record.theme, look));
    r.color = tint;
    return r;
  }

  eng::BoxCollider& Box(GameObject& go, bool trigger, const Vec3& size = Vec3(1),
                        const Vec3& center = Vec3(0)) {
    auto& c = go.AddComponent<eng::BoxCollider>();
    c.SetSize(size);
    c.SetCenter(center);
    c.SetIsTrigger(trigger);
    return c;
  }

  std::vector<std::unique_ptr<GameObject>> objects;

 private:
  // Held by reference, so the level file has to outlive the tree and the Builder around it.
  const LevelFile& file_;
};

// ---------------------------------------------------------------- motion

// The level file's reader has checked the names against the same registered lists.
EaseType EaseOf(const std::string& n) {
  return eng::data::EnumFromName<EaseType>(n).value_or(EaseType::linear);
}

LoopType LoopOf(const std::string& n) {
  return eng::data::EnumFromName<LoopType>(n).value_or(LoopType::none);
}

// Configures an MRS_Manager from a short motion; `place` and `euler` are the object's local
// pose in its parent, where the motion's offsets apply. The object starts at place + from.
MRS_Manager& AddMotion(GameObject& go, const MotionDef& m, const Vec3& place, const Vec3& euler,
                       bool onEnable, bool enabled) {
  auto& mrs = go.AddComponent<MRS_Manager>();
  mrs.isOnEnable = onEnable;
  auto pauses = [&](bool& fix, float& fixValue, bool& rnd, float& lo, float& hi) {
    if (m.pauseMax > 0) {
      rnd = true;
      lo = m.pauseMin;
      hi = m.pauseMax;
    } else if (m.pause > 0) {
      fix = true;
      fixValue = m.pause;
    }
  };
  if (m.move) {
    MovementProperties& p = mrs.movementProps;
    p.moveNow = MoveNow::yes;
    p.easeType = EaseOf(m.ease);
    p.loopType = LoopOf(m.loop);
    p.movePosition = place + m.to;
    p.moveTime = m.time;
    p.isLocal = true;
    p.ignoreTimeScale = m.ignoreTimeScale;
    pauses(p.fixMoveDelay, p.fixMoveDelayValue, p.randomMoveDelay, p.minMoveDelayValue,
           p.maxMoveDelayValue);
    go.transform().SetLocalPosition(place + m.from);
  }
  if (m.rotate) {
    RotationProperties& p = mrs.rotationProps;
    p.rotateNow = RotateNow::yes;
    p.easeType = EaseOf(m.ease);
    p.loopType = LoopOf(m.loop);
    p.rotationType = m.turns ? RotationType::rotations : RotationType::angle;
    p.rotationAngle = m.turns ? m.angles : euler + m.angles;
    p.rotationTime = m.time;
    p.isLocal = true;
    p.ignoreTimeScale = m.ignoreTimeScale;
    pauses(p.fixRotationDelay, p.fixRotationDelayValue, p.randomRotationDelay,
           p.minRotationDelayValue, p.maxRotationDelayValue);
  }
  if (m.scale) {
    ScaleProperties& p = mrs.scaleProps;
    p.scaleNow = ScaleNow::yes;
    p.easeType = EaseOf(m.ease);
    p.loopType = LoopOf(m.loop);
    p.scaleValue = m.scaleTo * go.transform().localScale();
    p.scaleTime = m.time;
    p.ignoreTimeScale = m.ignoreTimeScale;
    pauses(p.fixScaleDelay, p.fixScaleDelayValue, p.randomScaleDelay, p.minScaleDelayValue,
           p.maxScaleDelayValue);
  }
  mrs.SetEnabled(enabled);
  return mrs;
}

// Sets the fields of a component known only by its registered name (the boat loop's
// behaviour lives in another module).
class RefSetter : public eng::data::Visitor {
 public:
  std::map<std::string, GameObject*> single;
  std::map<std::string, std::vector<GameObject*>> lists;
  // Inside a list the entries are handed out in order and the name is ignored; outside it the name
  // selects the object. A reference whose name is not in the map keeps its value.
  void ObjectRef(std::string_view name, eng::Ref<GameObject>& ref) override {
    if (inList_) {
      if (listIndex_ < list_->size()) ref = (*list_)[listIndex_++];
      return;
    }
    auto it = single.find(std::string(name));
    if (it != single.end()) ref = it->second;
  }
  bool BeginList(std::string_view name, std::size_t& size) override {
    auto it = lists.find(std::string(name));
    // Returning false leaves a list that nobody prepared alone, and inList_ stays off so that
    // later single references are still matched by name.
    if (it == lists.end()) return false;
    size = it->second.size();
    list_ = &it->second;
    listIndex_ = 0;
    inList_ = true;
    return true;
  }
  void EndList() override { inList_ = false; }

 private:
  bool inList_ = false;
  std::vector<GameObject*>* list_ = nullptr;
  std::size_t listIndex_ = 0;
};

// ---------------------------------------------------------------- the builder

class Builder {
 public:
  Builder(const LevelFile& file) : file_(file), layout_(LayOut(file)), tree_(file) {}

  BuiltLevel Build() {
    kTrack = LayerOf("Track", 10);
    kTrigger = LayerOf("Trigger", 13);
    kProp = LayerOf("Prop", 14);
    kWater = LayerOf("Water", 4);
    kCeiling = LayerOf("Ceiling", 16);

    root_ = tree_.Make("Level " + ShortName(file_.label), nullptr);
    auto& rs = root_->AddComponent<eng::RenderSettings>();
    ApplyThemeSky(rs, file_.record.theme);

    track_ = tree_.Make("Track", root_);
    volumes_ = tree_.Make("Volumes", root_);
    zones_ = tree_.Make("Zones", root_);
    props_ = tree_.Make("Props", root_);

    // Which zone claims each name, so pieces and props are built straight into it.
    for (std::size_t z = 0; z < file_.zones.size(); ++z)
      for (auto& n : file_.zones[z].pieces) claims_[n] = int(z);
    for (std::size_t z = 0; z < file_.zones.size(); ++z) BuildZoneShell(int(z));

    for (auto& b : layout_.blocks) BuildBlock(b);
    BuildSupports();
    for (auto& p : file_.props) BuildProp(p);
    BuildScenery();
    FinishZones();
    for (auto& v : file_.volumes) BuildVolume(v);
    BuildDeadZone();
    BuildEnds();
    return std::move(result_);
  }

  std::vector<std::unique_ptr<GameObject>> TakeObjects() { return std::move(tree_.objects); }

  // "content/levels/island/01.level.json" -> "island 01": no separators in object paths.
  static std::string ShortName(std::string label) {
    const std::string suffix = ".level.json";
    if (label.size() > suffix.size() &&
        label.compare(label.size() - suffix.size(), suffix.size(), suffix) == 0)
      label.resize(label.size() - suffix.size());
    const auto last = label.rfind('/');
    const auto prev =
        last == std::string::npos || last == 0 ? std::string::npos : label.rfind('/', last - 1);
    if (prev != std::string::npos) label = label.substr(prev + 1);
    for (char& c : label)
      if (c == '/' || c == '\\') c = ' ';
    return label;
  }

 private:
  struct ZoneParts {
    GameObject* zone = nullptr;
    GameObject* holder = nullptr;  // where claimed objects go (child 0 or the zone itself)
    GameObject* clear = nullptr;   // transparent zones: the see-through look
    Vec3 place{0};
    std::vector<GameObject*> claimed;
  };

  void BuildZoneShell(int index) {
    const ZoneDef& z = file_.zones[index];
    ZoneParts parts;
    parts.place = layout_.Resolve(z.at, file_);
    static const char* kinds[] = {"Blast",    "Move",       "Appear", "Transparent",
                                  "CamAngle", "CheckPoint", "Rotate", "PhysicsEffects"};
    GameObject* go = tree_.Make("Zone " + std::to_string(z.fileIndex) + " " + kinds[int(z.kind)],
                                zones_, parts.place);
    go->SetLayer(kTrigger);
    tree_.Box(*go, true, z.size, Vec3(0, z.size.y / 2, 0));
    auto& tm = go->AddComponent<TriggerManager>();
    tm.patchType = PatchType(int(z.kind));
    tm.actionTime = z.actionTime;
    tm.tempDis = z.tempDis;
    tm.tempHeight = z.tempHeight;
    tm.tempAngle = z.tempAngle;
    tm.disableMesh = z.disableMesh;
    const char* defaultSound = z.kind == ZoneKind::blast        ? "blast"
                               : z.kind == ZoneKind::checkPoint ? "coin"
                               : z.kind == ZoneKind::appear     ? "landing"
                                                                : "";
    const std::string sound = z.sound.empty() ? defaultSound : z.sound;
    if (!sound.empty()) {
      auto& a = go->AddComponent<eng::AudioSource>();
      a.clip = sound;
      a.playOnAwake = false;
      tm._audioEffect = &a;
    }
    parts.zone = go;
    // Claimed pieces keep their level coordinates: the holders sit at the level's origin.
    const Vec3 back = -parts.place;
    switch (z.kind) {
      case ZoneKind::blast: {
        parts.holder = tree_.Make("Pieces", go, back);
        GameObject* fxHolder = tree_.Make("Effect", go, back);
        GameObject* fx = tree_.Make("Particles", fxHolder, parts.place + Vec3(0, 1, 0));
        auto& ps = fx->AddComponent<eng::ParticleSystem>();
        ps.settings.preset = z.effect;
        ps.settings.looping = false;
        ps.settings.playOnAwake = false;
        ps.settings.useUnscaledTime = true;
        tm.effectParticles = &ps;
        break;
      }
      case ZoneKind::appear:
        parts.holder = tree_.Make("Pieces", go, back);
        break;
      case ZoneKind::transparent:
        parts.holder = tree_.Make("Solid", go, back);
        parts.clear = tree_.Make("Clear", go, back);
        parts.clear->SetActive(false);
        break;
      case ZoneKind::checkPoint: {
        go->SetTag(std::string(Tags::checkPointTag));
        for (int k = 0; k < 2; ++k) {
          GameObject* look = tree_.Make(k == 0 ? "Flag" : "FlagReached", go, Vec3(3.6f, 0, 0));
          GameObject* pole =
              tree_.Make("Pole", look, Vec3(0, 2, 0), Vec3(0), Vec3(0.15f, 4, 0.15f));
          tree_.Mesh(*pole, "cylinder", "pole");
          GameObject* flag =
              tree_.Make("Cloth", look, Vec3(0, 3.4f, -0.8f), Vec3(0), Vec3(0.05f, 1, 1.5f));
          tree_.Mesh(*flag, "box", k == 0 ? "flag" : "flagReached");
          if (k == 1) look->SetActive(false);
        }
        break;
      }
      default:
        parts.holder = go;
        break;
    }
    zoneParts_.push_back(parts);
    result_.zones.push_back(&tm);
  }

  // The parent of a claimed object and its local position there.
  GameObject* ParentFor(const std::string& name, const Vec3& levelPos, Vec3& local, int& zone) {
    // Takes a piece or prop by name and finds where it belongs. Take a zone at (0, 0, 50) and a
    // piece at (0, 1, 54): in a move zone the piece gets the local position (0, 1, 4), but in a
    // blast zone it keeps (0, 1, 54), because the Pieces holder already cancels the zone's place.
    // An unnamed or unclaimed object returns null and zone -1.
    auto it = claims_.find(name);
    zone = -1;
    if (name.empty() || it == claims_.end()) {
      local = levelPos;
      return nullptr;
    }
    zone = it->second;
    ZoneParts& zp = zoneParts_[zone];
    local = zp.holder == zp.zone ? levelPos - zp.place : levelPos;
    return zp.holder;
  }

  // Gives a claimed object what its zone's kind drives.
  void Equip(GameObject& go, int zone, const Vec3& local, const Vec3& euler, float mass) {
    const ZoneDef& z = file_.zones[zone];
    ZoneParts& zp = zoneParts_[zone];
    zp.claimed.push_back(&go);
    switch (z.kind) {
      case ZoneKind::move: {
        AddMotion(go, z.motion, local, euler, false, false);
        if (z.disableMesh)
          if (auto* mr = go.GetComponentInChildren<eng::MeshRenderer>(true)) mr->SetEnabled(false);
        break;
      }
      case ZoneKind::rotate:
        AddMotion(go, z.motion, local, euler, false, false);
        break;
      case ZoneKind::physics: {
        if (!go.GetComponent<eng::Rigidbody>()) {
          auto& rb = go.AddComponent<eng::Rigidbody>();
          rb.SetMass(mass);
          rb.SetIsKinematic(true);
        }
        go.AddComponent<PhysicsEffects>();
        break;
      }
      case ZoneKind::appear:
        go.SetActive(false);
        break;
      default:
        break;
    }
  }

  void BuildBlock(const TrackBlock& b) {
    Vec3 local;
    int zone = -1;
    GameObject* parent = ParentFor(b.name, b.center, local, zone);
    const Vec3 euler(b.pitch, 0, 0);
    const std::string name = "Piece " + std::to_string(file_.pieces[b.piece].fileIndex) + " " +
                             (b.name.empty() ? std::string(PieceKindOf(b.kind).name) : b.name);
    GameObject* go = tree_.Make(name, parent ? parent : track_, local, euler, b.size);
    go->SetLayer(b.wall ? kProp : kTrack);
    tree_.Box(*go, false);
    if (b.motion.move) AddMotion(*go, b.motion, local, euler, true, true);
    // Long free pieces draw as tiles about 4 units long, so their texture keeps its scale;
    // a piece a zone drives keeps one mesh (zones switch the first one they find).
    const int tiles = zone < 0 && b.size.z > 8 ? int(std::ceil(b.size.z / 4)) : 1;
    if (b.kind == PieceKind::bridge) {
      // A loose block: the plank drawn a little short of its collider shows the gaps.
      GameObject* plank = tree_.Make("Plank", go, Vec3(0), Vec3(0), Vec3(1, 1, 0.92f));
      plank->SetLayer(kTrack);
      tree_.Mesh(*plank, "box", b.look);
    } else if (tiles == 1) {
      tree_.Mesh(*go, "box", b.look);
    } else {
      for (int k = 0; k < tiles; ++k) {
        GameObject* tile = tree_.Make("Tile", go, Vec3(0, 0, -0.5f + (k + 0.5f) / tiles), Vec3(0),
                                      Vec3(1, 1, 1.0f / tiles));
        tile->SetLayer(kTrack);
        tree_.Mesh(*tile, "box", b.look);
      }
    }
    if (zone >= 0) {
      Equip(*go, zone, local, euler, 40);
      MirrorIfClear(*go, zone, "box");
    }
  }

  // Pillars from the free track down to the water, every 12 units: looks only, no colliders.
  void BuildSupports() {
    GameObject* supports = tree_.Make("Supports", root_);
    const float bottom = layout_.minY - file_.deadZoneDepth - 1;
    for (std::size_t i = 0; i < file_.pieces.size(); ++i) {
      const PieceDef& p = file_.pieces[i];
      if (!PieceKindOf(p.kind).pillars) continue;
      if (!p.name.empty() && claims_.count(p.name)) continue;
      const float z0 = layout_.pieceStart[i], z1 = layout_.pieceEnd[i];
      const int n = std::max(1, int((z1 - z0) / 12));
      for (int k = 0; k < n; ++k) {
        const float z = z0 + (z1 - z0) * (k + 0.5f) / n;
        const float top = layout_.SurfaceY(z) - p.thickness;
        if (top - bottom < 1) continue;
        GameObject* pillar = tree_.Make("Pillar", supports, Vec3(0, (top + bottom) / 2, z), Vec3(0),
                                        Vec3(1.4f, top - bottom, 1.4f));
        tree_.Mesh(*pillar, "box", "pillar");
      }
    }
  }

  // Transparent zones show a see-through copy while the vehicle is inside.
  void MirrorIfClear(GameObject& solid, int zone, const std::string& mesh) {
    ZoneParts& zp = zoneParts_[zone];
    if (!zp.clear) return;
    const auto& t = solid.transform();
    GameObject* copy =
        tree_.Make(solid.name(), zp.clear, t.localPosition(), t.localEulerAngles(), t.localScale());
    copy->SetLayer(solid.layer());
    tree_.Mesh(*copy, mesh, "glass");
    if (auto* c = solid.GetComponent<eng::BoxCollider>())
      tree_.Box(*copy, false, c->size(), c->center());
  }

  // Unnamed props with nothing to touch or do are scenery: the theme's own scenery is drawn
  // in their place. They are still made, unseen, so a run's state reads as it always did.
  bool IsDecoration(const PropDef& p) const {
    return p.kind == PropKind::block && !p.collider && p.name.empty() && p.tag.empty() &&
           !p.physics && !p.scroller;
  }

  void BuildScenery() {
    SceneryArea area;
    area.zMin = -60;
    area.zMax = layout_.endZ + 60;
    area.trackMinY = layout_.minY;
    area.trackMaxY = layout_.maxY;
    area.floorY = layout_.minY - file_.deadZoneDepth + 1;
    for (const PropDef& p : file_.props) area.hasFloor = area.hasFloor || p.kind == PropKind::water;
    uint32_t seed = 2166136261u;  // the level's name picks its scenery
    for (char c : file_.label) seed = (seed ^ uint8_t(c)) * 16777619u;
    // On the root itself: no object of its own, so a run's state and its replay know nothing of it.
    auto& batch = root_->AddComponent<eng::MeshBatch>();
    for (const SceneryItem& s : PlanScenery(file_.record.theme, area, seed)) {
      eng::MeshBatch::Item item;
      item.mesh = s.mesh;
      for (const std::string& look : s.looks)
        item.materials.push_back(ThemeMaterial(file_.record.theme, look).get());
      item.local = glm::translate(eng::Mat4(1), s.position) *
                   glm::mat4_cast(eng::EulerToQuat(s.euler)) * glm::scale(eng::Mat4(1), s.scale);
      item.castShadows = s.castShadow;
      batch.Add(std::move(item));
    }
  }

  void BuildProp(const PropDef& p) {
    for (int k = 0; k < p.repeat; ++k) {
      Placement at = p.at;
      at.offset += p.every * k;
      const Vec3 pos = layout_.Resolve(at, file_);
      if (p.kind == PropKind::boatLoop) {
        BuildBoatLoop(p, pos);
        continue;
      }
      Vec3 size = p.size;
      Vec3 place = pos;
      if (p.kind == PropKind::water) {
        // A sheet under the whole track unless told otherwise.
        if (size.z <= 0) size.z = layout_.endZ + 200;
        if (!p.at.y) place.y = layout_.minY - file_.deadZoneDepth + 1;
        if (p.at.atPiece.empty() && p.at.atZ == 0 && p.at.offset == 0) place.z = layout_.endZ / 2;
      }
      Vec3 local;
      int zone = -1;
      GameObject* parent = ParentFor(p.name, place, local, zone);
      const std::string name = p.name.empty() ? "Prop " + std::to_string(p.fileIndex) : p.name;
      GameObject* go = tree_.Make(name, parent ? parent : props_, local, p.rotation, size);
      // Track and solid props are on layers the vehicles' danger probe covers (a roof that
      // meets them blows the car up); ceilings are not, so a car may drive under them.
      go->SetLayer(p.kind == PropKind::water ? kWater : p.ceiling ? kCeiling : kProp);
      const std::string mesh = p.kind == PropKind::water ? "box" : p.mesh;
      if (!IsDecoration(p)) {
        eng::MeshRenderer& look =
            tree_.Mesh(*go, mesh, p.look, p.color.a > 0 ? p.color : Color{1, 1, 1, 1});
        look.castShadows = p.kind != PropKind::water;  // a floor: nothing lies under it
      }
      if (p.collider) tree_.Box(*go, false);
      if (!p.tag.empty()) go->SetTag(p.tag);
      if (p.motion.move || p.motion.rotate || p.motion.scale)
        AddMotion(*go, p.motion, local, p.rotation, true, true);
      if (p.spin) {
        auto& r = go->AddComponent<ObjectRotator>();
        r.RotateAxis = p.spinAxis == "X" ? Axis::X : p.spinAxis == "Z" ? Axis::Z : Axis::Y;
        r.RotarSpeed = p.spinSpeed;
      }
      if (p.scroller) go->AddComponent<ScrollerManager>();
      if (p.physics || (zone >= 0 && file_.zones[zone].kind == ZoneKind::physics)) {
        auto& rb = go->AddComponent<eng::Rigidbody>();
        rb.SetMass(p.mass);
        rb.SetIsKinematic(true);
        if (zone < 0 || file_.zones[zone].kind != ZoneKind::physics)
          go->AddComponent<PhysicsEffects>();
      }
      if (zone >= 0) {
        Equip(*go, zone, local, p.rotation, p.mass);
        MirrorIfClear(*go, zone, mesh);
      }
    }
  }

  void BuildBoatLoop(const PropDef& p, const Vec3& pos) {
    GameObject* loop = tree_.Make(
        p.name.empty() ? "BoatLoop " + std::to_string(p.fileIndex) : p.name, props_, pos);
    GameObject* boat = tree_.Make("Boat", loop, p.waypoints.front());
    boat->SetLayer(kProp);
    GameObject* hull = tree_.Make("Hull", boat, Vec3(0, 0.4f, 0), Vec3(0), Vec3(2.2f, 0.8f, 5));
    tree_.Mesh(*hull, "box", p.look);
    GameObject* cabin =
        tree_.Make("Cabin", boat, Vec3(0, 1.2f, -0.6f), Vec3(0), Vec3(1.5f, 0.9f, 1.8f));
    tree_.Mesh(*cabin, "box", "pole");
    std::vector<GameObject*> points;
    for (std::size_t i = 0; i < p.waypoints.size(); ++i)
      points.push_back(tree_.Make("WayPoint " + std::to_string(i), loop, p.waypoints[i]));
    // The boat's behaviour belongs to the vehicle module; use it when the program has it.
    if (const eng::ComponentType* type = eng::ComponentTypes::Find("BoatManager");
        type && type->create) {
      std::unique_ptr<eng::Component> c = type->create();
      RefSetter set;
      set.single["_Target"] = boat;
      set.lists["_WayPoint"] = points;
      eng::data::ReflectComponent(*c, set);
      loop->AttachComponent(std::move(c));
    }
  }

  void FinishZones() {
    for (std::size_t z = 0; z < zoneParts_.size(); ++z) {
      // Zones whose pieces sit in a container: nothing more. Move zones order their
      // children by the file's list of names, then level order.
      (void)z;
    }
  }

  void BuildVolume(const VolumeDef& v) {
    for (int k = 0; k < v.repeat; ++k) {
      Placement at = v.at;
      at.offset += v.every * k;
      const Vec3 pos = layout_.Resolve(at, file_);
      const std::string name =
          v.tag + " " + std::to_string(v.fileIndex) + (v.repeat > 1 ? "." + std::to_string(k) : "");
      if (v.tag == "Hurdle") {
        const Vec3 size = v.size.x > 0 ? v.size : Vec3(6, 1.2f, 0.6f);
        GameObject* go = tree_.Make(name, volumes_, pos + Vec3(0, size.y / 2, 0), Vec3(0), size);
        go->SetTag(std::string(Tags::hurdleTag));
        go->SetLayer(kProp);
        tree_.Mesh(*go, "box", "hurdle");
        tree_.Box(*go, false);
        if (v.motion.move || v.motion.rotate || v.motion.scale)
          AddMotion(*go, v.motion, go->transform().localPosition(), Vec3(0), true, true);
        continue;
      }
      if (v.tag == "FlipHurdle") {
        BuildFlipHurdle(v, name, pos);
        continue;
      }
      Vec3 size = v.size;
      if (size.x <= 0)
        size = v.tag == "Boost"      ? Vec3(6, 2, 4)
               : v.tag == "DeadZone" ? Vec3(20, 4, 20)
                                     : Vec3(12, 10, 2);
      GameObject* go = tree_.Make(name, volumes_, pos);
      go->SetTag(v.tag);
      go->SetLayer(kTrigger);
      tree_.Box(*go, true, size, Vec3(0, size.y / 2, 0));
      if (v.tag == "Boost") {
        GameObject* strip =
            tree_.Make("Strip", go, Vec3(0, 0.03f, 0), Vec3(0), Vec3(size.x * 0.8f, 0.06f, size.z));
        tree_.Mesh(*strip, "box", "boost");
      } else if (v.tag == "Confetti") {
        for (int side = -1; side <= 1; side += 2) {
          GameObject* c =
              tree_.Make(side < 0 ? "ConfettiLeft" : "ConfettiRight", go, Vec3(side * 4.0f, 1, 0));
          auto& ps = c->AddComponent<eng::ParticleSystem>();
          ps.settings.preset = "confetti";
          ps.settings.playOnAwake = true;
          ps.settings.looping = false;
          c->SetActive(false);
        }
      }
    }
  }

  void BuildFlipHurdle(const VolumeDef& v, const std::string& name, const Vec3& pos) {
    // Lies flat along the track (pitched 90) until the vehicle comes near, then flips up.
    GameObject* root = tree_.Make(name, volumes_, pos, Vec3(90, 0, 0));
    root->SetLayer(kProp);
    MotionDef m = v.motion;
    if (!m.rotate && !m.move && !m.scale) {
      m.rotate = true;
      m.angles = Vec3(-90, 0, 0);
      m.time = 0.35f;
      m.ease = "easeOutBack";
    }
    AddMotion(*root, m, pos, Vec3(90, 0, 0), true, false);
    const Vec3 size = v.size.x > 0 ? v.size : Vec3(6, 2.2f, 0.4f);
    GameObject* bar = tree_.Make("Bar", root, Vec3(0, size.y / 2, 0), Vec3(0), size);
    bar->SetTag(std::string(Tags::hurdleTag));
    bar->SetLayer(kProp);
    tree_.Mesh(*bar, "box", "hurdle");
    tree_.Box(*bar, false);
    // A cube about the pivot reads the same lying or standing.
    GameObject* trig = tree_.Make("Trigger", root);
    trig->SetTag(std::string(Tags::flipHurdleTag));
    trig->SetLayer(kTrigger);
    tree_.Box(*trig, true, Vec3(10, 16, 16));
  }

  void BuildDeadZone() {
    const float depth = file_.deadZoneDepth;
    const float length = layout_.endZ + 120;
    GameObject* go =
        tree_.Make("DeadZone", volumes_, Vec3(0, layout_.minY - depth, layout_.endZ / 2));
    go->SetTag(std::string(Tags::deadZoneTag));
    go->SetLayer(kTrigger);
    tree_.Box(*go, true, Vec3(400, 6, length), Vec3(0, -2, 0));
  }

  void BuildEnds() {
    LevelRecord rec = file_.record;
    const Vec3 spawn = layout_.Resolve(file_.spawn, file_) + Vec3(0, 1, 0);
    rec.spawnPosition = spawn;
    rec.spawnRotation = eng::EulerToQuat(Vec3(file_.spawnPitch, 0, 0));
    const Vec3 finish = layout_.Resolve(layout_.Finish(file_), file_);
    rec.finishPosition = finish;

    GameObject* sp = tree_.Make("SpawnPoint", root_, spawn, Vec3(file_.spawnPitch, 0, 0));
    GameObject* fp = tree_.Make("FinishPoint", root_, finish);
    GameObject* fv = tree_.Make("Finish", volumes_, finish);
    fv->SetTag(std::string(Tags::finishPointTag));
    fv->SetLayer(kTrigger);
    tree_.Box(*fv, true, Vec3(12, 10, 2), Vec3(0, 5, 0));
    // The gate, read from the side: a chequered line across the track and a chequered board
    // behind it facing the camera, nothing to collide with.
    GameObject* gate = tree_.Make("Gate", root_, finish);
    GameObject* line = tree_.Make("Line", gate, Vec3(0, 0.04f, 0), Vec3(0), Vec3(6, 0.08f, 1.5f));
    tree_.Mesh(*line, "box", "finish");
    for (int side = -1; side <= 1; side += 2) {
      GameObject* post =
          tree_.Make("Post", gate, Vec3(side * 3.6f, 3, 0), Vec3(0), Vec3(0.3f, 6, 0.3f));
      tree_.Mesh(*post, "cylinder", "pole");
    }
    GameObject* board = tree_.Make("Board", gate, Vec3(-3.6f, 5, 0), Vec3(0), Vec3(0.2f, 2.2f, 4));
    tree_.Mesh(*board, "box", "finish");
    result_.record = rec;
    result_.spawnPoint = sp;
    result_.finishPoint = fp;
    result_.root = root_;
  }

  const LevelFile& file_;
  TrackLayout layout_;
  Tree tree_;
  BuiltLevel result_;
  GameObject* root_ = nullptr;
  GameObject* track_ = nullptr;
  GameObject* volumes_ = nullptr;
  GameObject* zones_ = nullptr;
  GameObject* props_ = nullptr;
  std::map<std::string, int> claims_;
  std::vector<ZoneParts> zoneParts_;
  int kTrack = 10, kTrigger = 13, kProp = 14, kWater = 4, kCeiling = 16;
};

}  // namespace

std::optional<BuiltLevel> BuildLevelFromFile(eng::Engine& engine, const LevelFile& file,
                                             eng::Transform* parent, std::string& error) {
  if (parent && parent->gameObject().engine() != &engine) {
    error = file.label + ": the parent is not in this scene";
    return std::nullopt;
  }
  Builder b(file);
  BuiltLevel built = b.Build();
  auto objects = b.TakeObjects();
  GameObject* root = objects.front().get();
  if (parent) root->transform().SetParent(parent, false);
  // The renderer takes the first sky it finds, which is the scene's own: a level built into a
  // scene hands its theme's sky and fog to the skies already there.
  if (root->GetComponent<eng::RenderSettings>()) {
    for (eng::RenderSettings* other : engine.FindObjectsOfType<eng::RenderSettings>(true))
      ApplyThemeSky(*other, file.record.theme);
  }
  // The scene's generic level music gives way to the theme's own track.
  for (eng::AudioSource* music : engine.FindObjectsOfType<eng::AudioSource>(true)) {
    if (music->clip != "music_level") continue;
    const bool playing = music->isPlaying();
    music->clip = "music_" + file.record.theme;
    if (playing) {
      music->Stop();
      music->Play();
    }
  }
  engine.Adopt(std::move(objects));
  built.root = root;
  return built;
}

std::optional<BuiltLevel> BuildLevelFromText(eng::Engine& engine, std::string_view text,
                                             std::string_view label, eng::Transform* parent,
                                             std::string& error) {
  LevelFile file;
  std::vector<std::string> faults;
  if (!ParseLevel(text, label, file, faults)) {
    // Only the first fault is reported. The other text covers a refusal that lists none, so the
    // error is never left empty.
    error = faults.empty() ? std::string(label) + ": refused" : faults.front();
    return std::nullopt;
  }
  return BuildLevelFromFile(engine, file, parent, error);
}

std::optional<BuiltLevel> BuildLevel(eng::Engine& engine, std::string_view nameOrPath,
                                     eng::Transform* parent, std::string& error) {
  LevelFile file;
  // LoadLevel receives the caller's error string directly, so its message is passed on as it is.
  if (!LoadLevel(nameOrPath, file, error)) return std::nullopt;
  return BuildLevelFromFile(engine, file, parent, error);
}

void ResetLevel(GameObject& levelRoot) {
  for (TriggerManager* z : levelRoot.GetComponentsInChildren<TriggerManager>()) z->ResetObject();
  // Flip hurdles: the MRS_Manager on a flip trigger's parent, enabled by the vehicle.
  for (MRS_Manager* m : levelRoot.GetComponentsInChildren<MRS_Manager>(true)) {
    bool flip = false;
    for (eng::Transform* c : m->transform().children())
      if (c->gameObject().CompareTag(Tags::flipHurdleTag)) flip = true;
    // A disabled manager means the hurdle has not been flipped and still lies flat. Other managers
    // have no flip trigger below them and are left running.
    if (!flip || !m->enabled()) continue;
    // The animation is stopped first, so that it cannot move the hurdle after the reset. Disabling
    // comes last and arms the hurdle again, since the next enable starts the flip.
    m->StopAnimations();
    m->ResetObject();
    m->SetEnabled(false);
  }
}

void LevelLoader::Reflect(eng::data::Visitor& v) {
  v.Field("level", level);
}

void LevelLoader::Awake() {
  eng::Engine* e = gameObject().engine();
  // An empty name is allowed and means that nothing is loaded; it is not reported as an error.
  if (!e || level.empty()) return;
  std::string error;
  *built_ = BuildLevel(*e, level, &transform(), error);
  // A failed build leaves the stored result empty and is only logged, so the rest of the scene
  // carries on without the level.
  if (!*built_) eng::Log::Error("LevelLoader: " + error);
}

}  // namespace game
