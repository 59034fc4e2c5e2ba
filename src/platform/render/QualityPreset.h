#pragma once
// The player's picture quality: low, medium or high. Each preset sets the
// render scale of the 3D view (the UI is always drawn at full resolution),
// whether the sun casts shadows, the shadow map's size and how far from the
// camera shadows reach. The table in QualityPreset.cpp is the one place
// these values live.
//
// On a first start the game picks one for the device (pickFor): the
// software rasteriser, small phone GPUs and phone-sized screens get a preset
// that keeps 60 frames per second there. A stored choice always wins after.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct QualityPreset {
  enum class Level { Low = 0, Medium = 1, High = 2 };

  // The defaults are the high preset's.
  Level level = Level::High;
  const char* name = "high";
  float renderScale = 1.f;  // of the 3D view's pixels, each way: 0.25..1
  bool shadows = true;
  int shadowMapSize = 1536;     // texels each way
  float shadowDistance = 60.f;  // metres from the camera that shadows cover
  // How the smaller 3D image is stretched over the screen: filtered, or each
  // pixel as a block (crisp at half scale, and half the cost of the filtered
  // copy on a software rasteriser).
  bool smoothUpscale = true;
  // Off: the main view is lit per vertex (its vertex-lit path), as the
  // in-game shadows-off choice does; it has no shadows to look up anyway.
  bool perPixelLighting = true;
  // Mipmapped textures blend the two nearest levels (trilinear); off, the
  // nearest level alone: half the cost of a lookup on a software
  // rasteriser, with a seam on far ground where the level changes.
  bool blendMipLevels = true;

  static const std::array<QualityPreset, 3>& all();
  static const QualityPreset& of(Level level);
  // "low", "medium" or "high"; nothing for any other text.
  static std::optional<Level> parse(std::string_view name);

  // What a first start knows of the device it runs on.
  struct Device {
    std::string_view renderer;  // GL_RENDERER (in a browser: the unmasked one)
    std::string_view vendor;    // GL_VENDOR
    int processors = 1;
    // The screen's shorter side in points (CSS pixels in a browser, whatever
    // its pixel ratio); 0 where it is not known.
    int screenShortSide = 0;
  };
  // A shorter side below this many points is a phone's screen.
  static constexpr int kPhoneScreen = 600;

  // Low on a software rasteriser with few cores, on small phone GPUs and on
  // a phone's screen; medium on a software rasteriser with many cores and on
  // mid-range GPUs; high otherwise.
  static Level pickFor(const Device& device);
};

}  // namespace engine
