#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/render/AtlasCache.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteAtlas.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
// The font test needs DejaVu Sans installed at this place.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A fresh cache folder for each test; the cache is off again afterwards.
struct AtlasCacheTest : ::testing::Test {
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "skystunt-atlas-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Only dir exists so far; the cache has to make its own folder inside it.
    AtlasCache::SetFolder((dir / "cache").string());
  }
  void TearDown() override {
    // The cache lets go of the folder before it is deleted, or later loads in this process would
    // still use it.
    AtlasCache::SetFolder("");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

TEST_F(AtlasCacheTest, AnEntryComesBackOnlyForItsKeyAndWhole) {
  const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(AtlasCache::Write("thing", 42, payload));
  std::vector<uint8_t> back;
  ASSERT_TRUE(AtlasCache::Read("thing", 42, back));
  EXPECT_EQ(back, payload);
  EXPECT_FALSE(AtlasCache::Read("thing", 43, back)) << "built from something else";
  EXPECT_FALSE(AtlasCache::Read("other", 42, back));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "cache"), fs::directory_iterator()), 1)
      << "no temporary file left";

  // Damaged entries are refused: a flipped byte, a cut, a file that grew.
  const fs::path file = dir / "cache" / "thing.atlas";
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string damaged[] = {bytes.substr(0, 28) + char(bytes[28] ^ 1) + bytes.substr(29),
                                 bytes.substr(0, bytes.size() - 3), bytes + "x"};
  for (const std::string& d : damaged) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << d;
    EXPECT_FALSE(AtlasCache::Read("thing", 42, back)) << d.size();
  }
  // An entry is only its own: the same bytes under another name, or made by another driver,
  // are built again; a folder or a pipe at its name is refused without waiting.
  ASSERT_TRUE(AtlasCache::Write("thing", 42, payload, "driver A"));
  fs::copy_file(file, dir / "cache" / "other.atlas");
  EXPECT_FALSE(AtlasCache::Read("other", 42, back, "driver A"));
  EXPECT_FALSE(AtlasCache::Read("thing", 42, back, "driver B"));
  EXPECT_TRUE(AtlasCache::Read("thing", 42, back, "driver A"));
  fs::remove(file);
  fs::create_directories(file / "inside");
  EXPECT_FALSE(AtlasCache::Read("thing", 42, back));
  fs::remove_all(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  EXPECT_FALSE(AtlasCache::Read("thing", 42, back));
  fs::remove(file);
  // No folder: nothing is read or written.
  AtlasCache::SetFolder("");
  EXPECT_FALSE(AtlasCache::Write("thing", 42, payload));
  EXPECT_FALSE(AtlasCache::Read("thing", 42, back));
}

TEST_F(AtlasCacheTest, AFontFromTheCacheIsTheFontBuiltAfresh) {
  std::string error;
  Font built, cached;
  ASSERT_TRUE(built.Load(kFont, 40, &error)) << error;
  ASSERT_TRUE(fs::exists(dir / "cache" / "font-DejaVuSans-40.atlas"));
  ASSERT_TRUE(cached.Load(kFont, 40, &error)) << error;
  EXPECT_EQ(cached.distances(), built.distances());
  EXPECT_EQ(cached.atlasHeight(), built.atlasHeight());
  EXPECT_FLOAT_EQ(cached.lineHeight(), built.lineHeight());
  for (uint32_t cp : {uint32_t('A'), uint32_t('g'), 0xE9u, 0x20ACu}) {
    ASSERT_NE(cached.Find(cp), nullptr);
    EXPECT_EQ(cached.Find(cp)->uv, built.Find(cp)->uv) << cp;
    EXPECT_FLOAT_EQ(cached.Find(cp)->advance, built.Find(cp)->advance);
  }
  EXPECT_FLOAT_EQ(cached.Kerning('A', 'V'), built.Kerning('A', 'V'))
      << "kerning still reads the font";
  // Another size is another entry, not this one.
  Font other;
  ASSERT_TRUE(other.Load(kFont, 24, &error));
  EXPECT_NE(other.atlasHeight() * other.atlasWidth(), built.atlasHeight() * built.atlasWidth());
}

