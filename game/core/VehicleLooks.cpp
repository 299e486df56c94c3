#include "game/core/VehicleLooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeBuilder.h"

namespace game {

using eng::ShapeBuilder;
using eng::Vec3;
using glm::vec2;
using Parts = std::vector<std::pair<eng::MeshGeometry, int>>;

namespace {

enum Slot { kPaint, kTrim, kGlass, kHead, kTail, kChrome, kSlots };

// One vehicle's shape in its own space (+Z forward, wheels on the ground at y = 0 under
// the wheel centres' radius), measured from its colliders and wheels.
struct BodyLookDef {
  const char* name;
  float length, width;
  float sill, belt;         // bottom and top of the lower body
  float noseDrop;           // the bonnet's front edge below the belt (wedge noses)
  float cabFront, cabRear;  // where the glass meets the belt, along z
  float roof, screenRun, rearRun;
  float wheelZ, wheelR, wheelY,
      track;  // front/rear wheel z (+-), radius, centre height, half track
  bool openTop = false, cage = false, bed = false, wing = false, scoop = false, bullBar = false,
       lightBar = false, splitter = false, chassis = false;
  float wingY = 0;
  Vec3 shellPos{0}, shellScale{1};  // the object the body is drawn on, in vehicle space
};

const BodyLookDef kBodyLooks[] = {
    // Rookie: a tidy hatchback.
    {"Stock", 4.0f, 1.8f, 0.42f, 1.02f, 0.12f, 0.65f, -1.45f, 1.52f, 0.55f, 0.35f, 1.4f, 0.4f, 0.5f,
     0.85f},
    // Dune hopper: an open buggy with a roll cage and big trim fenders.
    {"DuneHopper",
     3.4f,
     1.7f,
     0.55f,
     1.0f,
     0.15f,
     0.3f,
     -1.1f,
     1.9f,
     0.3f,
     0.1f,
     1.1f,
     0.45f,
     0.65f,
     0.8f,
     true,
     true,
     false,
     false,
     false,
     true,
     false,
     false,
     true,
     0,
     {0, 0.15f, 0},
     {0.9444444f, 0.8333333f, 0.85f}},
    // Sky runner: a low coupe with a tall wing.
    {"SkyRunner", 4.2f,  1.8f,  0.42f, 0.95f, 0.18f, 0.45f, -1.35f,    1.42f,
     0.75f,       0.55f, 1.5f,  0.4f,  0.5f,  0.85f, false, false,     false,
     true,        false, false, false, false, false, 1.72f, {0, 0, 0}, {1.0f, 0.8333333f, 1.05f}},
    // Mud truck: a pickup with a bed, bull bar and light bar.
    {"MudTruck", 4.6f,  2.0f, 0.55f, 1.35f, 0.05f, 1.0f,  -0.4f,         2.05f,
     0.35f,      0.08f, 1.7f, 0.55f, 0.75f, 0.95f, false, false,         true,
     false,      false, true, true,  false, false, 0,     {0, 0.25f, 0}, {1.1111111f, 1.5f, 1.15f}},
    // Rally ace: a hatch with a wing, a bonnet scoop and lamps.
    {"RallyAce", 4.0f,  1.8f,  0.45f, 1.02f, 0.12f, 0.55f, -1.4f,         1.55f,
     0.6f,       0.25f, 1.4f,  0.42f, 0.52f, 0.85f, false, false,         false,
     true,       true,  false, true,  false, false, 1.62f, {0, 0.02f, 0}, {1.0f, 0.9166667f, 1.0f}},
    // Monster: a tall pickup body on an open chassis with huge tyres.
    {"Monster", 4.4f,  2.0f, 1.35f, 2.05f, 0.05f, 0.9f,  -0.6f,         2.65f,
     0.35f,     0.1f,  1.6f, 0.8f,  1.25f, 0.95f, false, false,         true,
     false,     false, true, false, false, true,  0,     {0, 0.75f, 0}, {1.1111111f, 1.5f, 1.1f}},
    // Thunder: a muscle car, long bonnet, scoop and wing.
    {"Thunder", 4.4f,  1.8f,  0.42f, 0.98f, 0.08f, 0.2f,  -1.45f,         1.4f,
     0.6f,      0.45f, 1.6f,  0.42f, 0.49f, 0.85f, false, false,          false,
     true,      true,  false, false, false, false, 1.45f, {0, -0.01f, 0}, {1.0f, 0.75f, 1.1f}},
    // Phantom GT: a wedge-nosed supercar with a splitter and a big wing.
    {"PhantomGT", 4.8f,  1.85f, 0.38f, 0.92f, 0.3f,  0.55f, -1.25f,    1.3f,
     0.95f,       0.75f, 1.8f,  0.45f, 0.5f,  0.85f, false, false,     false,
     true,        false, false, false, true,  false, 1.4f,  {0, 0, 0}, {1.0f, 0.75f, 1.2f}},
};

const BodyLookDef* BodyLookOf(const std::string& name) {
  for (const BodyLookDef& s : kBodyLooks)
    if (name == s.name) return &s;
  return nullptr;
}

// A tube between two points (roll cages, bars, struts): a thin bevelled box turned to lie along it.
void Tube(ShapeBuilder& b, Vec3 from, Vec3 to, float thick) {
  ShapeBuilder t;
  t.BevelBox(Vec3(0), Vec3(thick, thick, 1.0f), thick * 0.3f, 1.0f);
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (len < 1e-4f) return;
  const Vec3 z = d / len;
  const Vec3 up = std::abs(z.y) > 0.95f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  const Vec3 x = glm::normalize(glm::cross(up, z)), y = glm::cross(z, x);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x * 1.0f, 0);
  m[1] = glm::vec4(y * 1.0f, 0);
  m[2] = glm::vec4(z * len, 0);
  m[3] = glm::vec4((from + to) * 0.5f, 1);
  b.Append(t.mesh, m);
}

// An arch of trim or paint over a wheel: short bevelled boxes around the upper half.
void Fender(ShapeBuilder& b, float x, float z, float y, float r, float width, float thick) {
  const int n = 7;
  for (int i = 0; i < n; ++i) {
    const float a0 = glm::pi<float>() * float(i) / float(n),
                a1 = glm::pi<float>() * float(i + 1) / float(n);
    const Vec3 p0(x, y + std::sin(a0) * r, z + std::cos(a0) * r),
        p1(x, y + std::sin(a1) * r, z + std::cos(a1) * r);
    ShapeBuilder seg;
    seg.mesh = eng::MakeBox(Vec3(width, thick, 1.0f));
    const Vec3 d = p1 - p0;
    const Vec3 along = glm::normalize(d),
               out = glm::normalize(Vec3(0, (p0.y + p1.y) * 0.5f - y, (p0.z + p1.z) * 0.5f - z));
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(1, 0, 0, 0);
    m[1] = glm::vec4(out, 0);
    m[2] = glm::vec4(along * glm::length(d) * 1.08f, 0);
    m[3] = glm::vec4((p0 + p1) * 0.5f + out * thick * 0.5f, 1);
    b.Append(seg.mesh, m);
  }
}

// Shapes one body in vehicle space, a part at a time, into its slots.
struct BodyShaper {
  explicit BodyShaper(const BodyLookDef& s)
      : s(s),
        L(s.length * 0.5f),
        W(s.width * 0.5f),
        noseY(s.belt - s.noseDrop),
        rearTop(s.bed ? s.belt : s.belt - 0.04f),
        bumperY(s.sill + 0.12f),
        b(kSlots) {
    for (ShapeBuilder& sb : b) {
      sb.aoFloor = s.sill - 0.1f;
      sb.aoCeiling = s.roof;
    }
  }

