#include "app/App.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "app/GameTypes.h"
#include "app/SafeArea.h"
#include "app/ScriptRunner.h"
#include "app/Systems.h"
#include "app/Window.h"
#include "content/AppIcon.h"
#include "content/GameControls.h"
#include "gameplay/autopilot/Autopilot.h"
#include "platform/ads/FillPolicy.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetCache.h"
#include "platform/engine/Durability.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Settings.h"
#include "platform/engine/SqliteStore.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/host/Device.h"
#include "platform/host/FileSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/DiagnosticLines.h"
#include "platform/render/Gl.h"
#include "platform/render/QualityPreset.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/UiSystem.h"
#include "state/Keys.h"

namespace app {
namespace {

constexpr const char* kProgram = "busgame";

std::string commandHelp() {
  engine::World world;
  ScriptRunner runner(world);
  return runner.describeCommands();
}

void tellUser(const std::string& message) { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); }

// Builds before the cache folder kept generated content in <data>/cache: those
// files are made again in the cache folder, so the copies go. Only what the
// cache writes (*.bin and its half-written *.bin.tmp*) is removed, and the
// folder only once it is empty.
void removeOldCache(const std::filesystem::path& old) {
  std::error_code ec;
  if (!std::filesystem::is_directory(old, ec)) return;
  std::uintmax_t freed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(old, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || !(name.ends_with(".bin") || name.find(".bin.tmp") != std::string::npos))
      continue;
    const std::uintmax_t size = entry.file_size(ec);
    if (std::filesystem::remove(entry.path(), ec)) freed += size;
  }
  const bool gone = std::filesystem::remove(old, ec);  // fails, and keeps it, when something else is inside
  if (freed > 0 || gone)
    engine::log::info("removed the generated content of earlier builds from " + old.string() + " (" +
                      std::to_string(freed / 1024) + " KiB); it now lives in the cache folder");
}

std::string timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

int run(int argc, char** argv) {
  registerGame();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLine cl;
  try {
    cl = CommandLine::parse(args);
  } catch (const UsageError& e) {
    tellUser(std::string(e.what()) + "\nTry '" + kProgram + " --help'.");
    return App::kExitBadData;
  }
  if (cl.help) {
    std::fputs(CommandLine::helpText(kProgram, commandHelp()).c_str(), stdout);
    return App::kExitOk;
  }
  if (cl.version) {
    std::printf("%s %.*s\n", kProgram, static_cast<int>(engine::Application::version().size()),
                engine::Application::version().data());
    return App::kExitOk;
  }
  if (cl.listComponents) {
    for (const engine::TypeInfo* t : engine::TypeRegistry::instance().all())
      std::printf("%s\n", t->describe().c_str());
    return App::kExitOk;
  }
  std::unique_ptr<App> app;
  try {
    app = std::make_unique<App>(std::move(cl), host::executablePath(argc > 0 ? argv[0] : nullptr));
    if (int status = app->start(); status != App::kExitOk) return status;
  } catch (const std::exception& e) {
    tellUser(std::string("stopped by an unexpected error: ") + e.what());
    return App::kExitFailed;
  }
  // On the browser this never returns: the loop owns the app from here.
  return host::runMainLoop(std::move(app));
}

// ---------------------------------------------------------------- App

App::App(CommandLine commandLine, std::filesystem::path executable)
    : m_cl(std::move(commandLine)), m_executable(std::move(executable)) {}

App::~App() {
  if (m_world && m_window && m_window->hasGl())
    if (auto* ui = m_world->system<engine::UiSystem>()) ui->releaseGraphics();
  m_script.reset();
  m_world.reset();
  m_window.reset();
  engine::Prefs::close();
  analytics::Analytics::close();
  engine::log::closeFile();
}

std::filesystem::path App::defaultAssetsDir(const std::filesystem::path& executable) {
  std::error_code ec;
  const std::filesystem::path prefix = executable.parent_path().parent_path();
  // Installed: <prefix>/bin/busgame and <prefix>/share/busgame; a build tree
  // with its assets beside it; else (a development build run from its build
  // folder) the source tree it was built from.
  for (const auto& dir : {prefix / "share" / kProgram, prefix / "assets"})
    if (std::filesystem::is_regular_file(dir / "build_list.json", ec)) return dir;
  return std::filesystem::path(BUSGAME_SOURCE_DIR) / "assets";
}

