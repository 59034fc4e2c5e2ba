// A replay is a replay: the same script with the same seed, run twice by the
// game, ends with the same bus pose, the same stored values and the same log.
// And it is the replay of earlier commits and other machines: its outcome
// (the bus poses the script logs and the stored values) must match the one
// committed in tests/scenarios/replay_outcome.txt. When a change is meant to
// move the run (tuning, physics, the script), write the file afresh with
//   BUSGAME_UPDATE_REPLAY=1 ./build/busgame_tests --gtest_filter='Determinism.*'
// and commit it with the change; its diff shows what moved (docs/testing.md).

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GameEnv.h"
#include "TempDir.h"

namespace {

// Gathers what one run of the game leaves behind, so that two runs can be compared field by field.
// play() starts the game as a child process with its own data folder, waits for it, then fills in
// the exit status, the log and the stored rows. status keeps -1 unless the process exited by
// itself, so a run ended by a signal cannot pass for exit status 0.
struct Replay {
  int status = -1;
  std::string log;     // stdout and stderr, the data folder's path replaced
  std::string stored;  // every row of the store, in key order
};

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A store that cannot be opened gives an empty string; read-only mode keeps SQLite from creating
// an empty database in its place. Ordering by key makes the text independent of the order of
// writes.
std::string storedRows(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "SELECT key, kind, value FROM prefs ORDER BY key",
        [](void* text, int columns, char** values, char**) {
          // Columns are joined with a space after each, so key Life, kind int, value 0 reads "Life
          // int 0 ". SQL NULL arrives as a null pointer, from which no std::string may be built.
          for (int i = 0; i < columns; ++i)
            *static_cast<std::string*>(text) += std::string(values[i] ? values[i] : "NULL") + " ";
          *static_cast<std::string*>(text) += "\n";
          // Any other return value would make sqlite3_exec stop after this row.
          return 0;
        },
        &out, nullptr);
  }
  // Runs after a failed open too, since SQLite can hand back a handle that still has to be closed.
  sqlite3_close(db);
  return out;
}

Replay play(const testtmp::TempDir& tmp, const std::string& name, int seed) {
  const std::filesystem::path data = tmp / name;
  const std::filesystem::path output = tmp / (name + ".log");
  const std::string script = std::string(BUSGAME_TEST_DIR) + "/fixtures/scripts/replay.script";
  std::string cmd = testtmp::gameEnv(data) + "ASAN_OPTIONS=detect_leaks=0 '" + BUSGAME_BINARY +
                    "' --headless --verbose --size 320x180 --seed " + std::to_string(seed) + " --data-dir '" +
                    data.string() + "' --script '" + script + "' >'" + output.string() + "' 2>&1";
  Replay r;
  int status = std::system(cmd.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.log = readFile(output);
  for (std::size_t at; (at = r.log.find(data.string())) != std::string::npos;)
    r.log.replace(at, data.string().size(), "<data>");
  r.stored = storedRows(data / "prefs.sqlite3");
  return r;
}

// What a replay must repeat across commits and machines: each "bus at" line,
// then each stored row. The quality level is left out: a first start picks
// it from the machine's GL renderer and processor count.
std::string outcome(const Replay& r) {
  std::string out;
  std::istringstream log(r.log);
  for (std::string line; std::getline(log, line);)
    if (line.starts_with("bus at ")) out += line + "\n";
  std::istringstream rows(r.stored);
  for (std::string line; std::getline(rows, line);)
    if (!line.starts_with("QualityLevel ")) out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
  return out;
}

const std::filesystem::path kOutcomeFile =
    std::filesystem::path(BUSGAME_TEST_DIR) / "scenarios/replay_outcome.txt";

TEST(Determinism, TheSameScriptWithTheSameSeedGivesTheSameRunTwice) {
  testtmp::TempDir tmp("replay");
  Replay first = play(tmp, "first", 1234);
  Replay second = play(tmp, "second", 1234);
  ASSERT_EQ(first.status, 0) << first.log;
  ASSERT_EQ(second.status, 0) << second.log;
  EXPECT_NE(first.log.find("bus at "), std::string::npos) << first.log;
  EXPECT_NE(first.stored.find("Life int 0"), std::string::npos) << first.stored;
  EXPECT_EQ(first.log, second.log);
  EXPECT_EQ(first.stored, second.stored);

  const std::string now = outcome(first);
  if (const char* update = std::getenv("BUSGAME_UPDATE_REPLAY");
      update != nullptr && std::string(update) == "1") {
    std::ofstream(kOutcomeFile) << now;
    GTEST_SKIP() << "wrote " << kOutcomeFile << "; commit it with the change that moved the run";
  }
  ASSERT_TRUE(std::filesystem::exists(kOutcomeFile)) << kOutcomeFile << " is missing";
  EXPECT_EQ(now, readFile(kOutcomeFile))
      << "the replay no longer ends as committed. If the change is meant to move the run, write the file "
         "afresh with BUSGAME_UPDATE_REPLAY=1 (docs/testing.md) and commit it.";
}

}  // namespace