  // Lower body: the side outline (z, y) counter-clockwise, bonnet sloping to the nose.
  void LowerBody() {
    b[kPaint].Extrude({{-L + 0.12f, s.sill},
                       {L - 0.18f, s.sill},
                       {L, s.sill + 0.16f},
                       {L, noseY - 0.08f},
                       {L - 0.25f, noseY},
                       {s.cabFront + 0.05f, s.belt},
                       {-L + 0.2f, rearTop},
                       {-L, rearTop - 0.12f},
                       {-L, s.sill + 0.14f}},
                      W, 0.08f);
  }

  // Glass all round under a painted roof.
  void Cab() {
    const float gw = W - 0.12f;
    const float roofFront = s.cabFront - s.screenRun, roofRear = s.cabRear + s.rearRun;
    b[kGlass].Extrude({{s.cabRear, s.belt - 0.02f},
                       {s.cabFront, s.belt - 0.02f},
                       {roofFront, s.roof - 0.06f},
                       {roofRear, s.roof - 0.06f}},
                      gw, 0.05f);
    b[kPaint].Extrude({{roofRear - 0.03f, s.roof - 0.08f},
                       {roofFront + 0.03f, s.roof - 0.08f},
                       {roofFront - 0.02f, s.roof - 0.02f},
                       {roofFront - 0.08f, s.roof},
                       {roofRear + 0.08f, s.roof},
                       {roofRear + 0.01f, s.roof - 0.02f}},
                      gw + 0.04f, 0.04f);
    // Pillars between the panes.
    for (float side : {-1.0f, 1.0f}) {
      Tube(b[kPaint], Vec3(side * (gw + 0.01f), s.belt, s.cabFront),
           Vec3(side * (gw + 0.01f), s.roof - 0.05f, roofFront), 0.07f);
      Tube(b[kPaint], Vec3(side * (gw + 0.01f), s.belt, s.cabRear),
           Vec3(side * (gw + 0.01f), s.roof - 0.05f, roofRear), 0.09f);
    }
  }

