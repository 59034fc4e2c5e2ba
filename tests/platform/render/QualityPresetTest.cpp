// Which preset a first start picks for a machine, and the names the config
// file and the store use.

#include <gtest/gtest.h>

#include <string>

#include "platform/render/QualityPreset.h"

namespace {

using Level = engine::QualityPreset::Level;

TEST(QualityPreset, AFirstStartPicksAPresetThatKeepsSixtyFramesOnTheDevice) {
  constexpr int kDesktop = 1080;  // the shorter side of a desktop screen
  constexpr int kPhone = 412;     // a phone in landscape, in CSS pixels
  struct Case {
    const char* renderer;
    const char* vendor;
    int processors;
    int screenShortSide;
    Level expected;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", 2, kDesktop, Level::Low},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", 15, kDesktop, Level::Medium},
      {"softpipe", "Mesa", 4, kDesktop, Level::Low},
      {"Google SwiftShader", "Google Inc.", 8, kDesktop, Level::Medium},
      // A browser's unmasked names of its software renderer; on a phone's
      // screen it is low whatever the cores.
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
       "Google Inc. (Google)", 15, kPhone, Level::Low},
      {"Microsoft Basic Render Driver", "Microsoft", 16, kDesktop, Level::Medium},
      {"Mali-400 MP", "ARM", 4, 0, Level::Low},
      {"Mali-G78", "ARM", 8, 0, Level::Medium},
      {"Mali-G78", "ARM", 8, kPhone, Level::Low},
      {"Adreno (TM) 306", "Qualcomm", 4, 0, Level::Low},
      {"Adreno (TM) 650", "Qualcomm", 8, 0, Level::Medium},
      {"PowerVR Rogue GE8320", "Imagination Technologies", 8, 0, Level::Low},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", 16, kDesktop, Level::High},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", "AMD", 12, kDesktop, Level::High},
      // A tablet's screen is no phone's.
      {"Apple GPU", "Apple Inc.", 8, 768, Level::High},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", "NVIDIA Corporation", 16, kPhone, Level::Low},
      // The mask a browser shows without the unmasked names says nothing.
      {"WebKit WebGL", "WebKit", 8, kDesktop, Level::High},
      {"", "", 4, 0, Level::High},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::QualityPreset::pickFor({.renderer = c.renderer,
                                              .vendor = c.vendor,
                                              .processors = c.processors,
                                              .screenShortSide = c.screenShortSide}),
              c.expected)
        << c.renderer << " by " << c.vendor << " on " << c.processors << " processors, screen "
        << c.screenShortSide;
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