int App::start() {
  std::error_code ec;
  // --- the log first, so the file holds the whole run ---
  engine::log::setTerminalLevel(m_cl.verbose ? engine::log::Level::Debug : engine::log::Level::Warning);
  m_folders = Folders::forThisPlatform();
  if (engine::log::openFile(m_folders.logFile()))
    engine::log::info(std::string(kProgram) + " " + std::string(engine::Application::version()) +
                      ", log file " + m_folders.logFile().string());

  // --- folders and settings, before anything opens ---
  m_assets = m_cl.assetsDir ? *m_cl.assetsDir : defaultAssetsDir(m_executable);
  if (!std::filesystem::is_directory(m_assets, ec)) {
    tellUser("the assets folder " + m_assets.string() + " does not exist (see --assets)");
    return kExitBadData;
  }
  engine::log::info("assets: " + m_assets.string());
  if (!host::Tasks::threaded())
    engine::log::info("no threads: handed-off work runs in steps on the main loop");
  m_dataDir = m_cl.dataDir ? *m_cl.dataDir : m_folders.data;

  std::filesystem::path configFile = m_cl.configFile ? *m_cl.configFile : m_assets / "config/default.json";
  try {
    if (m_cl.configFile || std::filesystem::exists(configFile, ec))
      m_config = Config::load(configFile, m_assets);
    else
      engine::log::warning("no config file at " + configFile.string() + "; using the built-in settings");
    // The player's own settings, when there are any, over the defaults.
    if (const auto mine = m_folders.userSettings(); std::filesystem::exists(mine, ec)) {
      m_config.layer(mine, m_assets);
      engine::log::info("settings: " + mine.string() + " over " + configFile.string());
    }
  } catch (const ConfigError& e) {
    tellUser(e.what());
    return kExitBadData;
  }
  if (m_cl.width) {
    m_config.windowWidth = *m_cl.width;
    m_config.windowHeight = *m_cl.height;
  }
  if (m_cl.safeArea) {
    const auto& a = *m_cl.safeArea;
    setSafeAreaInsets({a[0], a[1], a[2], a[3]});
  }
  if (m_cl.ads) m_config.localAds.fill = *ads::FillPolicy::parse(*m_cl.ads);
  if (m_cl.adLoadSeconds) m_config.localAds.loadSeconds = *m_cl.adLoadSeconds;
  m_config.publish(engine::Settings::instance());
  engine::Application::setIdentifier(m_config.app.packageId);
  // Headless runs keep the engine's fixed default seed, so they repeat; a
  // player's game differs from run to run.
  if (m_cl.seed)
    engine::Random::seed(*m_cl.seed);
  else if (!m_cl.headless)
    engine::Random::seed((std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}());

  // --- the world and its data; the script is checked before a window opens ---
  engine::World::Settings ws;
  ws.assetRoot = m_assets;
  engine::RenderAssets::setRoot(m_assets);
  m_world = std::make_unique<engine::World>(ws);
  // The stores' logs are folded into their files between scenes, so no write
  // in play waits for the disk.
  m_world->onSceneLoaded([](engine::World&) { engine::Prefs::checkpoint(); });
  try {
    m_world->setBuildList(engine::BuildList::load(m_assets / "build_list.json"));
  } catch (const engine::DataError& e) {
    tellUser(e.what());
    return kExitBadData;
  }
  if (m_cl.scriptFile) {
    m_script = std::make_unique<ScriptRunner>(*m_world);
    try {
      m_script->load(*m_cl.scriptFile);
    } catch (const ScriptError& e) {
      tellUser(e.what());
      return kExitBadData;
    }
  }

  // --- window, store, systems, first scene ---
  Window::Options wo;
  wo.headless = m_cl.headless;
  wo.fullscreen = m_cl.fullscreen;
  if (m_cl.gles) wo.glProfile = engine::GlProfile::Es30;
  wo.width = m_config.windowWidth;
  wo.height = m_config.windowHeight;
  wo.iconSize = 64;
  wo.icon = content::paintAppIcon(wo.iconSize);
  // The store first: a preset already chosen (or named by the config file)
  // below render scale 1 needs no depth buffer on the screen.
  engine::SqliteStore::setLogCommits(m_cl.logCommits);
  engine::Durability::usePlatformSync();
  engine::Prefs::open(m_dataDir);
  if (auto level = knownQuality()) wo.depthBuffer = engine::QualityPreset::of(*level).renderScale >= 1.f;
  // Generated art, sounds and textures are made once per build, then read
  // from the cache folder (earlier builds kept them in the data folder).
  engine::AssetCache::setFolder(m_folders.cache);
  removeOldCache(m_dataDir / "cache");
  // Opening the window and its GL driver takes tens of milliseconds on one
  // thread; the UI atlas (read from that cache, or painted on a first start)
  // is made meanwhile, and is ready before the first scene loads.
  m_atlasReady = host::Tasks::start([] { engine::SpriteAtlas::instance(); });
  try {
    m_window = std::make_unique<Window>(wo);
  } catch (const WindowError& e) {
    tellUser(std::string(e.what()) + (m_cl.headless ? "" : " (without a display, run with --headless)"));
    return kExitNoWindow;
  }
  if (!m_cl.headless) engine::Application::setUrlHandler([](const std::string& url) { host::openLink(url); });

  analytics::Analytics::open(m_dataDir);
  content::GameControls::applyStored(m_world->actions());
  // Until the player touches something, hints name the controls of the
  // device most likely in hand: a touch screen if there is one.
  m_world->actions().setLastDevice(SDL_GetNumTouchDevices() > 0 ? engine::Device::Touch
                                                                : engine::Device::Keyboard);
  if (m_cl.level) engine::Prefs::setInt(keys::CurrentLevel, *m_cl.level);
  // The ad networks draw their fill from the run's seed: headless runs without one use 0, so they repeat.
  std::uint64_t adSeed = m_cl.seed ? *m_cl.seed : m_cl.headless ? 0 : std::uint64_t(std::random_device{}());
  installSystems(*m_world, m_config, m_cl.headless, adSeed);
  applyQuality();
  if (auto* ui = m_world->system<engine::UiSystem>()) {
    ui->setScreenSize(m_window->size().x, m_window->size().y);
    ui->setSafeArea(safeAreaInsets());
  }
  // Also the end of the worker's log lines: scripts read the log's history.
  m_atlasReady.wait();
  try {
    m_world->loadSceneNow(m_cl.scene.empty() ? std::string("0") : m_cl.scene);
  } catch (const engine::DataError& e) {
    tellUser(e.what());
    return kExitBadData;
  }
  // Bad data met while the first scene's objects were made (a level template,
  // say) stops the run here; later scenes show the player a way on instead.
  if (!m_world->dataFault().empty()) {
    tellUser(m_world->dataFault());
    return kExitBadData;
  }
  m_firstScene = m_world->sceneName();
  m_lastFrame = std::chrono::steady_clock::now();  // the first frame's time starts here, not at start-up
  return kExitOk;
}

