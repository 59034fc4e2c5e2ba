// The screens around play: how soon a player sees the main menu, and how
// long each menu scene takes to load once the game runs.
//
// BM_ColdStartToMainMenu: the shipped game as a new process, offscreen at
// 1280 x 720, from exec to the end of its first frame of the main menu
// (`busgame --headless --scene MainMenu --frames 1` with a fresh data folder,
// so the first-run writes are in; the time includes the process's exit).
// Each iteration also runs the floor, busgame_bare_context (bench/floors/),
// which only opens the same SDL window and OpenGL context and shows one
// frame; the counters give its time and the ratio game / floor.
//
// BM_WarmMenuSceneLoad/<build index>: in one process with every system and a
// GL context, loading a menu scene (reading and building it, the creation
// steps) after it has been loaded once; the counter gives the first frame
// that follows (start steps and the draw).
//
// Run with `build-rel/busgame_bench --benchmark_filter=Menu`.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/render/Gl.h"
#include "platform/render/RenderAssets.h"
#include "platform/ui/UiSystem.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void BM_ColdStartToMainMenu(benchmark::State& state) {
  const auto data =
      std::filesystem::temp_directory_path() / ("busgame-coldstart-" + std::to_string(::getpid()));
  double floorTotal = 0.0, gameTotal = 0.0;
  for (auto _ : state) {
    std::filesystem::remove_all(data);
    const auto g = bench::runProgram({BUSGAME_BINARY, "--headless", "--scene", "MainMenu", "--frames", "1",
                                      "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                      "--data-dir", data.string()});
    const auto f = bench::runProgram({BUSGAME_BARE_CONTEXT});
    const double game = g.seconds, floor = f.seconds;
    if (g.status != 0 || f.status != 0) {
      state.SkipWithError("the game or the floor program did not run to the end");
      break;
    }
    state.SetIterationTime(game);
    gameTotal += game;
    floorTotal += floor;
  }
  std::filesystem::remove_all(data);
  if (state.iterations() > 0) {
    const double floorMs = 1000.0 * floorTotal / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorMs;
    state.counters["game_per_floor"] = floorTotal > 0 ? gameTotal / floorTotal : 0.0;
  }
}
BENCHMARK(BM_ColdStartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

struct MenuWorld {
  bench::GlWindow window{"menu bench", kWidth, kHeight};
  std::unique_ptr<engine::World> world;

  MenuWorld() {
    if (!window.context) return;
    engine::Prefs::openInMemory();
    const app::Config config = bench::shippedConfig();
    engine::RenderAssets::setRoot(bench::assets());
    world = bench::shippedWorld(config);
    if (auto* ui = world->system<engine::UiSystem>()) ui->setScreenSize(kWidth, kHeight);
  }
  ~MenuWorld() {
    if (world)
      if (auto* ui = world->system<engine::UiSystem>()) ui->releaseGraphics();
    world.reset();
    engine::Prefs::close();
  }
  void loadAndDraw(int buildIndex) {
    world->loadSceneNow(std::to_string(buildIndex));
    world->step(1.f / 60.f);
    glFinish();
  }
};

void BM_WarmMenuSceneLoad(benchmark::State& state) {
  engine::log::Capture quiet;
  MenuWorld menu;
  if (!menu.world) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const int index = static_cast<int>(state.range(0));
  menu.loadAndDraw(index);  // warm: files cached, shaders and textures made
  double frameTotal = 0.0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    menu.world->loadSceneNow(std::to_string(index));
    auto t1 = std::chrono::steady_clock::now();
    menu.world->step(1.f / 60.f);
    glFinish();
    auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    frameTotal += std::chrono::duration<double>(t2 - t1).count();
  }
  state.SetLabel(menu.world->sceneName());
  // Its first frame after the load: start steps, then the draw (software
  // rasteriser here, so mostly the driver's time).
  state.counters["first_frame_ms"] = 1000.0 * frameTotal / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WarmMenuSceneLoad)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
