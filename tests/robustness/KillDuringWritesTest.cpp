// The game killed (SIGKILL) at random moments while it writes its stores: after every kill both files
// pass SQLite's integrity check and hold every value whose write had returned, and the next start
// reads them without complaint.
//
// The game runs store_writes.script (level starts, completions and failures, purchases, settings,
// rewards, over and over) and writes "Prefs: committed ..." and "analytics: committed ..." once each
// write is in its file; the test reads those lines after the kill. One write may be under way at the
// moment of the kill: it may or may not have reached the file, so at most one value may be newer than
// the last line says. Each chain of kills keeps one data folder, so every start after the first opens a
// store a kill has just left, log files and all.
//
// BUSGAME_KILLS sets the number of kills (default 50, split over two chains that run side by side);
// BUSGAME_KILL_SEED replays the moments of an earlier run (each failure names its seed).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kChains = 2;
// Kills land from the first instant of a start to well into the script's rounds: up to the time a
// first run takes to report this many writes (about 1 s on a fast machine, more under a sanitizer or on
// a busy one), so every machine kills as often in the start-up, the splash and the rounds.
constexpr int kWritesInTheWindow = 150;
constexpr double kLongestWindowSeconds = 20.0;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

struct Value {
  std::string kind;  // "int" or "float"
  std::string text;  // as the game printed it, or as read back in the same form
  bool operator==(const Value&) const = default;
};

struct Event {
  int status = 0;
  std::string first, second;
  bool operator==(const Event&) const = default;
};

struct Stores {
  std::map<std::string, Value> prefs;
  std::vector<Event> events;
};

// The text inside the double quotes at `at` (the game's quoting: \" and \\ escaped); moves `at` past it.
std::optional<std::string> quoted(const std::string& line, std::size_t& at) {
  if (at >= line.size() || line[at] != '"') return std::nullopt;
  std::string out;
  for (++at; at < line.size(); ++at) {
    if (line[at] == '\\' && at + 1 < line.size()) {
      out += line[++at];
    } else if (line[at] == '"') {
      ++at;
      return out;
    } else {
      out += line[at];
    }
  }
  return std::nullopt;
}

std::string formatInt(sqlite3_int64 v) { return std::to_string(v); }

std::string formatFloat(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(v)));
  return buf;
}

// Applies the writes the log says returned, in order. Only whole lines count: a kill may cut the last.
void applyCommitted(const std::string& log, Stores* stores, int* committed) {
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = log.substr(start, end - start);
    std::size_t at = 0;
    if (line.starts_with("Prefs: committed ")) {
      at = 17;
      auto key = quoted(line, at);
      std::istringstream rest(line.substr(at));
      Value v;
      rest >> v.kind >> v.text;
      ASSERT_TRUE(key && (v.kind == "int" || v.kind == "float")) << "unreadable line: " << line;
      stores->prefs[*key] = v;
      ++*committed;
    } else if (line.starts_with("analytics: committed status ")) {
      at = 28;
      Event e;
      e.status = std::atoi(line.c_str() + at);
      at = line.find(' ', at) + 1;
      auto first = quoted(line, at);
      ++at;
      auto second = quoted(line, at);
      ASSERT_TRUE(first && second) << "unreadable line: " << line;
      e.first = *first;
      e.second = *second;
      stores->events.push_back(e);
      ++*committed;
    }
  }
}

// Reads a copy of <dir>/<file> and its log (so the game's own files stay as the kill left them, for
// its next start to recover): the integrity check's verdict, then the rows.
std::string readCopy(const fs::path& dir, const std::string& file, const fs::path& scratch,
                     const std::function<void(sqlite3*)>& read) {
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  if (!fs::exists(dir / file)) return "ok";
  fs::copy_file(dir / file, scratch / file);
  if (fs::exists(dir / (file + "-wal"))) fs::copy_file(dir / (file + "-wal"), scratch / (file + "-wal"));
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2((scratch / file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW)
        verdict += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    if (verdict == "ok") read(db);
  }
  if (verdict.empty()) verdict = sqlite3_errmsg(db);
  sqlite3_close(db);
  return verdict;
}

std::string text(sqlite3_stmt* s, int column) {
  const unsigned char* t = sqlite3_column_text(s, column);
  return t != nullptr ? reinterpret_cast<const char*>(t) : "";
}

