// Loading the shipped gameplay scene with one level, as its first load: a new
// World each time (no template cached, so the scene, the bus, the
// environment, the level and its props are all read and parsed), the systems
// the game installs (headless), then the load with its creation steps.
// Against it, in the same run: reading and parsing the files that load reads
// and nothing else.
//
// BM_GamePlayFirstLoad/<level index>: the process-wide assets a game makes
// once at its first use (generated textures, the sprite atlas, synthesised
// clips) are made before timing, by a load of another level.
// BM_GamePlayColdProcess/<level index>: one load in a process that has made
// nothing yet, those assets included; run it alone for a fresh-process figure.
// With BUSGAME_BENCH_ASSET_CACHE=DIR it keeps those assets in DIR as the game
// keeps them in its data folder: the second such run is a later start of an
// installed game.
//
// It also plays 600 frames after the load and reports the process's peak
// resident memory (peak_rss_mb), the figure of a headless gameplay run.
//
// Counters: files_ms is the read-and-parse time, x_files the load's multiple
// of it (target: at most 3), files the number of files read.
//
// Run with `build-rel/busgame_bench --benchmark_filter=GamePlayFirstLoad`.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "app/Config.h"
#include "platform/engine/AssetCache.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/World.h"
#include "platform/render/RenderAssets.h"
#include "state/Keys.h"

namespace {

using bench::assets;

// Every template file named under a JSON value ({"template": "..."}).
void templatesIn(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    if (auto it = j.find("template"); it != j.end() && it->is_string()) out.insert(it->get<std::string>());
    for (const auto& [k, v] : j.items()) templatesIn(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) templatesIn(v, out);
  }
}

std::string levelFile(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "templates/levels/level_%02d.json", level + 1);
  return name;
}

// The files a gameplay load with `level` reads: the scene and, transitively,
// the templates it makes objects from, of the levels only the one played.
std::vector<std::string> filesOfLoad(int level) {
  std::vector<std::string> files{"scenes/game_play.json"};
  std::set<std::string> seen;
  for (std::size_t i = 0; i < files.size(); ++i) {
    nlohmann::json j = engine::SceneFile::parse(engine::SceneFile::read(assets() + "/" + files[i]), files[i]);
    std::set<std::string> named;
    templatesIn(j, named);
    for (const auto& t : named) {
      if (t.rfind("templates/levels/", 0) == 0 && t != levelFile(level)) continue;
      if (seen.insert(t).second) files.push_back(t);
    }
  }
  return files;
}

double parseMs(const std::vector<std::string>& files) {
  std::vector<double> runs;
  for (int r = 0; r < 15; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& f : files) {
      nlohmann::json j = engine::SceneFile::parse(engine::SceneFile::read(assets() + "/" + f), f);
      benchmark::DoNotOptimize(j);
    }
    runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

struct Game {
  std::unique_ptr<engine::World> world;
  Game(const app::Config& config, int level) {
    engine::Prefs::openInMemory();
    engine::Prefs::setInt(keys::CurrentLevel, level);
    world = bench::shippedWorld(config);
  }
  ~Game() {
    world.reset();
    engine::Prefs::close();
  }
};

void firstLoad(benchmark::State& state, bool warmAssets) {
  const int level = static_cast<int>(state.range(0));
  engine::log::Capture quiet;
  std::vector<std::string> files = filesOfLoad(level);
  const double filesMs = parseMs(files);
  const app::Config config = bench::shippedConfig();
  engine::RenderAssets::setRoot(assets());
  if (const char* cache = std::getenv("BUSGAME_BENCH_ASSET_CACHE"); cache != nullptr && !warmAssets)
    engine::AssetCache::setFolder(cache);
  if (warmAssets) {
    Game other(config, (level + 1) % 30);
    other.world->loadSceneNow("GamePlay");
  }
  double totalMs = 0;
  long long loads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(config, level);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    game->world->loadSceneNow("GamePlay");
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++loads;
    state.PauseTiming();
    if (!warmAssets) {
      for (int i = 0; i < 600; ++i) game->world->step(1.f / 60.f);
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    game.reset();
    quiet.clear();
    state.ResumeTiming();
  }
  const double loadMs = loads ? totalMs / static_cast<double>(loads) : 0.0;
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["files_ms"] = filesMs;
  state.counters["x_files"] = filesMs > 0 ? loadMs / filesMs : 0.0;
}
void BM_GamePlayFirstLoad(benchmark::State& state) { firstLoad(state, true); }
void BM_GamePlayColdProcess(benchmark::State& state) { firstLoad(state, false); }
BENCHMARK(BM_GamePlayFirstLoad)->DenseRange(0, 29)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GamePlayColdProcess)->Arg(0)->Arg(29)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
