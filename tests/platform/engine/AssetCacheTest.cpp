// The generated-content cache: what it gives back is what was written under
// the same key, and anything else (another key, a damaged or cut file, no
// folder) reads as nothing, so the content is made again.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/AssetCache.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetCache;

class AssetCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("busgame-cache-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    AssetCache::setFolder(dir);
    if (!AssetCache::enabled()) GTEST_SKIP() << "this build has no build id, so nothing is cached";
  }
  void TearDown() override {
    AssetCache::setFolder({});
    fs::remove_all(dir);
  }
  fs::path dir;
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 250, 0, 7, 9, 11, 13, 17, 19};
};

TEST_F(AssetCacheTest, GivesBackWhatWasWrittenUnderTheSameKeyOnly) {
  const auto key = AssetCache::key("clip-horn 44100");
  EXPECT_NE(key, AssetCache::key("clip-horn 22050"));
  EXPECT_FALSE(AssetCache::read("clip-horn", key));
  ASSERT_TRUE(AssetCache::write("clip-horn", key, bytes));
  EXPECT_EQ(AssetCache::read("clip-horn", key), bytes);
  EXPECT_FALSE(AssetCache::read("clip-horn", key + 1));
  EXPECT_FALSE(AssetCache::read("clip-crash1", key));
  // Made again under a new key (a new build): the new content replaces the old.
  const std::vector<std::uint8_t> newer = {4, 5, 6};
  ASSERT_TRUE(AssetCache::write("clip-horn", key + 1, newer));
  EXPECT_EQ(AssetCache::read("clip-horn", key + 1), newer);
  EXPECT_FALSE(AssetCache::read("clip-horn", key));
}

TEST_F(AssetCacheTest, ADamagedOrCutFileReadsAsNothing) {
  const auto key = AssetCache::key("texture-grass 256");
  for (int damage = 0; damage < 3; ++damage) {
    ASSERT_TRUE(AssetCache::write("texture-grass", key, bytes));
    const fs::path file = dir / "texture-grass.bin";
    const auto size = fs::file_size(file);
    if (damage == 0) {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(size - 12));
      f.put('\x55');
    } else if (damage == 1) {
      fs::resize_file(file, size - 3);
    } else {
      std::ofstream(file, std::ios::trunc) << "not a cache file at all, just text";
    }
    EXPECT_FALSE(AssetCache::read("texture-grass", key)) << "damage " << damage;
  }
}

TEST_F(AssetCacheTest, WithoutAFolderNothingIsKept) {
  AssetCache::setFolder({});
  EXPECT_FALSE(AssetCache::write("sprite-atlas", 1, bytes));
  EXPECT_FALSE(AssetCache::read("sprite-atlas", 1));
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