  // Seats and a windscreen frame in an open tub.
  void OpenTub() {
    b[kTrim].BevelBox(Vec3(0, s.belt + 0.15f, s.cabRear + 0.45f), Vec3(s.width * 0.7f, 0.4f, 0.35f),
                      0.06f);
    Tube(b[kTrim], Vec3(-W + 0.1f, s.belt, s.cabFront), Vec3(W - 0.1f, s.belt, s.cabFront), 0.06f);
    b[kGlass].Extrude({{s.cabFront - 0.02f, s.belt},
                       {s.cabFront + 0.02f, s.belt},
                       {s.cabFront - 0.12f, s.belt + 0.4f},
                       {s.cabFront - 0.16f, s.belt + 0.4f}},
                      W - 0.15f, 0.02f);
  }

  void RollCage() {
    const float top = s.roof, zf = s.cabFront - 0.25f, zr = s.cabRear + 0.05f;
    for (float side : {-1.0f, 1.0f}) {
      const float x = side * (W - 0.12f);
      Tube(b[kTrim], Vec3(x, s.belt, zr), Vec3(x, top, zr + 0.15f), 0.08f);
      Tube(b[kTrim], Vec3(x, s.belt, zf + 0.2f), Vec3(x, top - 0.05f, zf), 0.08f);
      Tube(b[kTrim], Vec3(x, top, zr + 0.15f), Vec3(x, top - 0.05f, zf), 0.08f);
      Tube(b[kTrim], Vec3(x, top, zr + 0.15f), Vec3(x, s.belt, -L + 0.3f), 0.07f);
    }
    Tube(b[kTrim], Vec3(-W + 0.12f, top, zr + 0.15f), Vec3(W - 0.12f, top, zr + 0.15f), 0.08f);
    Tube(b[kTrim], Vec3(-W + 0.12f, top - 0.05f, zf), Vec3(W - 0.12f, top - 0.05f, zf), 0.08f);
  }

  // The pickup's bed: a floor and three low walls behind the cab.
  void Bed() {
    const float z0 = -L + 0.1f, z1 = s.cabRear - 0.05f, h = 0.32f;
    b[kTrim].BevelBox(Vec3(0, s.belt + 0.02f, (z0 + z1) * 0.5f),
                      Vec3(s.width - 0.3f, 0.04f, z1 - z0), 0.01f);
    for (float side : {-1.0f, 1.0f})
      b[kPaint].BevelBox(Vec3(side * (W - 0.06f), s.belt + h * 0.5f, (z0 + z1) * 0.5f),
                         Vec3(0.12f, h, z1 - z0), 0.04f);
    b[kPaint].BevelBox(Vec3(0, s.belt + h * 0.5f, z0 + 0.05f), Vec3(s.width, h, 0.1f), 0.04f);
  }