// The game loads both fonts on threads of their own. With their entries blocked (a folder, a
// pipe) both refuse, build, fail to write and log at once, as the main thread does too.
TEST_F(AtlasCacheTest, FontsLoadingTogetherPastBrokenEntriesBothBuild) {
  const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  fs::create_directories(dir / "cache" / "font-DejaVuSans-40.atlas" / "inside");
  ASSERT_EQ(::mkfifo((dir / "cache" / "font-DejaVuSans-Bold-40.atlas").c_str(), 0600), 0);
  for (int round = 0; round < 3; ++round) {
    Font regular, bold;
    std::string regularError, boldError;
    bool regularOk = false, boldOk = false;
    std::thread a([&] { regularOk = regular.Load(kFont, 40, &regularError); });
    std::thread b([&] { boldOk = bold.Load(kBold, 40, &boldError); });
    for (int i = 0; i < 2000; ++i) Log::Info("main thread at work");
    a.join();
    b.join();
    ASSERT_TRUE(regularOk) << regularError;
    ASSERT_TRUE(boldOk) << boldError;
    EXPECT_NE(regular.Find('A'), nullptr);
    EXPECT_NE(bold.Find('A'), nullptr);
  }
  EXPECT_TRUE(fs::is_directory(dir / "cache" / "font-DejaVuSans-40.atlas")) << "left as it was";
  Log::Clear();
}

TEST_F(AtlasCacheTest, SpritesComeFromTheCacheUntilTheirShapesChange) {
  const fs::path shapes = dir / "sprites.json";
  auto write = [&](const char* colour) {
    std::ofstream(shapes)
        << R"({"sprites": {"dot": {"size": [8, 8], "shapes": [{"type": "circle", "center": [4, 4], "r": 4, "color": )"
        << colour << "}]}}}";
  };
  write("[1, 0, 0, 1]");
  std::string error;
  SpriteAtlas first, again;
  ASSERT_TRUE(first.Load(shapes.string(), &error)) << error;
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_TRUE(again.Load(shapes.string(), &error));
  ASSERT_NE(again.Find("dot"), nullptr);
  EXPECT_EQ(again.atlas().rgba, first.atlas().rgba);
  EXPECT_EQ(again.Find("dot")->uv, first.Find("dot")->uv);
  EXPECT_EQ(again.whiteUv(), first.whiteUv());

  write("[0, 0, 1, 1]");
  SpriteAtlas changed;
  ASSERT_TRUE(changed.Load(shapes.string(), &error));
  const SpriteFrame* dot = changed.Find("dot");
  ASSERT_NE(dot, nullptr);
  const int x = int((dot->uv.x + dot->uv.z) * 0.5f * float(changed.atlas().width));
  const int y = int((dot->uv.y + dot->uv.w) * 0.5f * float(changed.atlas().height));
  EXPECT_GT(changed.atlas().At(x, y).b, 0.9f) << "the new shapes were drawn, not the cached ones";
}

// Present looks before a GL context exists: any key and maker of this version count; another
// version's entry, another name's or a damaged one does not, and a pipe does not hold it up.
TEST_F(AtlasCacheTest, PresentSeesOnlyEntriesOfThisVersionUnderTheirOwnName) {
  EXPECT_FALSE(AtlasCache::Present("thing"));
  ASSERT_TRUE(AtlasCache::Write("thing", 7, std::vector<uint8_t>{1, 2, 3}, "driver A"));
  EXPECT_TRUE(AtlasCache::Present("thing"));
  const fs::path file = dir / "cache" / "thing.atlas";
  fs::copy_file(file, dir / "cache" / "other.atlas");
  EXPECT_FALSE(AtlasCache::Present("other"));
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // magic, file version, key, name length, "thing", maker length, then "skystunt <version>"
  const size_t maker = 4 + 4 + 8 + 4 + 5 + 4;
  ASSERT_EQ(bytes.substr(maker, 9), "skystunt ");
  std::string olderVersion = bytes;
  olderVersion[maker + 9] = '~';
  std::string olderFile = bytes;
  olderFile[4] ^= 1;
  for (const std::string& d : {olderVersion, olderFile, bytes.substr(0, maker)}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << d;
    EXPECT_FALSE(AtlasCache::Present("thing")) << d.size();
  }
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  EXPECT_FALSE(AtlasCache::Present("thing"));
}

}  // namespace
}  // namespace eng
