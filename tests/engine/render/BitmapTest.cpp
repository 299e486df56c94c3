#include <gtest/gtest.h>

#include "engine/render/Bitmap.h"

namespace eng {
namespace {

const glm::vec4 kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

TEST(ProceduralTexture, PatternsPlaceTheirColours) {
  const Bitmap stripes = MakeStripes(kRed, kBlue, 4, false, 64);  // horizontal bands of 8 px
  EXPECT_EQ(stripes.At(10, 0), kRed);
  EXPECT_EQ(stripes.At(10, 8), kBlue);
  // 63 / 8 gives band 7, which is odd and so takes the second colour.
  EXPECT_EQ(stripes.At(10, 63), kBlue);
  const Bitmap vertical = MakeStripes(kRed, kBlue, 4, true, 64);
  EXPECT_EQ(vertical.At(0, 10), kRed);
  EXPECT_EQ(vertical.At(8, 10), kBlue);

  // Two cells a side make each 32 px wide, so x = 40 lies in cell 1 and flips the colour once, and
  // y = 40 flips it back.
  const Bitmap checker = MakeChecker(kRed, kBlue, 2, 64);
  EXPECT_EQ(checker.At(0, 0), kRed);
  EXPECT_EQ(checker.At(40, 0), kBlue);
  EXPECT_EQ(checker.At(40, 40), kRed);
}

TEST(ProceduralTexture, NoiseStaysBetweenItsColoursVariesAndRepeatsForASeed) {
  const Bitmap a = MakeNoise({0, 0, 0, 1}, {1, 1, 1, 1}, 4, 7, 32);
  const Bitmap b = MakeNoise({0, 0, 0, 1}, {1, 1, 1, 1}, 4, 7, 32);
  const Bitmap c = MakeNoise({0, 0, 0, 1}, {1, 1, 1, 1}, 4, 8, 32);
  EXPECT_EQ(a.rgba, b.rgba);
  EXPECT_NE(a.rgba, c.rgba);
  float lo = 1, hi = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      lo = std::min(lo, a.At(x, y).r);
      hi = std::max(hi, a.At(x, y).r);
    }
  EXPECT_GT(hi - lo, 0.2f);
  // It tiles: the left column continues the right one.
  EXPECT_NEAR(a.At(0, 5).r, a.At(31, 5).r, 0.15f);
}

TEST(ProceduralTexture, SpecErrorsNameTheProblem) {
  Bitmap out;
  std::string error;
  TextureDef desc;
  desc.kind = "marble";
  EXPECT_FALSE(MakeTexture(desc, out, &error));
  EXPECT_NE(error.find("marble"), std::string::npos);
  desc.kind = "checker";
  desc.size = 0;
  EXPECT_FALSE(MakeTexture(desc, out, &error));
  EXPECT_NE(error.find("size"), std::string::npos);
  desc.size = 16;
  ASSERT_TRUE(MakeTexture(desc, out, &error));
  EXPECT_EQ(out.width, 16);
}

TEST(Bitmap, BlitClipsAtTheEdges) {
  Bitmap dst(4, 4, {0, 0, 0, 1});
  // The 3 px source placed at 2 would reach row and column 4, one past the last.
  dst.Blit(Bitmap(3, 3, kRed), 2, 2);
  EXPECT_EQ(dst.At(3, 3), kRed);
  EXPECT_EQ(dst.At(1, 1), glm::vec4(0, 0, 0, 1));
}

}  // namespace
}  // namespace eng