  void BumpersGrilleAndLights() {
    b[kTrim].BevelBox(Vec3(0, bumperY, L + 0.04f), Vec3(s.width * 0.98f, 0.2f, 0.16f), 0.06f);
    b[kTrim].BevelBox(Vec3(0, bumperY, -L - 0.04f), Vec3(s.width * 0.98f, 0.2f, 0.16f), 0.06f);
    b[kTrim].BevelBox(Vec3(0, (bumperY + noseY) * 0.5f + 0.05f, L + 0.005f),
                      Vec3(s.width * 0.45f, std::max(0.08f, noseY - bumperY - 0.2f), 0.04f), 0.02f);
    for (float side : {-1.0f, 1.0f}) {
      b[kHead].BevelBox(Vec3(side * (W - 0.28f), noseY - 0.12f, L + 0.01f),
                        Vec3(0.32f, 0.13f, 0.05f), 0.03f);
      b[kTail].BevelBox(Vec3(side * (W - 0.22f), rearTop - 0.14f, -L - 0.01f),
                        Vec3(0.3f, 0.12f, 0.05f), 0.03f);
      b[kChrome].BevelBox(Vec3(side * (W - 0.4f), s.sill + 0.05f, -L - 0.05f),
                          Vec3(0.09f, 0.09f, 0.2f), 0.02f);  // exhaust
    }
  }

  // Painted flares on cars, black arches off road.
  void Fenders() {
    const bool offRoad = s.cage || s.bullBar || s.chassis;
    for (float side : {-1.0f, 1.0f})
      for (float z : {s.wheelZ, -s.wheelZ})
        Fender(b[offRoad ? kTrim : kPaint], side * (W - 0.02f), z, s.wheelY, s.wheelR + 0.1f,
               offRoad ? 0.32f : 0.16f, 0.07f);
  }

  void Wing() {
    const float zw = -L + 0.25f;
    b[kTrim].Extrude({{zw - 0.25f, s.wingY},
                      {zw + 0.25f, s.wingY + 0.03f},
                      {zw + 0.22f, s.wingY + 0.08f},
                      {zw - 0.25f, s.wingY + 0.06f}},
                     W, 0.02f);
    for (float side : {-1.0f, 1.0f}) {
      Tube(b[kTrim], Vec3(side * (W - 0.35f), rearTop - 0.02f, zw + 0.1f),
           Vec3(side * (W - 0.35f), s.wingY, zw), 0.06f);
      b[kTrim].BevelBox(Vec3(side * W, s.wingY + 0.05f, zw), Vec3(0.03f, 0.22f, 0.55f),
                        0.01f);  // end plates
    }
  }

  void Scoop() {
    b[kTrim].Extrude({{s.cabFront + 0.2f, s.belt},
                      {s.cabFront + 0.9f, s.belt - s.noseDrop * 0.4f},
                      {s.cabFront + 0.85f, s.belt + 0.12f},
                      {s.cabFront + 0.25f, s.belt + 0.14f}},
                     0.28f, 0.03f);
  }

  void Splitter() {
    b[kTrim].BevelBox(Vec3(0, s.sill - 0.02f, L + 0.12f), Vec3(s.width * 1.02f, 0.04f, 0.3f),
                      0.01f);
  }

  void BullBar() {
    for (float side : {-1.0f, 1.0f})
      Tube(b[kChrome], Vec3(side * 0.45f, bumperY, L + 0.12f),
           Vec3(side * 0.4f, noseY + 0.2f, L + 0.15f), 0.07f);
    Tube(b[kChrome], Vec3(-0.4f, noseY + 0.2f, L + 0.15f), Vec3(0.4f, noseY + 0.2f, L + 0.15f),
         0.07f);
  }

