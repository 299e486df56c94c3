#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/UiPainter.h"

namespace eng {
namespace {

class Painter : public ::testing::Test {
 protected:
  void SetUp() override { painter.Begin(1280, 720); }
  RenderSystem system;  // no renderer: the painter only builds vertices
  // A reference into system, so system must stay declared above it: members are initialised in
  // declaration order.
  UiPainter& painter = system.painter();
};

TEST_F(Painter, HorizontalAndVerticalFillsClipTheBox) {
  painter.Sprite("", {100, 100}, {300, 200}, {1, 1, 1, 1}, {FillKind::Horizontal, 0.25f, 0, true});
  ASSERT_EQ(painter.vertexCount(), 6u);
  float maxX = 0;
  for (const UiVertex& v : painter.vertices()) maxX = std::max(maxX, v.position.x);
  // The box is 200 wide and starts at x = 100, so a fill of 0.25 ends at 100 + 50 = 150.
  EXPECT_FLOAT_EQ(maxX, 150.0f);
  painter.Begin(1280, 720);
  // From the right.
  painter.Sprite("", {100, 100}, {300, 200}, {1, 1, 1, 1}, {FillKind::Horizontal, 0.5f, 1, true});
  float minX = 1e9f;
  for (const UiVertex& v : painter.vertices()) minX = std::min(minX, v.position.x);
  EXPECT_FLOAT_EQ(minX, 200.0f);
  // No Begin comes before this call, so the six vertices counted next are still those of the fill
  // from the right.
  painter.Sprite("", {100, 100}, {300, 200}, {1, 1, 1, 1}, {FillKind::Vertical, 0.0f, 0, true});
  EXPECT_EQ(painter.vertexCount(), 6u);  // an empty fill draws nothing
}

TEST_F(Painter, PictureFilesDrawWhereNoSpriteHasTheName) {
  // A cross-promotion icon ships as content/CrossPromotion/Icons/<account>/<id>.png.
  struct Row {
    const char* name;
    bool picture;
  };
  const Row rows[] = {
      {"CrossPromotion/Icons/Orrindel/com.orrindel.glassmaze", true},
      {"CrossPromotion/Icons/Orrindel/no.such.game", false},  // plain rectangle
      {"../content/CrossPromotion/Icons/Orrindel/com.orrindel.glassmaze", false},  // stays inside
  };
  for (const Row& r : rows) {
    painter.Begin(1280, 720);
    painter.Sprite(r.name, {0, 0}, {64, 64}, {1, 1, 1, 1});
    const auto v = painter.vertices();
    ASSERT_EQ(v.size(), 6u) << r.name;
    float maxU = 0;
    for (const UiVertex& x : v) maxU = std::max(maxU, x.uv.x);
    // A missing picture also gives six vertices, so the count can't tell the cases apart. The
    // largest u can: it is exactly 1 only when the quad spans a whole texture.
    EXPECT_EQ(maxU == 1.0f, r.picture) << r.name << ": the whole picture, not the atlas's white";
  }
}

// Area and centroid of the painted triangles.
std::pair<float, glm::vec2> Coverage(const std::vector<UiVertex>& v) {
  // Leftover vertices that don't make a full triangle are ignored. Overlapping triangles would
  // count twice.
  float area = 0;
  glm::vec2 centroid(0);
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const glm::vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
    // Half the cross product of two edges. The absolute value makes the winding irrelevant, so
    // both sweep directions can be measured.
    const float t = std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    area += t;
    // Each triangle's own centroid is weighted by its area, and the sum is divided by the total
    // area at the end.
    centroid += t * (a + b + c) / 3.0f;
  }
  // With nothing painted the centroid stays (0, 0) instead of dividing by zero.
  return {area, area > 0 ? centroid / area : centroid};
}

TEST_F(Painter, RadialFillCoversItsShareOfTheBoxFromItsOrigin) {
  for (float amount : {0.1f, 0.25f, 0.5f, 0.8f}) {
    painter.Begin(1280, 720);
    painter.Sprite("", {0, 0}, {100, 100}, {1, 1, 1, 1}, {FillKind::Radial360, amount, 0, true});
    // The box covers 100 x 100 = 10000, so an amount of 0.25 should paint about 2500, give or take
    // 200.
    EXPECT_NEAR(Coverage(painter.vertices()).first / 10000.0f, amount, 0.02f) << amount;
  }
  // A quarter from the bottom lies in the lower half of the box (y down: larger y).
  painter.Begin(1280, 720);
  painter.Sprite("", {0, 0}, {100, 100}, {1, 1, 1, 1}, {FillKind::Radial360, 0.25f, 0, true});
  const glm::vec2 c1 = Coverage(painter.vertices()).second;
  painter.Begin(1280, 720);
  painter.Sprite("", {0, 0}, {100, 100}, {1, 1, 1, 1}, {FillKind::Radial360, 0.25f, 0, false});
  const glm::vec2 c2 = Coverage(painter.vertices()).second;
  EXPECT_GT(c1.y, 50.0f);
  EXPECT_GT(c2.y, 50.0f);
  // Clockwise and counter-clockwise sweep to opposite sides.
  EXPECT_LT((c1.x - 50.0f) * (c2.x - 50.0f), 0.0f);
  painter.Begin(1280, 720);
  painter.Sprite("", {0, 0}, {100, 100}, {1, 1, 1, 1}, {FillKind::Radial360, 0.0f, 0, true});
  EXPECT_EQ(painter.vertexCount(), 0u);
}

TEST_F(Painter, NineSlicedPanelsAndText) {
  // A name without a sprite draws a plain rectangle, so a missing panel would otherwise show up
  // only as a wrong count below.
  ASSERT_NE(painter.sprites().Find("panel"), nullptr);
  painter.Sprite("panel", {0, 0}, {400, 200}, {1, 1, 1, 1});
  // Three columns by three rows, each cell a quad of its own: 54 vertices.
  EXPECT_EQ(painter.vertexCount(), 9u * 6u);
  painter.Begin(1280, 720);
  painter.Text("Hi there", 32, {0, 0}, {400, 100}, TextAlign::MiddleCenter, true, {1, 1, 1, 1});
  EXPECT_EQ(painter.vertexCount(), 7u * 6u);  // spaces draw nothing
  painter.Begin(1280, 720);
  painter.Rect({0, 0}, {10, 10}, {1, 1, 1, 0});  // invisible: skipped
  painter.Rect({10, 10}, {0, 0}, {1, 1, 1, 1});  // inside out: skipped
  EXPECT_EQ(painter.vertexCount(), 0u);
}

TEST(SpriteAtlas, TheGamesSpritesAllRasteriseAndBadEntriesAreNamed) {
  SpriteAtlas atlas;
  std::string error;
  ASSERT_TRUE(atlas.Load(std::string(SKY_SOURCE_DIR) + "/content/sprites/sprites.json", &error))
      << error;
  EXPECT_TRUE(error.empty()) << error;
  for (const char* name : {"panel", "button", "coin", "lock", "avatar_0", "avatar_3", "icon_pause",
                           "icon_close", "pedal_gas", "pedal_brake"}) {
    const SpriteFrame* f = atlas.Find(name);
    ASSERT_NE(f, nullptr) << name;
    // Something is drawn near the middle of every sprite.
    const int cx =
        static_cast<int>((f->uv.x + f->uv.z) * 0.5f * static_cast<float>(atlas.atlas().width));
    const int cy =
        static_cast<int>((f->uv.y + f->uv.w) * 0.5f * static_cast<float>(atlas.atlas().height));
    float alpha = 0;
    for (int dy = -6; dy <= 6; ++dy)
      for (int dx = -6; dx <= 6; ++dx)
        alpha = std::max(alpha, atlas.atlas().At(cx + dx, cy + dy).a);
    EXPECT_GT(alpha, 0.5f) << name;
  }

  const std::string bad =
      std::string(SKY_SOURCE_DIR) + "/tests/engine/render/fixtures/bad_sprites.json";
  ASSERT_TRUE(atlas.Load(bad, &error));
  EXPECT_NE(error.find("'blob'"), std::string::npos) << error;
  EXPECT_NE(error.find("\"type\""), std::string::npos) << error;
  EXPECT_NE(error.find("'huge'"), std::string::npos) << error;
  EXPECT_NE(atlas.Find("fine"), nullptr);
  EXPECT_EQ(atlas.Find("blob"), nullptr);
  EXPECT_FALSE(atlas.Load("/nonexistent/sprites.json", &error));
}

}  // namespace
}  // namespace eng
