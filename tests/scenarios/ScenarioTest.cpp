// Scenario scripts against the real build list and assets: each script under
// tests/scenarios/ runs in the headless game with a fresh data folder and must
// meet every expectation (exit status 0). A script that takes no screenshot
// renders at a small size (kSmallSize), so the suite stays quick on 2 cores;
// one that does renders at the game's own size, as a player sees it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameEnv.h"

namespace {

std::vector<std::string> scripts() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(BUSGAME_TEST_DIR) + "/scenarios"))
    if (e.path().extension() == ".script") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

constexpr const char* kSmallSize = "320x180";

bool takesScreenshot(const std::string& script) {
  std::ifstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line.compare(first, 10, "screenshot") == 0) return true;
  }
  return false;
}

// Runs tests/scenarios/<name>.script in the headless game on the data folder inside `dir`; a failure
// message (its standard error) when it does not meet every expectation, else empty.
std::string runScript(const std::filesystem::path& dir, const std::string& name) {
  std::string script = std::string(BUSGAME_TEST_DIR) + "/scenarios/" + name + ".script";
  std::string log = (dir / "stderr.txt").string();
  // The GL driver leaks a few bytes at exit from a library loaded at run time,
  // which leak checks cannot attribute; the game itself is checked in-process.
  std::string cmd = testtmp::gameEnv(dir) + "ASAN_OPTIONS=detect_leaks=0 '" + BUSGAME_BINARY +
                    "' --headless --data-dir '" + (dir / "data").string() + "' --script '" + script + "'" +
                    (takesScreenshot(script) ? std::string() : std::string(" --size ") + kSmallSize) +
                    " 2>'" + log + "' >/dev/null";
  int status = std::system(cmd.c_str());
  std::ifstream in(log);
  std::stringstream err;
  err << in.rdbuf();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return name + ": " + (err.str().empty() ? std::string("failed with no message") : err.str());
}

std::filesystem::path freshFolder(const std::string& label) {
  auto dir = std::filesystem::temp_directory_path() /
             ("busgame-scenario-" + label + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, MeetsEveryExpectation) {
  const auto dir = freshFolder(GetParam());
  EXPECT_EQ(runScript(dir, GetParam()), "");
  std::filesystem::remove_all(dir);
}

// Two visits on one data folder, as a reload of the browser build makes them (tests/web runs the same
// pair there): what the first did through the screens is there at the second.
TEST(ScenarioVisits, TheProgressOfOneVisitIsThereAtTheNext) {
  const auto dir = freshFolder("visits");
  ASSERT_EQ(runScript(dir, "saves/first_visit"), "");
  EXPECT_EQ(runScript(dir, "saves/next_visit"), "");
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Scenario, ::testing::ValuesIn(scripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
