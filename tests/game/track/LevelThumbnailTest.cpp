// Level thumbnails: drawn from the level's own track, cached by the file's bytes, and a
// broken file leaves the badge as it was with a line saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/AtlasCache.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/track/LevelBuilder.h"
#include "game/track/LevelThumbnail.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Wraps a track array in the rest of a level document. The theme is fixed at "island" because
// TrackRows looks up the track colour of that same theme; the two must change together or no pixel
// would match.
std::string Level(const std::string& track) {
  return R"({"theme": "island", "level": {"winReward": 10, "survivalChances": 2}, "track": )" +
         track + "}";
}

// A parse failure is recorded with EXPECT, so the test goes on with whatever the parser left in
// the result; the first fault is printed to explain it.
LevelFile Parsed(const std::string& text) {
  LevelFile f;
  std::vector<std::string> faults;
  EXPECT_TRUE(ParseLevel(text, "test.level.json", f, faults)) << (faults.empty() ? "" : faults[0]);
  return f;
}

// Rows of column x where the picture shows the theme's track colour, top row first.
std::vector<int> TrackRows(const eng::Bitmap& b, int x) {
  const eng::Color c = ThemeLookColor("island", "track");
  std::vector<int> rows;
  for (int y = 0; y < b.height; ++y) {
    // A pixel counts when red, green and blue each lie within 0.02 of the theme colour, about five
    // steps of an 8-bit channel. Alpha is not compared.
    const glm::vec4 p = b.At(x, y);
    if (std::abs(p.r - c.r) < 0.02f && std::abs(p.g - c.g) < 0.02f && std::abs(p.b - c.b) < 0.02f)
      rows.push_back(y);
  }
  return rows;
}

// Column of the picture over level distance z, for a track of length `end`.
int Column(float z, float end) {
  // Mirrors the picture's layout: a margin of 4% on the left, then 92% of the width for the whole
  // track. Distance 80 of 160 gives 0.04 + 0.46 = 0.50, the middle column; the fraction of a pixel
  // is cut off.
  return int(kThumbnailWidth * 0.04f + kThumbnailWidth * 0.92f * z / end);
}

TEST(LevelThumbnail, IsASideViewOfTheTrackWithItsGapsAndHeights) {
  // 60 flat, 40 gap, 60 flat: the gap's middle shows no track, the flats do.
  const eng::Bitmap gap =
      DrawLevelThumbnail(Parsed(Level(R"([{"flat": 60}, {"gap": 40}, {"flat": 60}])")));
  // The size is asserted first because Column works from kThumbnailWidth, and the reads below need
  // those columns to exist.
  ASSERT_EQ(gap.width, kThumbnailWidth);
  ASSERT_EQ(gap.height, kThumbnailHeight);
  // The gap runs from 60 to 100, so 80 is its middle, while 40 and 130 lie well inside the two
  // flats.
  EXPECT_TRUE(TrackRows(gap, Column(80, 160)).empty());
  EXPECT_FALSE(TrackRows(gap, Column(40, 160)).empty());
  EXPECT_FALSE(TrackRows(gap, Column(130, 160)).empty());
  // The same lengths with the gap filled: the column at 80 now shows track, so its emptiness above
  // comes from the gap and not from the scale.
  const eng::Bitmap closed =
      DrawLevelThumbnail(Parsed(Level(R"([{"flat": 60}, {"flat": 40}, {"flat": 60}])")));
  EXPECT_FALSE(TrackRows(closed, Column(80, 160)).empty());

  // A climb in the middle: the far flat is drawn higher than the near one.
  const eng::Bitmap climb = DrawLevelThumbnail(
      Parsed(Level(R"([{"flat": 60}, {"ramp": 40, "rise": 12}, {"flat": 60}])")));
  const auto nearRows = TrackRows(climb, Column(40, 160)),
             farRows = TrackRows(climb, Column(130, 160));
  ASSERT_FALSE(nearRows.empty());
  ASSERT_FALSE(farRows.empty());
  // Row 0 is the top, so higher ground has the smaller row number. The far flat must be more than
  // 20 rows above the near one, which rounding alone could not give.
  EXPECT_LT(farRows.front() + 20, nearRows.front());
}

