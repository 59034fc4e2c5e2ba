/*
 * Passes each line, under one mutex, to a history ring, the live captures, the terminal and the
 * log file if one is open. The level functions all go through write(), and a single State holds
 * everything shared. Helpers that take a State& do no locking, so their callers hold the mutex,
 * the destructor aside. Terminal repeats wait as a count until a different line, a flush or a
 * close shows them. A file that fails is dropped while the other outputs go on.
 */
#include "platform/engine/Log.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine::log {
namespace {

using Clock = std::chrono::steady_clock;
// Lines below warning reach the disk at least this often (and at the end).
constexpr auto kFlushEvery = std::chrono::seconds(1);
// Bounds the renames done at each rotation, as keep comes from the caller.
constexpr int kMaxKeep = 9;

struct State {
  std::mutex mutex;  // lines may come from worker threads (the atlas at start-up, painters)
  // The history: slot n % kHistoryLimit holds line n. Slots are overwritten in
  // place once the ring is full, so a short line then needs no allocation.
  std::vector<std::string> ring;
  // Lines written so far, which is also the number the next line gets; it keeps growing after the
  // ring is full.
  std::size_t total = 0;
  // The innermost live capture, not owned; the outer ones follow through m_previous.
  Capture* capture = nullptr;
  // Atomic because the level is set and read by functions that do not take the mutex.
  std::atomic<Level> terminal{Level::Warning};
  // The terminal's last line, and how often it came again since it was shown.
  std::string lastShown;
  // Keeps an empty first line from passing as a repeat of the still empty lastShown.
  bool anyShown = false;
  std::size_t repeats = 0;
  // The log file.
  std::FILE* file = nullptr;
  std::filesystem::path filePath;
  FileLimits limits;
  std::uintmax_t fileBytes = 0;
  Clock::time_point lastFlush{};

  ~State();
};

// Made on first use, so a line logged while other static objects are being built finds it ready.
State& state() {
  static State s;
  return s;
}

const char* prefixOf(Level level) {
  switch (level) {
    case Level::Error:
      return "error: ";
    case Level::Warning:
      return "warning: ";
    default:
      return "";
  }
}

void showRepeats(State& s) {
  if (s.repeats == 0) return;
  std::fprintf(stderr, "(the line above, %zu more time%s)\n", s.repeats, s.repeats == 1 ? "" : "s");
  s.repeats = 0;
}

void flushFile(State& s) {
  if (s.file == nullptr) return;
  std::fflush(s.file);
  s.lastFlush = Clock::now();
}

void closeFileLocked(State& s) {
  if (s.file == nullptr) return;
  std::fclose(s.file);
  s.file = nullptr;
}

// Runs at normal process exit, so a pending repeat count and buffered file text get out even
// without closeFile().
State::~State() {
  showRepeats(*this);
  closeFileLocked(*this);
}

std::filesystem::path numbered(const std::filesystem::path& file, int n) {
  std::filesystem::path p = file;
  p += "." + std::to_string(n);
  return p;
}

// file -> file.1 -> file.2 ... -> file.keep, the oldest dropped.
void moveAside(const std::filesystem::path& file, int keep) {
  // Errors are collected and ignored: a gap in the numbered files is normal until enough have been
  // moved aside.
  std::error_code ec;
  if (keep <= 0) {
    std::filesystem::remove(file, ec);
    return;
  }
  std::filesystem::remove(numbered(file, keep), ec);
  // Highest number first, so no rename lands on a file still to be moved. With keep 3, .3 is
  // removed, .2 becomes .3, .1 becomes .2, and then the file itself becomes .1.
  for (int i = keep - 1; i >= 1; --i) std::filesystem::rename(numbered(file, i), numbered(file, i + 1), ec);
  std::filesystem::rename(file, numbered(file, 1), ec);
}

// Opens for appending, readable by its owner only (it may name folders and
// files of the player's). Empty string: done; otherwise why not.
std::string openLocked(State& s) {
  const int fd = ::open(s.filePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return std::strerror(errno);
  s.file = ::fdopen(fd, "a");
  if (s.file == nullptr) {
    // Read before close(), which may change errno.
    std::string why = std::strerror(errno);
    ::close(fd);
    return why;
  }
  s.fileBytes = 0;
  s.lastFlush = Clock::now();
  return {};
}

void fileLine(State& s, Level level, std::string_view line) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm t{};
  ::localtime_r(&now.tv_sec, &t);
  char head[64];
  // Built once, so the parts of a line with newlines share one time. The level is padded to 7, the
  // length of "warning".
  const int n = std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03ld %-7s ",
                              t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                              now.tv_nsec / 1000000, nameOf(level));
  const std::size_t headSize = n > 0 ? static_cast<std::size_t>(n) : 0;
  std::size_t start = 0;
  // One file line per part: "a\nb" gives two, and "a\n" gives a second one with no text.
  while (true) {
    const std::size_t end = line.find('\n', start);
    const std::string_view part = line.substr(start, end == std::string_view::npos ? end : end - start);
    std::fwrite(head, 1, headSize, s.file);
    std::fwrite(part.data(), 1, part.size(), s.file);
    std::fputc('\n', s.file);
    s.fileBytes += headSize + part.size() + 1;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Errors and warnings have the lowest level numbers and are flushed at once, so they outlast a
  // crash of the process. There is no timer: lesser lines wait for a later line, a flush or a
  // close.
  if (level <= Level::Warning || Clock::now() - s.lastFlush >= kFlushEvery) flushFile(s);
  // Tested after the flush, since a buffered write can seem to succeed until then. It prints
  // directly because warning() would lock the mutex already held here.
  if (std::ferror(s.file)) {
    // A full disk: the game goes on, the terminal says it once.
    std::fprintf(stderr, "warning: the log file %s cannot be written; the log goes on without it\n",
                 s.filePath.c_str());
    closeFileLocked(s);
    return;
  }
  // Checked once the line is out, so an entry is never split between two files and the file may
  // pass the limit by that entry.
  if (s.fileBytes >= s.limits.maxBytes) {
    closeFileLocked(s);
    moveAside(s.filePath, s.limits.keep);
    if (std::string why = openLocked(s); !why.empty())
      std::fprintf(stderr,
                   "warning: the log file %s cannot be begun again (%s); the log goes on without it\n",
                   s.filePath.c_str(), why.c_str());
  }
}

}  // namespace