  void LightBar() {
    const float y = s.openTop ? s.roof : s.roof + 0.06f, z = s.cabFront - s.screenRun - 0.05f;
    b[kTrim].BevelBox(Vec3(0, y, z), Vec3(s.width * 0.7f, 0.08f, 0.12f), 0.02f);
    for (int i = 0; i < 4; ++i)
      b[kHead].BevelBox(Vec3(-0.45f + 0.3f * float(i), y + 0.02f, z + 0.07f),
                        Vec3(0.16f, 0.1f, 0.03f), 0.01f);
  }

  // An open ladder frame and the axles with their springs, seen between the huge tyres.
  void Chassis() {
    for (float side : {-1.0f, 1.0f})
      b[kTrim].BevelBox(Vec3(side * 0.45f, s.sill - 0.15f, 0), Vec3(0.16f, 0.2f, s.length * 0.8f),
                        0.04f);
    for (float z : {s.wheelZ, -s.wheelZ}) {
      Tube(b[kTrim], Vec3(-s.track, s.wheelY, z), Vec3(s.track, s.wheelY, z), 0.16f);
      for (float side : {-1.0f, 1.0f}) {
        Tube(b[kChrome], Vec3(side * 0.5f, s.wheelY, z),
             Vec3(side * 0.45f, s.sill - 0.1f, z - side * 0.1f), 0.12f);
        Tube(b[kPaint], Vec3(side * 0.7f, s.wheelY + 0.05f, z + 0.15f),
             Vec3(side * 0.55f, s.sill - 0.05f, z + 0.3f), 0.08f);
      }
    }
  }

  const BodyLookDef& s;
  const float L, W;  // half length and half width
  const float noseY, rearTop, bumperY;
  std::vector<ShapeBuilder> b;  // by Slot
};

// The body in vehicle space, slot by slot: the parts every vehicle has, then its extras.
std::vector<ShapeBuilder> BuildBody(const BodyLookDef& s) {
  BodyShaper body(s);
  body.LowerBody();
  if (s.openTop)
    body.OpenTub();
  else
    body.Cab();
  if (s.cage) body.RollCage();
  if (s.bed) body.Bed();
  body.BumpersGrilleAndLights();
  body.Fenders();
  if (s.wing) body.Wing();
  if (s.scoop) body.Scoop();
  if (s.splitter) body.Splitter();
  if (s.bullBar) body.BullBar();
  if (s.lightBar) body.LightBar();
  if (s.chassis) body.Chassis();
  return std::move(body.b);
}

// Around Y, radius 0.5 and height 1 like the cylinder primitive: a treaded tyre with a
// spoked rim on each face, so the wheel's turning shows.
Parts Wheel() {
  ShapeBuilder tyre, rim;
  ShapeBuilder::LatheOptions o;
  o.segments = 16;
  o.aoBottom = 0.9f;
  o.capTop = o.capBottom = false;
  tyre.Lathe(
      {{0.34f, -0.5f}, {0.45f, -0.5f}, {0.5f, -0.36f}, {0.5f, 0.36f}, {0.45f, 0.5f}, {0.34f, 0.5f}},
      o);
  // Tread blocks across the face.
  for (int i = 0; i < 12; ++i) {
    const float a = glm::two_pi<float>() * (float(i) + 0.25f) / 12.0f;
    const Vec3 c(std::cos(a) * 0.5f, 0, std::sin(a) * 0.5f);
    ShapeBuilder block;
    block.mesh = eng::MakeBox(Vec3(0.05f, 0.8f, 0.1f));
    const glm::mat4 m =
        glm::translate(glm::mat4(1.0f), c) * glm::rotate(glm::mat4(1.0f), -a, Vec3(0, 1, 0));
    tyre.Append(block.mesh, m);
  }
  for (float side : {-1.0f, 1.0f}) {
    ShapeBuilder::LatheOptions d;
    d.segments = 12;
    d.aoBottom = 1.0f;
    d.capTop = side > 0;
    d.capBottom = side < 0;
    d.centre = Vec3(0, side * 0.42f, 0);
    rim.Lathe({{0.34f, -0.04f}, {0.34f, 0.04f}}, d);
    // Sunk centre and five spokes standing out from the disc.
    ShapeBuilder::LatheOptions hub = d;
    hub.centre = Vec3(0, side * 0.47f, 0);
    tyre.Lathe({{0.1f, -0.03f}, {0.1f, 0.03f}}, hub);
    for (int k = 0; k < 5; ++k) {
      const float a = glm::two_pi<float>() * float(k) / 5.0f;
      ShapeBuilder spoke;
      spoke.mesh = eng::MakeBox(Vec3(0.3f, 0.05f, 0.07f));
      for (eng::Vertex& v : spoke.mesh.vertices) v.position.x += 0.17f;
      const glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(0, side * 0.465f, 0)) *
                          glm::rotate(glm::mat4(1.0f), a, Vec3(0, 1, 0));
      rim.Append(spoke.mesh, m);
    }
  }
  Parts p;
  p.emplace_back(std::move(tyre.mesh), 0);
  p.emplace_back(std::move(rim.mesh), 1);
  return p;
}

