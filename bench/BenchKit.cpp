/*
 * Builds what a benchmark of the game runs in, and times whole programs from outside. A GlWindow
 * must exist before a ShippedGame and outlive it, since the game makes and frees graphics objects
 * in the current context. A ShippedGame goes through the in-memory Prefs, the config, the asset
 * root and the world, then loads the scene. Prefs, Settings, the asset root and the component
 * lists belong to the process, so each new game resets or filters them. runProgram uses none of
 * this: it spawns a child and polls it.
 */
#include "BenchKit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <thread>

#include "app/Systems.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/render/ComponentList.h"
#include "platform/render/Gl.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "state/Keys.h"

extern char** environ;

namespace bench {

std::string assets() { return std::string(BUSGAME_SOURCE_DIR) + "/assets"; }

app::Config shippedConfig() {
  app::Config config = app::Config::load(assets() + "/config/default.json", assets());
  config.publish(engine::Settings::instance());
  return config;
}

std::unique_ptr<engine::World> shippedWorld(const app::Config& config) {
  engine::World::Settings ws;
  ws.assetRoot = assets();
  auto world = std::make_unique<engine::World>(ws);
  world->setBuildList(engine::BuildList::load(assets() + "/build_list.json"));
  app::installSystems(*world, config, /*headless=*/true);
  return world;
}

GlWindow::GlWindow(const char* title, int width, int height, Options options) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  if (options.asTheGame) SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  if (options.asTheGame) SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window) context = SDL_GL_CreateContext(window);
  // A failed window leaves the context null as well, so this one test covers both failures.
  if (!context) {
    error = SDL_GetError();
  } else if (std::string why = engine::gl::load(); !why.empty()) {
    error = why;
    // A context whose GL functions did not load is dropped, so callers need only test `context` to
    // know they can draw.
    SDL_GL_DeleteContext(context);
    context = nullptr;
  }
  if (context && options.asTheGame) SDL_GL_SetSwapInterval(0);
}

// The context goes before the window it was made for. SDL counts the inits of a subsystem, so
// closing one window leaves video running for another that is still open.
GlWindow::~GlWindow() {
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ShippedGame::ShippedGame(int level, int width, int height) {
  engine::Prefs::openInMemory();
  // The level is stored before the scene loads, because the load takes its level from this key.
  engine::Prefs::setInt(keys::CurrentLevel, level);
  const app::Config config = shippedConfig();
  // The root is set before the world is built, and setting it empties the render caches, so each
  // ShippedGame starts with them cold.
  engine::RenderAssets::setRoot(assets());
  world = shippedWorld(config);
  if (auto* ui = world->system<engine::UiSystem>()) ui->setScreenSize(width, height);
  renderer = world->system<engine::RenderSystem>();
  world->loadSceneNow("GamePlay");
}

ShippedGame::~ShippedGame() {
  // The UI frees its graphics while its world and the GL context still exist; the store closes
  // last, after everything that could use it.
  if (auto* ui = world->system<engine::UiSystem>()) ui->releaseGraphics();
  world.reset();
  engine::Prefs::close();
}

long long ShippedGame::sceneTriangles() const {
  long long n = 0;
  // The component list spans every world in the process, so renderers of other worlds are filtered
  // out.
  for (engine::Renderer* r : engine::ComponentList<engine::Renderer>::items())
    if (&r->world() == world.get() && r->drawMesh() != nullptr)
      n += static_cast<long long>(r->drawMesh()->triangleCount());
  return n;
}

int heaviestLevel() {
  constexpr int kLevels = 30;
  // Below zero means not searched yet; later calls return the stored index without building a
  // game.
  static int heaviest = -1;
  if (heaviest >= 0) return heaviest;
  std::unique_ptr<GlWindow> own;
  if (SDL_GL_GetCurrentContext() == nullptr) own = std::make_unique<GlWindow>("heaviest level", 1280, 720);
  engine::log::Capture quiet;
  long long most = -1;
  for (int level = 0; level < kLevels; ++level) {
    ShippedGame game(level, 1280, 720);
    // One step runs the start steps, so objects made there are counted too.
    game.world->step(1.f / 60.f);
    const long long n = game.sceneTriangles();
    // The strict comparison gives a tie to the lower index: counts of 500, 900 and 900 choose
    // level 1.
    if (n > most) {
      most = n;
      heaviest = level;
    }
  }
  return heaviest;
}

ProgramRun runProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These two values replace the caller's: the loop over environ below skips every inherited SDL_
  // variable, so no name appears twice.
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  // The game's cache, settings and log go inside its data folder, as the
  // cache did before it had a folder of its own: a fresh data folder is then
  // a cold start, and no run writes into the home folder.
  std::string data;
  // Stopping one short means a trailing "--data-dir" without a value is ignored; if it is given
  // twice, the last one wins.
  for (std::size_t i = 0; i + 1 < argv.size(); ++i)
    if (argv[i] == "--data-dir") data = argv[i + 1];
  if (!data.empty())
    for (const char* kind : {"CACHE", "CONFIG", "STATE"})
      env.push_back(std::string("XDG_") + kind + "_HOME=" + data + "/xdg-" + kind);
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    const bool ours = v.rfind("SDL_", 0) == 0 || (!data.empty() && (v.rfind("XDG_CACHE_HOME=", 0) == 0 ||
                                                                    v.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
                                                                    v.rfind("XDG_STATE_HOME=", 0) == 0));
    if (!ours) env.emplace_back(*e);
  }
  // Pointers into the strings are taken only once env is complete, since a growing vector would
  // move them.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  ProgramRun r;
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be a path to the program.
  const int spawned = posix_spawn(&pid, args[0], &files, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return r;
  // The child's own high-water mark, read while it runs: wait4's ru_maxrss
  // would also count this process's size at the spawn, since the child
  // starts in our memory until its exec.
  const std::string statusFile = "/proc/" + std::to_string(pid) + "/status";
  long long peakKb = 0;
  int status = 0;
  // The loop ends at the first poll after the exit, so the measured time can run about one sleep
  // (5 ms) long. The maximum is kept because an exited child's status no longer has the VmHWM
  // line. A line "VmHWM: 204800 kB" gives 204800, reported as 200 MB.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    std::ifstream in(statusFile);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmHWM:", 0) == 0) peakKb = std::max(peakKb, std::atoll(line.c_str() + 6));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  r.peakMegabytes = static_cast<double>(peakKb) / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace bench