namespace {
// The player's stored choice, when the store holds one of the presets.
std::optional<engine::QualityPreset::Level> storedQuality() {
  const int stored = engine::Prefs::getInt(keys::QualityLevel);
  if (stored >= 1 && stored <= static_cast<int>(engine::QualityPreset::all().size()))
    return static_cast<engine::QualityPreset::Level>(stored - 1);
  return std::nullopt;
}
}  // namespace

std::optional<engine::QualityPreset::Level> App::knownQuality() const {
  if (auto stored = storedQuality()) return stored;
  // Nothing for "auto": that pick needs the GL renderer.
  return engine::QualityPreset::parse(m_config.render.quality);
}

void App::applyQuality() {
  using engine::QualityPreset;
  auto* renderer = m_world->system<engine::RenderSystem>();
  if (renderer == nullptr) return;  // nothing is drawn in this run
  QualityPreset::Level level = QualityPreset::Level::High;
  if (auto choice = storedQuality()) {
    level = *choice;
    engine::log::info(std::string("picture quality: ") + QualityPreset::of(level).name + " (stored)");
  } else {
    if (const int stored = engine::Prefs::getInt(keys::QualityLevel); stored != 0)
      engine::log::warning("the stored picture quality " + std::to_string(stored) +
                           " is not 1..3; picking one again");
    auto glText = [](GLenum name) {
      const char* text = reinterpret_cast<const char*>(glGetString(name));
      return std::string(text != nullptr ? text : "");
    };
    host::GpuNames gpu = host::unmaskedGpuNames();
    if (gpu.renderer.empty()) gpu = {glText(GL_RENDERER), glText(GL_VENDOR)};
    const glm::ivec2 screen = m_window->screenSize();
    const auto configured = QualityPreset::parse(m_config.render.quality);
    level = configured ? *configured
                       : QualityPreset::pickFor({.renderer = gpu.renderer,
                                                 .vendor = gpu.vendor,
                                                 .processors = SDL_GetCPUCount(),
                                                 .screenShortSide = std::min(screen.x, screen.y)});
    engine::Prefs::setInt(keys::QualityLevel, static_cast<int>(level) + 1);
    engine::log::info(std::string("picture quality: ") + QualityPreset::of(level).name +
                      (configured ? " (from the config file)"
                                  : " (picked for " + gpu.renderer + ", " + gpu.vendor + ", a screen of " +
                                        std::to_string(screen.x) + "x" + std::to_string(screen.y) + ")"));
  }
  renderer->applyQuality(QualityPreset::of(level));
}