// Both stores as the files hold them. A store a kill left before its table was made reads empty.
Stores readStores(const fs::path& dir, const fs::path& scratch, std::string* problems) {
  Stores out;
  std::string verdict = readCopy(dir, "prefs.sqlite3", scratch, [&](sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &s, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(s) == SQLITE_ROW) {
      Value v{text(s, 1), ""};
      v.text = v.kind == "float" ? formatFloat(sqlite3_column_double(s, 2))
                                 : formatInt(sqlite3_column_int64(s, 2));
      out.prefs[text(s, 0)] = v;
    }
    sqlite3_finalize(s);
  });
  if (verdict != "ok") *problems += "prefs.sqlite3 fails the integrity check: " + verdict + "\n";
  verdict = readCopy(dir, "analytics.sqlite3", scratch, [&](sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT status, first, second FROM progression ORDER BY id", -1, &s,
                           nullptr) != SQLITE_OK)
      return;
    while (sqlite3_step(s) == SQLITE_ROW)
      out.events.push_back({sqlite3_column_int(s, 0), text(s, 1), text(s, 2)});
    sqlite3_finalize(s);
  });
  if (verdict != "ok") *problems += "analytics.sqlite3 fails the integrity check: " + verdict + "\n";
  return out;
}

// What the files hold against what the log says returned. Returns the number of writes found in the
// files that the log had not yet reported (0 or 1), and adds anything worse to `problems`.
int compare(const Stores& expected, const Stores& actual, std::string* problems) {
  int unreported = 0;
  std::string differences;
  for (const auto& [key, v] : expected.prefs) {
    auto it = actual.prefs.find(key);
    if (it == actual.prefs.end()) {
      differences += "  \"" + key + "\" " + v.kind + " " + v.text + " is missing\n";
      ++unreported;
    } else if (!(it->second == v)) {
      differences += "  \"" + key + "\" holds " + it->second.kind + " " + it->second.text +
                     ", the log says " + v.kind + " " + v.text + "\n";
      ++unreported;
    }
  }
  for (const auto& [key, v] : actual.prefs)
    if (!expected.prefs.contains(key)) {
      differences += "  \"" + key + "\" " + v.kind + " " + v.text + " was never reported\n";
      ++unreported;
    }
  const std::size_t logged = expected.events.size();
  if (actual.events.size() < logged) {
    differences +=
        "  " + std::to_string(logged - actual.events.size()) + " reported analytics rows are missing\n";
    unreported += 2;
  } else {
    for (std::size_t i = 0; i < logged; ++i)
      if (!(actual.events[i] == expected.events[i])) {
        differences += "  analytics row " + std::to_string(i + 1) + " differs from what was reported\n";
        unreported += 2;
      }
    unreported += static_cast<int>(actual.events.size() - logged);
    if (actual.events.size() > logged)
      differences +=
          "  " + std::to_string(actual.events.size() - logged) + " analytics rows were never reported\n";
  }
  // A value that is missing or older than reported is always a loss, unless it is the one write under
  // way at the kill; more than one difference cannot be that.
  if (unreported > 1) *problems += "the stores do not hold what the game reported committed:\n" + differences;
  return unreported;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Complaints about the stores at a start after a kill: a kill leaves nothing to set aside or refuse.
std::string storeComplaints(const std::string& log) {
  std::string out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);)
    if ((line.starts_with("error: ") || line.starts_with("warning: ")) &&
        (line.find("Prefs: ") != std::string::npos || line.find("analytics: ") != std::string::npos))
      out += "  " + line + "\n";
  return out;
}

struct ChainResult {
  int kills = 0;
  int committed = 0;
  int unreportedFound = 0;
  std::string failure;
};

// Starts the game on the writing script with its log going to logFile; returns its pid, or -1.
pid_t startGame(const fs::path& data, const fs::path& logFile) {
  const std::string script = std::string(BUSGAME_TEST_DIR) + "/robustness/store_writes.script";
  std::vector<std::string> args = {
      BUSGAME_BINARY, "--headless",        "--size",   "64x36",         "--ads",
      "always",       "--ad-load-seconds", "0",        "--log-commits", "--verbose",
      "--data-dir",   data.string(),       "--script", script};
  // The cache, settings and log folders beside the data folder (the cache as
  // it was when it lived in the data folder): nothing reaches the home.
  std::vector<std::string> envText = {"XDG_CACHE_HOME=" + (data / "xdg-cache").string(),
                                      "XDG_CONFIG_HOME=" + (data.parent_path() / "config").string(),
                                      "XDG_STATE_HOME=" + (data.parent_path() / "state").string()};
  for (char** e = environ; *e != nullptr; ++e)
    if (!std::string_view(*e).starts_with("XDG_")) envText.emplace_back(*e);
  std::vector<char*> env;
  for (auto& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, BUSGAME_BINARY, &files, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&files);
  return spawned == 0 ? pid : -1;
}

