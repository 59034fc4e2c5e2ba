#pragma once
// The World's subsystems for a run of the game, in frame order: physics,
// audio, render, UI (so the UI draws over the 3D frame), then the ad
// networks (after the UI, so a press on an ad is reported the same frame).
// Rendering is left out when no GL context is current (a headless run on a
// machine without GL).

#include <cstdint>

namespace engine {
class World;
}

namespace app {

class Config;

void installSystems(engine::World& world, const Config& config, bool headless, std::uint64_t adSeed = 0);

}  // namespace app
