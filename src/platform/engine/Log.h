#pragma once
// The engine's log: one line per entry, at one of four levels.
//
// - error, warning: something went wrong or bad data was worked around; the
//   line starts with "error: " or "warning: ".
// - info: a fact for whoever runs the game (the video driver, the picture
//   quality picked, a screenshot saved), written as it stands.
// - debug: the game's own lines for its developers ("layerdfd", "GameComple",
//   a level index), written exactly as given: tests and scenario scripts read
//   them.
//
// Every line, whatever its level, is kept in the history (scripts' expect-log
// reads it), in any live Capture, and in the log file once one is open (each
// line there with its time and level). The terminal (standard error) shows
// warnings and errors unless told otherwise (--verbose shows everything); a
// line the same as the one shown just before is counted, not shown again, so
// a line written every frame fills no terminal.
//
// A line nobody shows costs no allocation once the history has wrapped:
// history slots keep their storage and the file is written through a fixed
// buffer. Lines may be written from any thread (start-up work runs on
// workers); captures are read on the main thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Error = 0, Warning = 1, Info = 2, Debug = 3 };
// "error", "warning", "info", "debug".
const char* nameOf(Level level);

void error(std::string_view line);
void warning(std::string_view line);
void info(std::string_view line);
void debug(std::string_view line);
void write(Level level, std::string_view line);

// The terminal shows lines of this level and above (default Warning).
void setTerminalLevel(Level level);
Level terminalLevel();

// The log file: every line, "<local date and time, ms> <level> <text>" (a
// line holding a newline is written as several, each with its time). An
// existing file is moved aside when opened, so the file holds this run; a
// file that grows past maxBytes is moved aside too and a new one begun. The
// last `keep` files moved aside stay as <file>.1 (the newest) .. <file>.keep.
struct FileLimits {
  std::uintmax_t maxBytes = 2u << 20;
  int keep = 3;
};
// False, with a warning naming the reason, when the file cannot be written;
// the log then goes on without it.
bool openFile(const std::filesystem::path& file, FileLimits limits = {});
// Writes out what is buffered and closes the file (the game's end).
void closeFile();
// Writes out the file's buffer and a pending repeat count on the terminal.
void flush();

// Every line since the process started, counted; the history keeps the last
// kHistoryLimit of them.
constexpr std::size_t kHistoryLimit = 20000;
std::size_t lineCount();
// The kept lines from number `first` on (lines before the kept ones are gone).
std::vector<std::string> linesSince(std::size_t first);

// While a Capture lives, lines are also collected into it; a quiet capture
// keeps them off standard error (tests use this for expected errors).
class Capture {
 public:
  explicit Capture(bool quiet = true);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const std::vector<std::string>& lines() const { return m_lines; }
  bool contains(std::string_view text) const;
  std::size_t count(std::string_view text) const;
  void clear() { m_lines.clear(); }

 private:
  friend void write(Level level, std::string_view line);
  std::vector<std::string> m_lines;
  bool m_quiet;
  Capture* m_previous = nullptr;
};

}  // namespace engine::log
