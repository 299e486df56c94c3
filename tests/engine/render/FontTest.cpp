#include <gtest/gtest.h>

#include "engine/render/Font.h"

namespace eng {
namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure in SetUp makes gtest skip the test body, so no test lays out text with an
    // unloaded font.
    ASSERT_TRUE(font.Load(kFont, 32, &error)) << error;
  }
  Font font;
};

TEST_F(FontTest, AlignmentPlacesTheLineInTheBox) {
  const glm::vec2 mn(0, 0), mx(400, 100);
  const auto left = font.Layout("Hi", 32, mn, mx, TextAlign::UpperLeft, false);
  const auto centre = font.Layout("Hi", 32, mn, mx, TextAlign::MiddleCenter, false);
  const auto right = font.Layout("Hi", 32, mn, mx, TextAlign::LowerRight, false);
  ASSERT_EQ(left.size(), 2u);
  ASSERT_EQ(centre.size(), 2u);
  ASSERT_EQ(right.size(), 2u);
  EXPECT_LT(left[0].min.x, 10);
  EXPECT_GT(right[1].max.x, 380);
  EXPECT_LE(right[1].max.x, 407);  // quads carry the distance field's 6 px margin
  const float mid = (centre[0].min.x + centre[1].max.x) / 2;
  EXPECT_NEAR(mid, 200, 6);
  EXPECT_LT(left[0].min.y, centre[0].min.y);
  // Upper, middle and lower alignment must give strictly growing y, since y runs downwards here.
  EXPECT_LT(centre[0].min.y, right[0].min.y);
  EXPECT_LE(right[0].max.y, 100.5f);
}

TEST_F(FontTest, WrapBreaksAtSpacesAndKeepsLinesInsideTheBox) {
  const std::string text = "one two three four five six";
  const auto single = font.Layout(text, 32, {0, 0}, {150, 400}, TextAlign::UpperLeft, false);
  const auto wrapped = font.Layout(text, 32, {0, 0}, {150, 400}, TextAlign::UpperLeft, true);
  float maxX = 0, maxY = 0, singleMaxY = 0;
  for (const auto& q : wrapped) {
    maxX = std::max(maxX, q.max.x);
    maxY = std::max(maxY, q.max.y);
  }
  for (const auto& q : single) singleMaxY = std::max(singleMaxY, q.max.y);
  EXPECT_LE(maxX, 157);
  EXPECT_GT(maxY, singleMaxY + 2 * font.lineHeight() * 0.9f);
  // Spaces draw nothing: same glyph count either way.
  EXPECT_EQ(wrapped.size(), single.size());
  // A word longer than the line is broken rather than spilling out.
  const auto longWord =
      font.Layout("abcdefghijklmnopqrstuvwxyz", 32, {0, 0}, {100, 400}, TextAlign::UpperLeft, true);
  for (const auto& q : longWord) EXPECT_LE(q.max.x, 107);
}

TEST_F(FontTest, SizeScalesAndUnknownCharactersStillDraw) {
  EXPECT_NEAR(font.MeasureWidth("Skystunt", 64), 2 * font.MeasureWidth("Skystunt", 32), 0.5f);
  const auto quads =
      font.Layout("a\xE2\x98\x83z\xFF", 32, {0, 0}, {400, 100}, TextAlign::UpperLeft, false);
  EXPECT_EQ(quads.size(), 4u);  // snowman and a bad byte become the replacement glyph
}

TEST(Font, BadFileAndUtf8) {
  Font f;
  std::string error;
  EXPECT_FALSE(f.Load("/nonexistent.ttf", 32, &error));
  EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos);
  // This file exists but is not a font, so it exercises the parse failure and not the open failure
  // above.
  EXPECT_FALSE(f.Load(std::string(SKY_SOURCE_DIR) + "/CMakeLists.txt", 32, &error));
  EXPECT_EQ(DecodeUtf8("A\xC3\xA9"), (std::vector<uint32_t>{'A', 0xE9}));
  // C3 announces a second byte that never comes, which yields one U+FFFD and not an empty result.
  EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
  TextAlign a;
  EXPECT_TRUE(ParseTextAlign("LowerCenter", a));
  EXPECT_EQ(a, TextAlign::LowerCenter);
  EXPECT_FALSE(ParseTextAlign("Centre", a));
}

}  // namespace
}  // namespace eng