// Gives each test its own temporary folder for both levels and cache, so an entry left by another
// run can never pass for a cache hit.
struct Cached : ::testing::Test {
  void SetUp() override {
    eng::Log::SetEcho(false);
    eng::Log::Clear();
    std::string pattern = (fs::temp_directory_path() / "skystunt-thumb-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the folder's real name is known
    // only after this call and dir is set from it.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    eng::AtlasCache::SetFolder((dir / "cache").string());
    fs::create_directories(dir / "levels" / "island");
  }
  void TearDown() override {
    eng::AtlasCache::SetFolder("");
    // With an error code, a failed clean-up does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Writing again under the same name replaces the content but keeps the path. The stream is a
  // temporary, closed at the end of its statement, so the bytes are on disk before the path is
  // returned.
  std::string Write(const std::string& text, const std::string& file = "07") {
    const fs::path p = dir / "levels" / "island" / (file + ".level.json");
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir;
};

TEST_F(Cached, TheSameFileComesBackFromTheCacheAndAChangedOneIsDrawnAnew) {
  const std::string path = Write(Level(R"([{"flat": 60}, {"flat": 40}, {"flat": 60}])"));
  eng::Bitmap first, again, changed;
  std::string error;
  // Starts as true so that the false expected after the first call must have been written by that
  // call.
  bool cached = true;
  ASSERT_TRUE(LevelThumbnailFor(path, first, error, &cached)) << error;
  EXPECT_FALSE(cached);
  EXPECT_TRUE(fs::exists(dir / "cache" / "thumb-island-07.atlas"));
  ASSERT_TRUE(LevelThumbnailFor(path, again, error, &cached)) << error;
  EXPECT_TRUE(cached);
  EXPECT_EQ(again.rgba, first.rgba);

  // Only the middle piece differs and the total stays 160, so Column(80, 160) still points at the
  // middle of the gap.
  Write(Level(R"([{"flat": 60}, {"gap": 40}, {"flat": 60}])"));
  ASSERT_TRUE(LevelThumbnailFor(path, changed, error, &cached)) << error;
  EXPECT_FALSE(cached);
  EXPECT_NE(changed.rgba, first.rgba);
  EXPECT_TRUE(TrackRows(changed, Column(80, 160)).empty()) << "the new file's gap";
}

TEST_F(Cached, ABadgeShowsItsLevelOrKeepsItsStarWhenTheFileIsBroken) {
  struct Row {
    const char* what;
    const char* file;
    std::string text;  // empty: no file at all
    const char* logged;
  } rows[] = {
      {"sound", "01", Level(R"([{"flat": 60}])"), nullptr},
      {"broken", "02", Level(R"([{"flat": 60, "hieght": 2}])"), "field \"hieght\": unknown field"},
      {"not JSON", "03", "{\"theme\": ", "not valid JSON"},
      {"missing", "04", "", "cannot be read"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row must be judged by its own log lines alone; the success row even counts errors.
    eng::Log::Clear();
    std::string path =
        (dir / "levels" / "island" / (std::string(row.file) + ".level.json")).string();
    if (!row.text.empty()) Write(row.text, row.file);
    eng::Engine engine;
    eng::GameObject& go = engine.CreateGameObject("Badge");
    auto& rect = go.AddComponent<eng::RectTransform>();
    rect.sizeDelta = {44, 44};
    auto& img = go.AddComponent<eng::Image>();
    img.sprite = "star";
    // The object is inactive while the component is added, so level is already set when activation
    // first reaches it.
    go.SetActive(false);
    auto& thumb = go.AddComponent<LevelThumbnail>();
    thumb.level = path;
    go.SetActive(true);
    engine.RunFrames(3);
    if (!row.logged) {
      EXPECT_EQ(img.sprite, LevelThumbnail::SpriteName(path));
      EXPECT_EQ(rect.sizeDelta, thumb.pictureSize);
      EXPECT_TRUE(eng::UiPainter::ProvidedPicture(img.sprite));
      EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0);
    } else {
      // On failure both sprite and size must be untouched: a half-applied picture would leave the
      // star stretched to the picture's size.
      EXPECT_EQ(img.sprite, "star");
      EXPECT_EQ(rect.sizeDelta, eng::Vec2(44, 44));
      EXPECT_TRUE(
          eng::Log::Contains(eng::LogLevel::Error, "Level thumbnail of '" + path + "' not drawn"));
      EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, row.logged));
      EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "keeps the plain badge"));
    }
  }
}

}  // namespace
}  // namespace game