// The body's slots moved into the space of the object it is drawn on.
Parts BodyParts(const BodyLookDef& s, const glm::mat4& toObject,
                const std::function<bool(Vec3)>& keep = {}) {
  std::vector<ShapeBuilder> b = BuildBody(s);
  Parts p;
  for (int slot = 0; slot < kSlots; ++slot) {
    eng::MeshGeometry& m = b[size_t(slot)].mesh;
    if (keep) {
      // Wreck pieces: whole triangles by where their middle lies.
      eng::MeshGeometry kept;
      for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 c = (m.vertices[m.indices[t]].position + m.vertices[m.indices[t + 1]].position +
                        m.vertices[m.indices[t + 2]].position) /
                       3.0f;
        if (!keep(c)) continue;
        const auto base = uint32_t(kept.vertices.size());
        for (int k = 0; k < 3; ++k) kept.vertices.push_back(m.vertices[m.indices[t + size_t(k)]]);
        kept.indices.insert(kept.indices.end(), {base, base + 1, base + 2});
      }
      m = std::move(kept);
    }
    eng::MeshGeometry moved;
    eng::AppendMesh(moved, m, toObject);
    p.emplace_back(std::move(moved), slot);
  }
  return p;
}

glm::mat4 ShellFromVehicle(const BodyLookDef& s) {
  return glm::inverse(glm::translate(glm::mat4(1.0f), s.shellPos) *
                      glm::scale(glm::mat4(1.0f), s.shellScale));
}

// Tyre and wheel model parts (in the wheel's Tyre object) for the display model, baked in.
Parts DisplayParts(const BodyLookDef& s) {
  Parts body = BodyParts(s, glm::mat4(1.0f));
  const Parts wheel = Wheel();
  for (float side : {-1.0f, 1.0f})
    for (float z : {s.wheelZ, -s.wheelZ}) {
      const glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(side * s.track, s.wheelY, z)) *
                          glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), Vec3(0, 0, 1)) *
                          glm::scale(glm::mat4(1.0f), Vec3(2 * s.wheelR, 0.38f, 2 * s.wheelR));
      eng::AppendMesh(body[kTrim].first, wheel[0].first, m);
      eng::AppendMesh(body[kChrome].first, wheel[1].first, m);
    }
  return body;
}

eng::Material* NamedMaterial(const std::string& name, eng::Color colour,
                             const char* texture = nullptr) {
  return eng::RenderAssets::Instance().FindOrAddMaterial(name, colour, texture);
}

eng::Material* TyreMaterial() {
  return NamedMaterial("Car_Tyre", {0.1f, 0.1f, 0.11f, 1}, "rock_noise");
}

// Trim, glass, lamps and chrome shared by every vehicle.
std::vector<eng::data::AssetRef<eng::Material>> SharedSlots() {
  auto& assets = eng::RenderAssets::Instance();
  assets.Load();
  auto ref = [](eng::Material* m) { return eng::data::AssetRef<eng::Material>(m, m->name); };
  return {ref(NamedMaterial("Car_Trim", {0.12f, 0.12f, 0.14f, 1})),
          ref(NamedMaterial("Car_Glass", {0.55f, 0.75f, 0.9f, 1})),
          ref(NamedMaterial("Car_HeadLight", {1.0f, 0.97f, 0.85f, 1}, "glow")),
          ref(NamedMaterial("Car_TailLight", {0.95f, 0.12f, 0.1f, 1}, "glow")),
          ref(CarChromeMaterial())};
}

