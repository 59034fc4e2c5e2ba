#pragma once
// The game's executable: command line, config, window or headless run, the
// frame loop, scenario scripts. Exit status: 0 done, 1 a script expectation
// or a screenshot failed, 2 bad command line / config / scene / script data,
// 3 no window could be opened.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/Config.h"
#include "app/Folders.h"
#include "platform/host/MainLoop.h"
#include "platform/host/Tasks.h"
#include "platform/render/QualityPreset.h"

namespace engine {
class World;
}

namespace app {

class ScriptRunner;
class Window;

int run(int argc, char** argv);

// Started by run(), then driven a frame at a time by the platform's main
// loop (host::runMainLoop), which destroys it when a frame ends the run:
// nothing may wait for code after the loop (the browser never returns from it).
class App : public host::Frames {
 public:
  static constexpr int kExitOk = 0;
  static constexpr int kExitFailed = 1;
  static constexpr int kExitBadData = 2;
  static constexpr int kExitNoWindow = 3;
  static constexpr float kHeadlessFrameTime = 1.f / 60.f;
  static constexpr float kMaxFrameTime = 0.1f;

  App(CommandLine commandLine, std::filesystem::path executable);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Everything before the first frame: the log, folders, config, the World
  // and its data, the script, the window, the stores, the first scene.
  // kExitOk, or the status the run ends with at once.
  int start();
  // One frame: events, the script's commands, the step, the app's keys,
  // screenshots, the swap; Done with the exit status once the run is over
  // (the window closed, the script or --frames ended, bad data).
  host::FrameEnd frame() override;
  void resumed() override;

  // <exe dir>/../share/busgame (installed) or <exe dir>/../assets when it
  // holds a build list, else the source tree's assets.
  static std::filesystem::path defaultAssetsDir(const std::filesystem::path& executable);

 private:
  host::FrameEnd frameSteps();
  // The run is over without a fault: the script's verdict, then the last
  // screenshot of --screenshot.
  int endOfRun();
  // The picture quality: the player's stored choice, else (first start)
  // the config file's, else one picked for this machine, then stored.
  void applyQuality();
  // The preset this start will use when it is known before there is a GL
  // context: stored, or named in the config file.
  std::optional<engine::QualityPreset::Level> knownQuality() const;
  // The app's own actions, after the frame's step (the game's screens had
  // their turn, so a press they took is not seen here): F1, F11, F12 and the
  // debug pause (P pauses and then steps one frame, Shift+P resumes).
  void toolKeys();
  void debugPauseKeys();
  void serveScreenshots();
  std::string saveScreenshot(const std::filesystem::path& file);
  int finish(int status);

  CommandLine m_cl;
  std::filesystem::path m_executable;
  Folders m_folders;
  std::filesystem::path m_assets;
  std::filesystem::path m_dataDir;
  Config m_config;
  // The window outlives the World: systems free GL objects while the context is current.
  std::unique_ptr<Window> m_window;
  std::unique_ptr<engine::World> m_world;
  std::unique_ptr<ScriptRunner> m_script;
  // The UI atlas, made on a worker while the window opens and waited for
  // before the first scene (a failure there is met again, and reported,
  // when the scene first asks for a sprite).
  host::Task<void> m_atlasReady;
  long long m_frame = 0;
  std::chrono::steady_clock::time_point m_lastFrame = std::chrono::steady_clock::now();
  bool m_scriptEnded = false;
  std::string m_firstScene;  // the name of the scene the run started on
  bool m_paused = false;
  bool m_stepOnce = false;
  bool m_f12 = false;
};

}  // namespace app