void App::debugPauseKeys() {
  engine::InputMap& actions = m_world->actions();
  if (actions.take(engine::Action::DebugResume)) {
    m_paused = false;
  } else if (actions.take(engine::Action::DebugPause)) {
    if (m_paused) {
      m_stepOnce = true;
    } else {
      m_paused = true;
    }
  } else {
    return;
  }
  engine::log::info(m_paused ? "paused: P steps one frame, Shift+P resumes" : "resumed");
}

void App::toolKeys() {
  // The last consumers of the frame's actions: the game had its turn.
  engine::InputMap& actions = m_world->actions();
  if (actions.take(engine::Action::DebugView)) {
    if (auto* physics = m_world->system<engine::PhysicsSystem>()) {
      physics->debugDraw = !physics->debugDraw;
      engine::log::info(std::string("physics debug drawing ") + (physics->debugDraw ? "on" : "off"));
    }
    if (auto* lines = m_world->system<engine::DiagnosticLines>()) lines->visible = !lines->visible;
  }
  if (actions.take(engine::Action::Screenshot)) m_f12 = true;
  if (actions.take(engine::Action::Fullscreen)) m_window->setFullscreen(!m_window->fullscreen());
  // A headless run has nobody at the keys to step or resume it.
  if (!m_cl.headless) debugPauseKeys();
}

std::string App::saveScreenshot(const std::filesystem::path& file) {
  std::string error = m_window->screenshot(file);
  if (error.empty()) engine::log::info("screenshot saved: " + file.string());
  return error;
}

void App::serveScreenshots() {
  if (m_script) {
    if (auto file = m_script->takeScreenshotRequest()) m_script->screenshotTaken(saveScreenshot(*file));
  }
  if (m_f12) {
    m_f12 = false;
    std::string error = saveScreenshot(m_dataDir / ("screenshot-" + timestamp() + ".png"));
    if (!error.empty()) engine::log::error("screenshot failed: " + error);
  }
}

int App::finish(int status) {
  if (m_script && status == kExitOk) {
    status = m_script->exitCode();
    if (status != kExitOk) tellUser(m_script->message());
  }
  return status;
}

host::FrameEnd App::frame() {
  try {
    return frameSteps();
  } catch (const std::exception& e) {
    tellUser(std::string("stopped by an unexpected error: ") + e.what());
    return host::FrameEnd::done(kExitFailed);
  }
}