eng::data::AssetRef<eng::Material> Ref(eng::Material* m) {
  return {m, m->name};
}

eng::GameObject* Child(eng::GameObject& go, const std::string& name) {
  for (eng::Transform* c : go.transform().children())
    if (c->gameObject().name() == name) return &c->gameObject();
  return nullptr;
}

void DressWheels(eng::GameObject& vehicle) {
  eng::Material* tyre = TyreMaterial();
  eng::Material* rim = CarChromeMaterial();
  for (eng::MeshRenderer* r : vehicle.GetComponentsInChildren<eng::MeshRenderer>(true)) {
    const std::string& n = r->gameObject().name();
    if (n == "Tyre") {
      r->mesh = "vehicle/wheel";
      r->sharedMaterials = {Ref(tyre), Ref(rim)};
    } else if (n == "Spoke") {
      r->SetEnabled(false);  // the rim's spokes show the turning now
    }
  }
}

}  // namespace

eng::Material* CarChromeMaterial() {
  return NamedMaterial("Car_Chrome", {0.82f, 0.84f, 0.88f, 1}, "metal");
}

void RegisterVehicleMeshes() {
  eng::RegisterMeshBuilder("vehicle/wheel", [] { return Wheel(); });
  for (const BodyLookDef& s : kBodyLooks) {
    const std::string n = s.name;
    eng::RegisterMeshBuilder("vehicle/body/" + n,
                             [&s] { return BodyParts(s, ShellFromVehicle(s)); });
    eng::RegisterMeshBuilder("vehicle/display/" + n, [&s] { return DisplayParts(s); });
    // Wreck pieces, each in its piece's space (the wreck's Front at (0, 0.8, 1.2), Rear at
    // (0, 0.8, -1.2), Cabin at (0, 2.1, -0.3)), charred by their renderer's tint.
    const float belt = s.belt;
    eng::RegisterMeshBuilder("vehicle/wreck/" + n + "/front", [&s, belt] {
      return BodyParts(s, glm::translate(glm::mat4(1.0f), -Vec3(0, 0.8f, 1.2f)),
                       [belt](Vec3 c) { return c.z >= 0 && c.y < belt + 0.05f; });
    });
    eng::RegisterMeshBuilder("vehicle/wreck/" + n + "/rear", [&s, belt] {
      return BodyParts(s, glm::translate(glm::mat4(1.0f), -Vec3(0, 0.8f, -1.2f)),
                       [belt](Vec3 c) { return c.z < 0 && c.y < belt + 0.05f; });
    });
    eng::RegisterMeshBuilder("vehicle/wreck/" + n + "/cabin", [&s, belt] {
      return BodyParts(s, glm::translate(glm::mat4(1.0f), -Vec3(0, 2.1f, -0.3f)),
                       [belt](Vec3 c) { return c.y >= belt + 0.05f; });
    });
  }
}

int VehicleLookCount() {
  return int(std::size(kBodyLooks));
}
const char* VehicleLookName(int index) {
  return index >= 0 && index < VehicleLookCount() ? kBodyLooks[index].name : "";
}

bool DressVehicle(eng::GameObject& vehicle) {
  const BodyLookDef* s = BodyLookOf(vehicle.name());
  if (!s) return false;
  eng::GameObject* shell = Child(vehicle, "Shell");
  eng::GameObject& holder = shell ? *shell : vehicle;
  eng::MeshRenderer* body = holder.GetComponent<eng::MeshRenderer>();
  if (!body || body->sharedMaterials.empty()) return false;
  const eng::data::AssetRef<eng::Material> paint = body->sharedMaterials.front();
  body->mesh = std::string("vehicle/body/") + s->name;
  body->sharedMaterials = {paint};
  for (auto& m : SharedSlots()) body->sharedMaterials.push_back(m);
  // The shell's own box extras are part of the body now.
  if (shell)
    for (eng::Transform* c : shell->transform().children())
      if (eng::MeshRenderer* r = c->gameObject().GetComponent<eng::MeshRenderer>())
        r->SetEnabled(false);
  DressWheels(vehicle);
  return true;
}