const char* nameOf(Level level) {
  switch (level) {
    case Level::Error:
      return "error";
    case Level::Warning:
      return "warning";
    case Level::Info:
      return "info";
    case Level::Debug:
      return "debug";
  }
  return "?";
}

void write(Level level, std::string_view line) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string& text = s.ring.size() < kHistoryLimit ? s.ring.emplace_back() : s.ring[s.total % kHistoryLimit];
  text.assign(prefixOf(level));
  text.append(line);
  ++s.total;

  bool quiet = false;
  // Goes outwards through the nested captures. Each collects the line, and one quiet capture at
  // any depth keeps it off the terminal.
  for (Capture* c = s.capture; c != nullptr; c = c->m_previous) {
    c->m_lines.push_back(text);
    quiet = quiet || c->m_quiet;
  }
  if (!quiet && level <= s.terminal.load(std::memory_order_relaxed)) {
    // The prefix is part of the comparison, so an error and a warning with the same words are not
    // repeats. Lines A, A, A, B show A, then "2 more times", then B.
    if (s.anyShown && text == s.lastShown) {
      ++s.repeats;
    } else {
      showRepeats(s);
      std::fwrite(text.data(), 1, text.size(), stderr);
      std::fputc('\n', stderr);
      s.lastShown.assign(text);
      s.anyShown = true;
    }
  }
  // The file gets the line without its prefix, because its head already names the level.
  if (s.file != nullptr) fileLine(s, level, line);
}

void error(std::string_view line) { write(Level::Error, line); }
void warning(std::string_view line) { write(Level::Warning, line); }
void info(std::string_view line) { write(Level::Info, line); }
void debug(std::string_view line) { write(Level::Debug, line); }

void setTerminalLevel(Level level) { state().terminal.store(level); }
Level terminalLevel() { return state().terminal.load(); }

bool openFile(const std::filesystem::path& file, FileLimits limits) {
  State& s = state();
  std::string why;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    closeFileLocked(s);
    s.filePath = file;
    s.limits = limits;
    s.limits.keep = std::clamp(s.limits.keep, 0, kMaxKeep);
    if (s.limits.maxBytes == 0) s.limits.maxBytes = FileLimits{}.maxBytes;
    std::error_code ec;
    // A failure here is left to the open below, which then reports the reason.
    if (!file.parent_path().empty()) std::filesystem::create_directories(file.parent_path(), ec);
    // For a missing file file_size() returns a huge number and sets ec, hence both tests. An empty
    // file is reused without being moved.
    if (std::filesystem::file_size(file, ec) > 0 && !ec) moveAside(file, s.limits.keep);
    why = openLocked(s);
  }
  // Outside the lock's scope on purpose: warning() takes the same mutex, which is not recursive.
  if (!why.empty()) {
    warning("cannot write the log file " + file.string() + " (" + why + "); the log goes on without it");
    return false;
  }
  return true;
}

void closeFile() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  showRepeats(s);
  flushFile(s);
  closeFileLocked(s);
}

void flush() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  showRepeats(s);
  flushFile(s);
}

std::size_t lineCount() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.total;
}

std::vector<std::string> linesSince(std::size_t first) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The number of the oldest line kept: 20005 lines written with a full ring give 5. A first
  // beyond the last line returns an empty list.
  const std::size_t oldest = s.total - s.ring.size();
  std::vector<std::string> out;
  for (std::size_t n = std::max(first, oldest); n < s.total; ++n) out.push_back(s.ring[n % kHistoryLimit]);
  return out;
}

// Becomes the innermost capture. Captures must end in reverse order of construction, because the
// destructor simply puts m_previous back.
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

// Counts lines, not occurrences: a line holding the text twice adds 1.
std::size_t Capture::count(std::string_view text) const {
  std::size_t n = 0;
  for (const auto& l : m_lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace engine::log
