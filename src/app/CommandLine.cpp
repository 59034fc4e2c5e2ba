/*
 * Turns the program's arguments into a CommandLine and builds the text for --help.
 * CommandLine::parse walks the arguments from left to right, splits "--flag=value" when it sees
 * one, and compares the flag with the exact names it knows; flags with a value pull it in through
 * one local helper, which also moves the walk past it. The checkers above it turn that text into
 * numbers, sizes and insets within fixed bounds. Anything that doesn't fit is thrown as a
 * UsageError, so a caller gets a complete result or none. Nothing is read from or written to disk
 * here.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ads/FillPolicy.h"
#include "platform/ads/LocalAdSettings.h"
#include "platform/engine/NumberText.h"
#include "state/Ranges.h"

namespace app {
namespace {

// Whole-string integer parse: "12" yes; "12x", "", "+3", " 4", "1e3" no.
template <class T>
bool parseWhole(const std::string& text, T& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  // A number too large for T is an error here and does not wrap: "99999999999" for a 32-bit int
  // gives result_out_of_range, and so false. For an unsigned T a minus sign is not accepted at
  // all.
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The end check is what refuses trailing text: for "12x" the parse succeeds with 12 but stops at
  // the x.
  return ec == std::errc() && ptr == end;
}

// Both bounds are allowed values. `what` completes the sentence "expects ...", so it has to
// describe the same range as lo and hi; text that is no number and a number out of range get the
// same message.
template <class T>
T number(const std::string& flag, const std::string& value, T lo, T hi, const char* what) {
  T v{};
  if (!parseWhole(value, v) || v < lo || v > hi)
    throw UsageError(flag + " expects " + what + ", got '" + value + "'");
  return v;
}

// "-x", "--name": a flag, not a value. "-1" and "-.5" are numbers.
bool looksLikeOption(const std::string& text) {
  // A lone "-" is too short to be an option, so it can be taken as a value.
  if (text.size() < 2 || text[0] != '-') return false;
  const char next = text[1];
  return !(next >= '0' && next <= '9') && next != '.';
}

// Both sides are checked before either field is set. The split is at the first x: "1280x720" has
// it at 4 and gives "1280" and "720", while "1280x720x2" leaves "720x2", which is no whole number
// and is refused.
void parseSize(const std::string& value, CommandLine& out) {
  auto x = value.find('x');
  if (x == std::string::npos)
    throw UsageError("--size expects WIDTHxHEIGHT (e.g. 1280x720), got '" + value + "'");
  int w = 0, h = 0;
  if (!parseWhole(value.substr(0, x), w) || !parseWhole(value.substr(x + 1), h) || w < 1 || h < 1 ||
      w > 16384 || h > 16384)
    throw UsageError("--size expects WIDTHxHEIGHT with each side 1..16384, got '" + value + "'");
  out.width = w;
  out.height = h;
}

// Fills a local array and hands it over only when all four insets have passed, in the order left,
// top, right, bottom.
void parseSafeArea(const std::string& value, CommandLine& out) {
  std::array<float, 4> insets{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < insets.size(); ++i) {
    // The first three pieces end at a comma and the last takes the rest. For "40,0,40,0" the ends
    // are 2, 4, 7 and 9, giving 40, 0, 40 and 0. Too few values run out of commas and are refused;
    // a fifth leaves a comma inside the last piece, which then fails to parse.
    const std::size_t comma = i + 1 < insets.size() ? value.find(',', at) : value.size();
    int v = -1;
    if (comma == std::string::npos || !parseWhole(value.substr(at, comma - at), v) || v < 0 || v > 4096)
      throw UsageError(
          "--safe-area expects LEFT,TOP,RIGHT,BOTTOM in pixels, each 0..4096 (e.g. 40,0,40,0), got '" +
          value + "'");
    insets[i] = static_cast<float>(v);
    at = comma + 1;
  }
  out.safeArea = insets;
}

}  // namespace

// Flags are stored as they are met, so a repeated one overwrites its earlier value. The result is
// a local: an error at the last argument discards what was read before it.
CommandLine CommandLine::parse(const std::vector<std::string>& args) {
  CommandLine out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    // Only the long form is split, and at the first '=', so "--data-dir=a=b" has the value "a=b".
    // The short "-h=1" stays whole and ends up as an unknown option.
    if (arg.starts_with("--")) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        // Cut down to the bare flag, so that the comparisons below match and error messages name
        // the flag without its value.
        arg = arg.substr(0, eq);
      }
    }
    // For switches: "--headless=1" or even "--headless=" is refused instead of having its value
    // ignored.
    auto flagOnly = [&] {
      if (inlineValue) throw UsageError(arg + " takes no value");
    };
    // Fetches the value of the current flag. Taking it from the next argument advances i, so it
    // must be called just once for a flag; a second call would swallow another argument.
    auto value = [&]() -> std::string {
      std::string v;
      if (inlineValue) {
        v = *inlineValue;
      } else {
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        v = args[i + 1];
        // "--data-dir --headless" forgot the folder: taking the next flag as
        // one would make a folder named "--headless". A negative number is
        // left to the flag's own check, and "--flag=-x" says it is meant.
        if (looksLikeOption(v))
          throw UsageError(arg + " needs a value, and '" + v + "' is an option (write " + arg + "=" + v +
                           " if it is meant as the value)");
        // Steps onto the value, so the loop's own ++i goes on to the argument after it.
        ++i;
      }
      // Catches both "--config=" and an empty next argument, so an optional path that is set is
      // never empty.
      if (v.empty()) throw UsageError(arg + " needs a value");
      return v;
    };

    // Asking for help does not end the parse: the arguments after it are still checked, and
    // "--help --nonsense" throws.
    if (arg == "--help" || arg == "-h") {
      flagOnly();
      out.help = true;
    } else if (arg == "--version") {
      flagOnly();
      out.version = true;
    } else if (arg == "--list-components") {
      flagOnly();
      out.listComponents = true;
    } else if (arg == "--headless") {
      flagOnly();
      out.headless = true;
    } else if (arg == "--verbose") {
      flagOnly();
      out.verbose = true;
    } else if (arg == "--fullscreen") {
      flagOnly();
      out.fullscreen = true;
    } else if (arg == "--log-commits") {
      flagOnly();
      out.logCommits = true;
    } else if (arg == "--autoplay") {
      flagOnly();
      out.autoplay = true;
    } else if (arg == "--gles") {
      flagOnly();
      out.gles = true;
    } else if (arg == "--data-dir") {
      out.dataDir = value();
    } else if (arg == "--assets") {
      out.assetsDir = value();
    } else if (arg == "--config") {
      out.configFile = value();
    } else if (arg == "--script") {
      out.scriptFile = value();
    } else if (arg == "--screenshot") {
      out.screenshotFile = value();
    } else if (arg == "--scene") {
      out.scene = value();
    } else if (arg == "--level") {
      // The upper bound in the message comes from the same constant as the check, so the two stay
      // in step. The string is static because number takes a plain char pointer to it.
      static const std::string levels = "a level index 0.." + std::to_string(keys::kLastLevelIndex);
      out.level = number<int>(arg, value(), 0, keys::kLastLevelIndex, levels.c_str());
    } else if (arg == "--frames") {
      out.frames = number<long long>(arg, value(), 0, std::numeric_limits<long long>::max(),
                                     "a whole number of frames (0 or more)");
    } else if (arg == "--seed") {
      // Parsed as unsigned 64-bit so that the whole range can be given. "--seed -1" gets past the
      // option check as a number, then fails here and does not wrap to the largest value.
      out.seed = number<std::uint64_t>(arg, value(), 0, std::numeric_limits<std::uint64_t>::max(),
                                       "a whole number 0..18446744073709551615");
    } else if (arg == "--ads") {
      std::string v = value(), why;
      // The parse serves only as a check here, with `why` supplying the reason for the message. It
      // is the text that is kept, so whoever uses it has to parse it again.
      if (!ads::FillPolicy::parse(v, &why)) throw UsageError("--ads " + why);
      out.ads = v;
    } else if (arg == "--ad-load-seconds") {
      std::string v = value();
      double s = 0.0;
      auto [end, ec] = engine::fromChars(v.data(), v.data() + v.size(), s);
      // The whole text must be used up, so "1.5s" is refused. The isfinite test is needed beside
      // the bounds because NaN compares false with both of them and would pass.
      if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(s) || s < 0.0 ||
          s > ads::LocalAdSettings::kMaxSeconds)
        throw UsageError("--ad-load-seconds expects seconds 0.." +
                         std::to_string(static_cast<int>(ads::LocalAdSettings::kMaxSeconds)) + ", got '" + v +
                         "'");
      out.adLoadSeconds = s;
    } else if (arg == "--size") {
      parseSize(value(), out);
    } else if (arg == "--safe-area") {
      parseSafeArea(value(), out);
    } else if (arg.starts_with("-")) {
      // Also reached by a mistyped or shortened flag, since names must match in full, and by a
      // lone "-" where a flag was due.
      throw UsageError("unknown option '" + arg + "'");
    } else {
      throw UsageError("unexpected argument '" + arg + "' (options start with --)");
    }
  }
  return out;
}

// The flags, ranges and defaults below are plain text, not derived from parse, so a change to a
// flag there has to be repeated here by hand.
std::string CommandLine::helpText(const std::string& program, const std::string& commandHelp) {
  std::string s;
  s += "Usage: " + program + " [OPTIONS]\n";
  // A raw string: its line breaks and indentation are printed as they stand, and the break right
  // after the opening parenthesis makes the blank line under the usage line.
  s += R"(
The bus-parking game. With no options it opens a window and plays from the
first scene of the build list, saving progress in the data folder.

Options (a value follows its flag, as "--frames 120" or "--frames=120"; a
value starting with - is taken only after '=', as "--data-dir=-saves"):
  --help, -h            show this text and exit
  --version             print the game's version and exit
  --headless            no window: offscreen video, silent audio, a fixed frame
                        time of 1/60 s; still renders (and takes screenshots)
                        when an OpenGL context can be made
  --fullscreen          open the window full screen
  --autoplay            the autopilot drives the bus in every level played: it
                        plans its own way from the level and parks
  --gles                draw on an OpenGL ES 3.0 context, as the browser build
                        does (WebGL 2), instead of OpenGL 3.3 core
  --verbose             show every log line on the terminal; by default it
                        shows warnings and errors, and the log file (below)
                        holds everything
  --size WxH            window (or offscreen) size in pixels; default 1280x720,
                        or the config file's window size
  --safe-area L,T,R,B   keep the HUD and panels this many pixels in from the
                        left, top, right and bottom edges, as a phone's notch
                        and rounded corners ask; default none
  --data-dir DIR        where progress is saved (prefs.sqlite3) and F12 puts
                        screenshots; default $XDG_DATA_HOME/busgame, else
                        ~/.local/share/busgame
  --assets DIR          the assets folder; default <exe dir>/../assets when it
                        exists, else the source tree's assets
  --config FILE         the settings file; default <assets>/config/default.json
  --scene SCENE         the first scene: a build-list name, a build index or a
                        scene file ending in .json; default build index 0
  --level INDEX         store INDEX (a level index, from 0) as the level to play
                        before the first scene loads
  --frames N            quit after N frames
  --seed N              seed the game's random numbers (headless runs use a
                        fixed seed without it, window runs a fresh one)
  --ads always|never|RATE
                        how the built-in ad networks fill requests: always,
                        never, or a fill rate 0..1 drawn with the seed;
                        default the config file's ads.local.fill
  --ad-load-seconds S   how long the built-in ad networks take to load an ad;
                        default the config file's ads.local.loadSeconds
  --script FILE         run a scenario script (below); the game quits when it
                        ends
  --screenshot FILE     write a PNG of the last frame when the game quits
  --list-components     print every component type with its fields and
                        callable methods, one per line, and exit
  --log-commits         log a line once each write is in its store file
                        ("Prefs: committed ...", "analytics: committed ...")

Keys in play: Escape quits (window mode), F1 toggles physics debug drawing,
F12 saves a screenshot into the data folder, P pauses; while paused P steps
one frame and Shift+P resumes.

Folders (each $XDG_..._HOME/busgame when that is set, else under ~):
  ~/.local/share/busgame  saves and F12 screenshots (--data-dir)
  ~/.cache/busgame        generated art and sounds, made again when missing
  ~/.config/busgame       settings.json: the player's settings, over the
                          defaults of --config
  ~/.local/state/busgame  busgame.log: this run's log, every line with its time
                          and level; busgame.log.1 .. .3 the runs before

Exit status: 0 success; 1 a script expectation failed, or a screenshot could
not be written; 2 a bad command line, config, scene or script (the message
names the file and where in it); 3 no window could be opened.

Scenario scripts: one command a line; blank lines and lines starting with #
are ignored. Words are separated by spaces; put a word holding spaces in
double quotes ("Canvas/Play Button"). The script runs before each frame: a
command that acts (click, key, load...) lets at least one frame run so its
effects show; expectations check the state at once. SECONDS count frame time
(1/60 s a frame when headless). PATH is an object path Root/Child/... over
every loaded root object, inactive ones and those kept across loads included.
The script passes when its last line is done; the first failed line stops the
game with exit status 1 and prints
  script FILE:LINE: <the line>: <what was found>
An unknown command or a wrong argument stops it with exit status 2 before the
first frame.

Commands:
)";
  // Goes directly under the "Commands:" heading that ends the text above, and is added unchanged,
  // so it brings its own layout and line ends.
  s += commandHelp;
  return s;
}

}  // namespace app