// How long a first run on this machine takes to report kWritesInTheWindow writes.
double killWindow() {
  testtmp::TempDir tmp("kill-window");
  const pid_t pid = startGame(tmp / "data", tmp / "stderr.txt");
  if (pid < 0) return 0.0;
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0.0;
  for (int writes = 0; writes < kWritesInTheWindow && seconds < kLongestWindowSeconds;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string log = readFile(tmp / "stderr.txt");
    writes = 0;
    for (std::size_t at = 0; (at = log.find(" committed ", at)) != std::string::npos; ++at) ++writes;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return seconds;
}

void runChain(int chain, int kills, unsigned seed, double window, ChainResult* result) {
  testtmp::TempDir tmp("kill-" + std::to_string(chain));
  const fs::path data = tmp / "data";
  const fs::path scratch = tmp / "check";
  const fs::path logFile = tmp / "stderr.txt";
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> moment(0.0, window);
  Stores known;  // what the files held after the last kill
  for (int k = 0; k < kills; ++k) {
    const double delay = moment(random);
    const pid_t pid = startGame(data, logFile);
    if (pid < 0) {
      result->failure = "cannot start the game";
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string log = readFile(logFile);
    const std::string where = "chain " + std::to_string(chain) + ", kill " + std::to_string(k + 1) + " at " +
                              std::to_string(delay) +
                              " s (BUSGAME_KILL_SEED=" + std::to_string(seed - chain) + "):\n";
    if (!WIFSIGNALED(status)) {
      result->failure = where + "the game ended before the kill, status " + std::to_string(status) + "\n" +
                        log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
      return;
    }
    Stores expected = known;
    int committed = 0;
    applyCommitted(log, &expected, &committed);
    std::string problems = storeComplaints(log);
    if (!problems.empty()) problems = "the game complained about its stores:\n" + problems;
    Stores actual = readStores(data, scratch, &problems);
    const int unreported = compare(expected, actual, &problems);
    // A kill in the first instant may come before the data folder exists.
    std::error_code none;
    for (const auto& e : fs::directory_iterator(data, none))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos)
        problems += "a store was set aside: " + e.path().filename().string() + "\n";
    if (!problems.empty()) {
      result->failure = where + problems;
      return;
    }
    result->kills += 1;
    result->committed += committed;
    result->unreportedFound += unreported;
    known = actual;
  }
}

TEST(KillDuringWrites, EveryReturnedWriteSurvivesAndBothStoresStayIntact) {
  const int kills = envInt("BUSGAME_KILLS", 50);
  const unsigned seed =
      static_cast<unsigned>(envInt("BUSGAME_KILL_SEED", static_cast<int>(std::random_device{}() >> 1)));
  const double window = killWindow();
  ASSERT_GT(window, 0.0) << "cannot start the game";
  std::vector<ChainResult> results(kChains);
  std::vector<std::thread> chains;
  for (int c = 0; c < kChains; ++c)
    chains.emplace_back(runChain, c, kills / kChains + (c < kills % kChains ? 1 : 0), seed + c, window,
                        &results[c]);
  for (auto& t : chains) t.join();
  ChainResult total;
  for (const auto& r : results) {
    EXPECT_TRUE(r.failure.empty()) << r.failure;
    total.kills += r.kills;
    total.committed += r.committed;
    total.unreportedFound += r.unreportedFound;
  }
  EXPECT_EQ(total.kills, kills);
  // Nothing tested if the game never got to write.
  EXPECT_GT(total.committed, kills);
  std::printf("kills at random moments within %.2f s of a start\n", window);
  std::printf(
      "%d kills survived, %d committed writes checked, %d write(s) under way at a kill found in the files\n",
      total.kills, total.committed, total.unreportedFound);
}

}  // namespace
