// Cold starts and peak memory of the real binary, each against its floor
// in the same run.
//
// BM_ColdStart/<what>: wall time of whole runs, one after another, of
//   - the floor, bench/floors/BareContext.cpp: SDL video, the hidden window
//     with an OpenGL 3.3 context, one cleared frame;
//   - the game to its first main-menu frame (--scene MainMenu --frames 1);
//   - the game to its first gameplay frame on the heaviest level
//     (--scene GamePlay --level N --frames 1, N found as the frame
//     benchmark finds it: the level with the most triangles).
// Each game run is timed back to back with a run of the floor, and the
// counters give both and their ratio. The data folder is kept from run to
// run, as a player's is: the first start (which also fills the
// generated-content cache) is made before timing.
//
// BM_PeakMemory2000Frames/preset:N: five runs of 2,000 frames of the
// heaviest level with one preset (0 low, 1 medium, 2 high); the largest
// resident set of each (its VmHWM), their largest and their spread.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "platform/render/QualityPreset.h"

namespace {

namespace fs = std::filesystem;

using Run = bench::ProgramRun;
using bench::runProgram;

fs::path dataDir(const char* name) {
  fs::path d = fs::temp_directory_path() / ("busgame-bench-" + std::to_string(::getpid()) + "-" + name);
  return d;
}

// A config file that fixes the preset, so every run draws the same.
fs::path presetConfig(const std::string& preset) {
  const fs::path file =
      fs::temp_directory_path() / ("busgame-bench-" + preset + "-" + std::to_string(::getpid()) + ".json");
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/assets/config/default.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = "\"quality\": \"auto\"";
  if (auto at = text.find(from); at != std::string::npos)
    text.replace(at, from.size(), "\"quality\": \"" + preset + "\"");
  std::ofstream(file) << text;
  return file;
}

std::vector<std::string> game(const fs::path& data, const std::vector<std::string>& more,
                              const std::string& preset = "high") {
  std::vector<std::string> a = {BUSGAME_BINARY, "--headless", "--data-dir",
                                data.string(),  "--config",   presetConfig(preset).string()};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

void coldStart(benchmark::State& state, const std::vector<std::string>& scene, const char* name) {
  const fs::path data = dataDir(name);
  fs::remove_all(data);
  const auto args = game(data, scene);
  if (runProgram(args).status != 0) {  // the first start: store and cache made here
    state.SkipWithError("the game did not start");
    return;
  }
  double gameTotal = 0.0, floorTotal = 0.0;
  std::vector<double> ratios;
  for (auto _ : state) {
    const Run floor = runProgram({BUSGAME_BARE_CONTEXT});
    const Run g = runProgram(args);
    if (g.status != 0 || floor.status != 0) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(g.seconds);
    gameTotal += g.seconds;
    floorTotal += floor.seconds;
    ratios.push_back(g.seconds / floor.seconds);
  }
  const double n = static_cast<double>(std::max<std::size_t>(ratios.size(), 1));
  std::sort(ratios.begin(), ratios.end());
  state.counters["game_ms"] = 1000.0 * gameTotal / n;
  state.counters["floor_ms"] = 1000.0 * floorTotal / n;
  state.counters["ratio_mean"] = floorTotal > 0.0 ? gameTotal / floorTotal : 0.0;
  state.counters["ratio_median"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
  fs::remove_all(data);
}

void BM_ColdStartMainMenu(benchmark::State& state) {
  coldStart(state, {"--scene", "MainMenu", "--frames", "1"}, "menu");
}
BENCHMARK(BM_ColdStartMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ColdStartGamePlay(benchmark::State& state) {
  const std::string level = std::to_string(bench::heaviestLevel());
  coldStart(state, {"--scene", "GamePlay", "--level", level, "--frames", "1"}, "play");
}
BENCHMARK(BM_ColdStartGamePlay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PeakMemory2000Frames(benchmark::State& state) {
  const fs::path data = dataDir("memory");
  fs::remove_all(data);
  const std::string level = std::to_string(bench::heaviestLevel());
  const std::string preset =
      engine::QualityPreset::of(static_cast<engine::QualityPreset::Level>(state.range(0))).name;
  const auto args = game(data, {"--scene", "GamePlay", "--level", level, "--frames", "2000"}, preset);
  std::vector<double> peaks;
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) {
      const Run r = runProgram(args);
      if (r.status != 0) {
        state.SkipWithError("a run failed");
        return;
      }
      peaks.push_back(r.peakMegabytes);
    }
  }
  const auto [lo, hi] = std::minmax_element(peaks.begin(), peaks.end());
  state.counters["peak_MB_max"] = *hi;
  state.counters["peak_MB_min"] = *lo;
  state.counters["spread_percent"] = 100.0 * (*hi - *lo) / *lo;
  state.SetLabel(preset + ", level index " + level);
  fs::remove_all(data);
}
BENCHMARK(BM_PeakMemory2000Frames)
    ->ArgName("preset")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