void App::resumed() { m_lastFrame = std::chrono::steady_clock::now(); }

host::FrameEnd App::frameSteps() {
  // Each frame: SDL events into the input, the script's commands for this
  // frame, world.step (see World.h for the order inside a frame; the game's
  // screens own Escape/back), then the app's own keys (F1, F11, F12, P),
  // screenshots of the frame just drawn, swap.
  using Clock = std::chrono::steady_clock;
  Window::Events ev = m_window->poll(m_world->input());
  if (auto* ui = m_world->system<engine::UiSystem>()) {
    if (ev.resized) ui->setScreenSize(m_window->size().x, m_window->size().y);
    ui->setSafeArea(safeAreaInsets());
  }
  if (m_world->quitRequested() && m_cl.headless) {
    // Runs without a window end by --frames or their script, as they always did.
    engine::log::info("the game asked to quit; a headless run goes on");
    m_world->cancelQuit();
  }
  if (ev.quit || m_world->quitRequested()) {
    if (m_script) m_script->stop("the game was closed");
    return host::FrameEnd::done(endOfRun());
  }
  const auto now = Clock::now();
  float dt = kHeadlessFrameTime;
  if (!m_cl.headless) dt = std::min(std::chrono::duration<float>(now - m_lastFrame).count(), kMaxFrameTime);
  m_lastFrame = now;

  if (m_paused && !m_stepOnce) {
    // Debug pause: nothing steps; the app's keys of this frame are read here.
    m_world->actions().update(m_world->input());
    toolKeys();
    m_world->input().endFrame();
    return host::FrameEnd::idle();
  }
  m_stepOnce = false;

  if (m_script && m_script->poll(dt) != ScriptRunner::Status::Running) {
    m_scriptEnded = true;
    return host::FrameEnd::done(endOfRun());
  }
  if (m_cl.frames && m_frame >= *m_cl.frames) {
    if (m_script) m_script->stop("stopped by --frames " + std::to_string(*m_cl.frames));
    return host::FrameEnd::done(endOfRun());
  }
  // Each level's new bus gets the autopilot before its first drive.
  if (m_cl.autoplay && m_world->find("PlayerCar(Clone)"))
    if (Autopilot* pilot = autopilot::engage(*m_world))
      pilot->planInBackground = !m_cl.headless && host::Tasks::threaded();
  try {
    m_world->step(dt);
  } catch (const engine::DataError& e) {
    tellUser(e.what());
    return host::FrameEnd::done(kExitBadData);
  }
  toolKeys();
  ++m_frame;
  // The first scene's start steps, unless a script has already moved on.
  if (m_frame == 1 && m_world->sceneName() == m_firstScene && !m_world->dataFault().empty()) {
    tellUser(m_world->dataFault());
    return host::FrameEnd::done(kExitBadData);
  }
  serveScreenshots();
  bool lastFrame = m_cl.frames && m_frame >= *m_cl.frames;
  if (lastFrame && m_cl.screenshotFile) {
    std::string error = saveScreenshot(*m_cl.screenshotFile);
    if (!error.empty()) {
      tellUser("screenshot " + m_cl.screenshotFile->string() + ": " + error);
      return host::FrameEnd::done(kExitFailed);
    }
    m_cl.screenshotFile.reset();
  }
  m_window->swap();
  return host::FrameEnd::next();
}

int App::endOfRun() {
  int status = finish(kExitOk);
  if (m_cl.screenshotFile && status == kExitOk) {
    // The last frame is already on screen (its back buffer is gone), and a
    // script's last commands may have changed the scene: draw once more.
    std::string error = "no frame was drawn (--frames 0)";
    if (m_scriptEnded || m_frame > 0) {
      m_world->step(kHeadlessFrameTime);
      error = saveScreenshot(*m_cl.screenshotFile);
    }
    if (!error.empty()) {
      tellUser("screenshot " + m_cl.screenshotFile->string() + ": " + error);
      return kExitFailed;
    }
  }
  return status;
}

}  // namespace app
