#include "platform/render/QualityPreset.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

bool contains(std::string_view text, std::string_view word) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                        [&](char a, char b) { return lower(a) == lower(b); });
  return it != text.end();
}

bool phoneScreen(const QualityPreset::Device& device) {
  return device.screenShortSide > 0 && device.screenShortSide < QualityPreset::kPhoneScreen;
}

}  // namespace

const std::array<QualityPreset, 3>& QualityPreset::all() {
  // Low leaves the software rasteriser on two cores under 16.7 ms a frame;
  // medium keeps a sharp 1024^2 shadow map over the near view, and high
  // casts shadows half as far again just as sharp (a texel is about 4 cm
  // at both): a 2048^2 map was 3.5 MB more for a difference hard to see.
  static const std::array<QualityPreset, 3> presets = {{
      {Level::Low, "low", 0.5f, false, 512, 30.f, false, false, false},
      {Level::Medium, "medium", 0.75f, true, 1024, 40.f, true, true, true},
      {Level::High, "high", 1.f, true, 1536, 60.f, true, true, true},
  }};
  return presets;
}

const QualityPreset& QualityPreset::of(Level level) {
  return all()[std::clamp(static_cast<std::size_t>(level), std::size_t{0}, all().size() - 1)];
}

std::optional<QualityPreset::Level> QualityPreset::parse(std::string_view name) {
  for (const QualityPreset& p : all())
    if (name == p.name) return p.level;
  return std::nullopt;
}

QualityPreset::Level QualityPreset::pickFor(const Device& device) {
  auto names = [&](std::string_view word) {
    return contains(device.renderer, word) || contains(device.vendor, word);
  };
  const bool software = names("llvmpipe") || names("softpipe") || names("swiftshader") || names("software") ||
                        names("basic render driver");
  if (software) return device.processors >= 8 && !phoneScreen(device) ? Level::Medium : Level::Low;
  if (phoneScreen(device)) return Level::Low;
  // Small phone and embedded GPUs.
  for (std::string_view small :
       {"mali-4", "mali-t", "adreno (tm) 3", "adreno (tm) 4", "powervr", "videocore", "vivante", "lima"})
    if (names(small)) return Level::Low;
  for (std::string_view mid : {"mali", "adreno", "intel(r) hd graphics", "uhd graphics"})
    if (names(mid)) return Level::Medium;
  return Level::High;
}

}  // namespace engine
