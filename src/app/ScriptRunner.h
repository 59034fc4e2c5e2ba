#pragma once
// Scenario scripts: a small line-based language that drives the running game
// (click buttons, hold controls, press keys, wait, set and expect stored
// values, scenes, activity, texts and log lines, place and drive the bus,
// take screenshots). docs/scripts.md describes the language.
//
// The whole file is read and checked when it is loaded: an unknown command or
// a wrong argument is a ScriptError before the first frame. The app then
// calls poll(dt) once per frame, before world.step(dt); poll runs commands
// until one has to wait for frames, so commands that finish at once share a
// frame. A handler is called again on each later frame until it is done.
//
// Outcome: Passed when the last line is done; Failed at the first line whose
// expectation is not met (exit status 1); Error for a script that cannot run,
// like a scene that cannot be loaded (exit status 2). message() then reads
// "script FILE:LINE: <the line>: <what was found>".

#include <any>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class Object;
class World;
}  // namespace engine

namespace app {

// A script that cannot run: unreadable, unknown command, bad argument.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what) : std::runtime_error(what) {}
};

class ScriptRunner {
 public:
  enum class Status { Running, Passed, Failed, Error };
  // What a handler tells the runner after each call.
  enum class Step { Done, Wait };

  enum class Kind { Word, Int, Number, Bool, Rest };
  struct Arg {
    Kind kind;
    std::string name;  // for the help text: "PATH", "SECONDS"
    bool optional = false;
  };
  static Arg word(std::string name) { return {Kind::Word, std::move(name)}; }
  static Arg integer(std::string name) { return {Kind::Int, std::move(name)}; }
  static Arg number(std::string name) { return {Kind::Number, std::move(name)}; }
  static Arg boolean(std::string name) { return {Kind::Bool, std::move(name)}; }
  // The rest of the line as written (one word at least); last argument only.
  static Arg rest(std::string name) { return {Kind::Rest, std::move(name)}; }
  static Arg optional(Arg a) {
    a.optional = true;
    return a;
  }

  class Call;
  using Handler = std::function<Step(Call&)>;
  struct Command {
    Command() = default;
    Command(std::vector<Arg> a, std::string h, Handler r, std::function<void(const Call&)> c = {})
        : args(std::move(a)), help(std::move(h)), run(std::move(r)), check(std::move(c)) {}
    std::vector<Arg> args;
    std::string help;  // one line for --help
    Handler run;
    // Extra checks at load time (a key name, a range); throw with call.usage().
    std::function<void(const Call&)> check;
    // Takes any words, unchecked (args is then ignored).
    bool anyWords = false;
  };

  // What a handler sees of its line and of the run.
  class Call {
   public:
    engine::World& world() const { return m_runner.m_world; }
    ScriptRunner& runner() const { return m_runner; }
    std::size_t count() const { return m_words.size(); }
    bool has(std::size_t i) const { return i < m_words.size(); }
    const std::string& word(std::size_t i) const;
    int integer(std::size_t i) const;
    float number(std::size_t i) const;
    bool boolean(std::size_t i) const;
    // Frames run, and their frame time in seconds, since this line began.
    int frames() const { return m_frames; }
    double seconds() const { return m_seconds; }
    // The handler's own state between its calls for this line.
    std::any& state() const { return m_runner.m_state; }
    // The expectation is not met: the script fails here (status 1).
    [[noreturn]] void fail(const std::string& found) const;
    // The line cannot run as written (status 2).
    [[noreturn]] void usage(const std::string& message) const;
    // Word i as an object path (inactive objects too); a missing one fails the line.
    engine::Object& object(std::size_t i) const;
    // Load-time check that number i is 0 or more.
    void requireNonNegative(std::size_t i) const;

   private:
    friend class ScriptRunner;
    Call(ScriptRunner& runner, const std::vector<std::string>& words, int frames, double seconds)
        : m_runner(runner), m_words(words), m_frames(frames), m_seconds(seconds) {}
    ScriptRunner& m_runner;
    const std::vector<std::string>& m_words;
    int m_frames;
    double m_seconds;
  };

  // Registers the built-in commands and every global one.
  explicit ScriptRunner(engine::World& world);

  // Add or replace a command of this runner. A command without argument kinds
  // takes any words; its handler converts them (call.integer(i) and the like
  // report a bad word as a usage error).
  void addCommand(std::string name, Command command);
  void addCommand(std::string name, Handler handler);

  // Throws ScriptError (with FILE:LINE) on an unreadable file or a bad line.
  void load(const std::filesystem::path& file);
  void loadText(const std::string& text, const std::string& fileLabel);

  // Once per frame, before world.step(dt).
  Status poll(float dt);
  Status status() const { return m_status; }
  const std::string& message() const { return m_message; }
  // 0 passed, 1 failed, 2 error; 1 too while still running (stopped early).
  int exitCode() const;
  // The app stops before the script is done (--frames, window closed).
  void stop(const std::string& reason);
  const std::filesystem::path& folder() const { return m_folder; }

  // Screenshots: a command asks for one; the app takes it after the next
  // frame is drawn and reports the outcome (empty error: written).
  std::optional<std::filesystem::path> takeScreenshotRequest();
  void screenshotTaken(const std::string& error);
  void requestScreenshot(const std::filesystem::path& file);
  // The outcome of the last request: unset while it is pending or never taken.
  const std::optional<std::string>& screenshotResult() const { return m_screenshotResult; }

  // Log lines written since the script was loaded.
  std::vector<std::string> logSinceStart() const;

  // "  name ARGS  help", one command a line, sorted, for --help.
  std::string describeCommands() const;

 private:
  struct Line {
    int number = 0;
    std::string text;
    std::string command;
    std::vector<std::string> words;
    // repeat: the index of its end; end: the index of its repeat.
    std::size_t partner = 0;
  };
  // A repeat block being run: its line and the passes still to start.
  struct Pass {
    std::size_t repeatLine;
    int left;
  };
  [[noreturn]] void lineError(const Line& line, const std::string& message) const;
  Line parseLine(int number, const std::string& text) const;
  std::string where(const Line& line) const;
  void finish(Status status, const std::string& message);

  engine::World& m_world;
  std::map<std::string, Command> m_commands;
  std::string m_label;
  std::filesystem::path m_folder;
  std::vector<Line> m_lines;
  std::size_t m_current = 0;
  std::vector<Pass> m_passes;
  int m_frames = 0;
  double m_seconds = 0.0;
  bool m_stepPending = false;
  float m_pendingDt = 0.f;
  mutable std::any m_state;
  Status m_status = Status::Running;
  std::string m_message;
  std::size_t m_logStart = 0;
  std::optional<std::filesystem::path> m_screenshotRequest;
  std::optional<std::string> m_screenshotResult;
};

}  // namespace app
