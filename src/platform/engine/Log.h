#pragma once
// The engine's debug log: one line per entry, written to standard error.
// The game's own lines are written exactly as given (tests and scenario
// scripts read them); engine diagnostics start with "warning: " or "error: ".
//
// Lines may be written from any thread (start-up work runs on workers);
// history() and captures are read on the main thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

// A game line, written as it stands.
void info(std::string_view line);
// An engine warning: bad data that was worked around.
void warning(std::string_view line);
// An engine error: a step that ended early, a file that could not be read.
void error(std::string_view line);

// Every line written since the process started (the scenario runner and the
// tests search it). Kept bounded: the oldest lines go first.
const std::vector<std::string>& history();
std::size_t historyStart();  // index of history()[0] in the full stream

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
  friend void write(std::string line);
  std::vector<std::string> m_lines;
  bool m_quiet;
  Capture* m_previous = nullptr;
};

// The sink all three levels end in.
void write(std::string line);

}  // namespace engine::log
