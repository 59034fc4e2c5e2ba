// Which preset a first start picks for a machine, and the names the config
// file and the store use.

#include <gtest/gtest.h>

#include <string>

#include "platform/render/QualityPreset.h"

namespace {

using Level = engine::QualityPreset::Level;

TEST(QualityPreset, AFirstStartPicksAPresetThatKeepsSixtyFramesOnTheMachine) {
  struct Case {
    const char* renderer;
    int processors;
    Level expected;
  };
  // The same llvmpipe name appears with 2 and with 15 processors and must give different presets,
  // so for software rendering the processor count decides. The radeonsi row also contains the text
  // LLVM but is real hardware and must get High, so matching on that word alone would be wrong.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 2, Level::Low},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 15, Level::Medium},
      {"softpipe", 4, Level::Low},
      {"Google SwiftShader", 8, Level::Medium},
      {"Mali-400 MP", 4, Level::Low},
      {"Mali-G78", 8, Level::Medium},
      {"Adreno (TM) 306", 4, Level::Low},
      {"Adreno (TM) 650", 8, Level::Medium},
      {"PowerVR Rogue GE8320", 8, Level::Low},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 16, Level::High},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", 12, Level::High},
      {"", 4, Level::High},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::QualityPreset::pickFor(c.renderer, c.processors), c.expected)
        << c.renderer << " on " << c.processors << " processors";
}

TEST(QualityPreset, NamesReadBackAndEachPresetCostsLessThanTheOneAbove) {
  for (const auto& p : engine::QualityPreset::all()) {
    EXPECT_EQ(engine::QualityPreset::parse(p.name), p.level);
    // Addresses are compared: of() must return the table's own entry rather than a copy, which is
    // also why the loop variable is a reference.
    EXPECT_EQ(&engine::QualityPreset::of(p.level), &p);
  }
  EXPECT_FALSE(engine::QualityPreset::parse("ultra"));
  // Names are matched with their case, so High is refused although high is a preset.
  EXPECT_FALSE(engine::QualityPreset::parse("High"));
  const auto& low = engine::QualityPreset::of(Level::Low);
  const auto& medium = engine::QualityPreset::of(Level::Medium);
  const auto& high = engine::QualityPreset::of(Level::High);
  EXPECT_LT(low.renderScale, medium.renderScale);
  EXPECT_LT(medium.renderScale, high.renderScale);
  EXPECT_EQ(high.renderScale, 1.f);
  // Low draws no shadows, so the shadow map sizes are compared only between medium and high.
  EXPECT_FALSE(low.shadows);
  EXPECT_EQ(medium.shadowMapSize, 1024);
  EXPECT_LT(medium.shadowMapSize, high.shadowMapSize);
  // A preset made without values (the renderer's settings before one is
  // applied) is the high row of the table.
  const engine::QualityPreset unset;
  // The fields are compared one by one, so a change to the high row needs the same change in the
  // default values, and a new field needs its own line here.
  EXPECT_EQ(unset.level, high.level);
  EXPECT_EQ(unset.renderScale, high.renderScale);
  EXPECT_EQ(unset.shadows, high.shadows);
  EXPECT_EQ(unset.shadowMapSize, high.shadowMapSize);
  EXPECT_EQ(unset.shadowDistance, high.shadowDistance);
  EXPECT_EQ(unset.smoothUpscale, high.smoothUpscale);
  EXPECT_EQ(unset.perPixelLighting, high.perPixelLighting);
  EXPECT_EQ(unset.blendMipLevels, high.blendMipLevels);
}

}  // namespace
