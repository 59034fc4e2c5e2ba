#pragma once
// The game's command line. Every flag is optional; with none the game opens a
// window and plays from the first scene of the build list. Values follow their
// flag as the next argument or after '=' ("--frames 120", "--frames=120").
// A flag given twice keeps its last value. A next argument that looks like a
// flag is never taken as a value ("--data-dir --headless" is refused).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

// A command line the game cannot run with; the message names the flag.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool listComponents = false;
  bool headless = false;
  bool fullscreen = false;
  bool logCommits = false;  // a log line once each write is in its store
  bool autoplay = false;    // the autopilot drives every level played
  bool verbose = false;     // every log line on the terminal, not only warnings and errors
  bool gles = false;        // draw on OpenGL ES 3.0, the browser's GL, instead of GL 3.3 core
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::filesystem::path> configFile;
  std::optional<std::filesystem::path> scriptFile;
  std::optional<std::filesystem::path> screenshotFile;
  std::string scene;  // build-list name, build index or scene file; empty: build index 0
  std::optional<int> level;
  std::optional<long long> frames;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> ads;       // --ads always|never|RATE: the local networks' fill
  std::optional<double> adLoadSeconds;  // --ad-load-seconds S
  std::optional<int> width;             // --size WxH
  std::optional<int> height;
  std::optional<std::array<float, 4>> safeArea;  // --safe-area L,T,R,B (window pixels)

  // Throws UsageError. args excludes the program name.
  static CommandLine parse(const std::vector<std::string>& args);
  // The text --help prints: every flag, the exit statuses, the config file
  // and the scenario script language (commandHelp lists the commands).
  static std::string helpText(const std::string& program, const std::string& commandHelp);
};

}  // namespace app