void DressDisplayModel(eng::GameObject& display, int vehicleIndex) {
  if (vehicleIndex < 0 || vehicleIndex >= VehicleLookCount()) return;
  const BodyLookDef& s = kBodyLooks[vehicleIndex];
  eng::Color colour{0.85f, 0.1f, 0.12f, 1};
  for (eng::MeshRenderer* r : display.GetComponentsInChildren<eng::MeshRenderer>(true)) {
    if (r->gameObject().name() == "Body") colour = r->color;
    r->SetEnabled(false);
  }
  // The paint it is driven in from here (the selection hands each vehicle its showroom paint):
  // the body material the drive paints, picture and all, so the model and the car match.
  auto& assets = eng::RenderAssets::Instance();
  eng::Material* paint = assets.FindMaterial(std::string(s.name) + "_Body");
  if (!paint && vehicleIndex == 0) paint = assets.FindMaterial("Car_Body");
  // A catalogue without the material: the colour its box body was shown in.
  if (!paint) paint = NamedMaterial(std::string("Display/") + s.name, colour);
  auto& look = display.GetComponent<eng::MeshRenderer>()
                   ? *display.GetComponent<eng::MeshRenderer>()
                   : display.AddComponent<eng::MeshRenderer>();
  look.mesh = std::string("vehicle/display/") + s.name;
  look.sharedMaterials = {Ref(paint)};
  for (auto& m : SharedSlots()) look.sharedMaterials.push_back(m);
  look.SetEnabled(true);
}

void DressWreck(eng::GameObject& wreck, const eng::GameObject& vehicle) {
  const BodyLookDef* s = BodyLookOf(vehicle.name());
  if (!s) return;
  // The paint the vehicle wore, burnt dark.
  eng::data::AssetRef<eng::Material> paint;
  for (const eng::MeshRenderer* r : vehicle.GetComponentsInChildren<eng::MeshRenderer>(true))
    if (r->mesh.rfind("vehicle/body/", 0) == 0 && !r->sharedMaterials.empty()) {
      paint = r->sharedMaterials.front();
      if (const eng::Material* own = r->MaterialAt(0))
        paint = eng::data::AssetRef<eng::Material>(const_cast<eng::Material*>(own), own->name);
    }
  for (const char* piece : {"Front", "Rear", "Cabin"}) {
    eng::GameObject* part = Child(wreck, piece);
    eng::GameObject* look = part ? Child(*part, "Look") : nullptr;
    eng::MeshRenderer* r = look ? look->GetComponent<eng::MeshRenderer>() : nullptr;
    if (!r) continue;
    std::string lower = piece;
    lower[0] = char(std::tolower(lower[0]));
    r->mesh = std::string("vehicle/wreck/") + s->name + "/" + lower;
    if (paint) r->sharedMaterials = {paint};
    for (auto& m : SharedSlots()) r->sharedMaterials.push_back(m);
    r->color = eng::Color{0.4f, 0.36f, 0.34f, 1};
    look->transform().SetLocalScale(Vec3(1));
  }
  DressWheels(wreck);
  for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
    eng::GameObject* part = Child(wreck, w);
    eng::GameObject* look = part ? Child(*part, "Look") : nullptr;
    if (eng::MeshRenderer* r = look ? look->GetComponent<eng::MeshRenderer>() : nullptr) {
      r->mesh = "vehicle/wheel";
      r->sharedMaterials = {Ref(TyreMaterial()), Ref(CarChromeMaterial())};
      r->color = eng::Color{0.5f, 0.5f, 0.5f, 1};
      look->transform().SetLocalScale(Vec3(2 * s->wheelR, 0.38f, 2 * s->wheelR));
    }
  }
}

}  // namespace game
