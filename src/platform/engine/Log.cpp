/*
 * Passes each line to the live captures, standard error and a bounded history, under one mutex.
 * Captures form a linked stack: a new one goes on top and remembers the one below, so they must be
 * destroyed in reverse order of creation.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace engine::log {
namespace {

constexpr std::size_t kHistoryLimit = 20000;

struct State {
  std::mutex mutex;  // lines may come from worker threads (the atlas at start-up, painters)
  std::vector<std::string> history;
  std::size_t dropped = 0;
  Capture* capture = nullptr;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void write(std::string line) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  bool quiet = false;
  // The line reaches each capture in the chain, and a single quiet one keeps it off standard
  // error. History records it either way.
  for (Capture* c = s.capture; c != nullptr; c = c->m_previous) {
    c->m_lines.push_back(line);
    quiet = quiet || c->m_quiet;
  }
  if (!quiet) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.history.size() >= kHistoryLimit) {
    // Drop the older half at once so trimming stays cheap.
    std::size_t half = kHistoryLimit / 2;
    s.history.erase(s.history.begin(), s.history.begin() + static_cast<std::ptrdiff_t>(half));
    s.dropped += half;
  }
  s.history.push_back(std::move(line));
}

void info(std::string_view line) { write(std::string(line)); }
void warning(std::string_view line) { write("warning: " + std::string(line)); }
void error(std::string_view line) { write("error: " + std::string(line)); }

const std::vector<std::string>& history() { return state().history; }
std::size_t historyStart() { return state().dropped; }

Capture::Capture(bool quiet) : m_quiet(quiet) {
  std::lock_guard<std::mutex> lock(state().mutex);
  m_previous = state().capture;
  state().capture = this;
}

Capture::~Capture() {
  // Captures nest like scopes.
  std::lock_guard<std::mutex> lock(state().mutex);
  state().capture = m_previous;
}

bool Capture::contains(std::string_view text) const { return count(text) > 0; }

// Counts matching lines, not occurrences: a line holding the text twice adds one.
std::size_t Capture::count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& l : m_lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine::log
