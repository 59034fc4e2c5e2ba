// The log's three readers: the terminal (levels, repeats counted), the log
// file (a time and level on every line, moved aside and bounded) and the
// history scripts read (the newest lines, numbered from the start).

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;
namespace lg = engine::log;

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Puts the terminal back as the game starts it, whatever a test did.
class LogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    lg::closeFile();
    lg::setTerminalLevel(lg::Level::Warning);
  }
  // What the terminal shows of `lines` at `level`.
  static std::string terminal(lg::Level level, const std::vector<std::pair<lg::Level, std::string>>& lines) {
    lg::setTerminalLevel(level);
    ::testing::internal::CaptureStderr();
    for (const auto& [l, text] : lines) lg::write(l, text);
    lg::flush();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(LogTest, TheTerminalShowsWarningsAndErrorsUnlessToldToShowEverything) {
  const std::vector<std::pair<lg::Level, std::string>> lines = {{lg::Level::Debug, "layerdfd"},
                                                                {lg::Level::Info, "video: offscreen"},
                                                                {lg::Level::Warning, "odd data"},
                                                                {lg::Level::Error, "a step ended"}};
  EXPECT_EQ(terminal(lg::Level::Warning, lines), "warning: odd data\nerror: a step ended\n");
  EXPECT_EQ(terminal(lg::Level::Debug, lines),
            "layerdfd\nvideo: offscreen\nwarning: odd data\nerror: a step ended\n");
}

// A line written every frame shows once, then how often it came again.
TEST_F(LogTest, ALineRepeatedIsShownOnceWithItsCount) {
  std::vector<std::pair<lg::Level, std::string>> lines(600, {lg::Level::Debug, "layerdfd"});
  lines.push_back({lg::Level::Debug, "GameComple"});
  lines.push_back({lg::Level::Debug, "GameComple"});
  EXPECT_EQ(terminal(lg::Level::Debug, lines),
            "layerdfd\n(the line above, 599 more times)\nGameComple\n(the line above, 1 more time)\n");
}

// Captures and the history get every line as written, at every level and
// whatever the terminal shows; the history keeps the newest.
TEST_F(LogTest, HistoryAndCapturesKeepEveryLineWithItsNumber) {
  lg::Capture capture;
  const std::size_t first = lg::lineCount();
  lg::debug("1");
  lg::info("screenshot saved: a.png");
  lg::warning("w");
  lg::error("e");
  EXPECT_EQ(lg::linesSince(first),
            (std::vector<std::string>{"1", "screenshot saved: a.png", "warning: w", "error: e"}));
  EXPECT_EQ(capture.lines(), lg::linesSince(first));

  for (std::size_t i = 0; i < lg::kHistoryLimit + 10; ++i) lg::debug("line " + std::to_string(i));
  const auto kept = lg::linesSince(first);
  ASSERT_EQ(kept.size(), lg::kHistoryLimit);
  EXPECT_EQ(kept.front(), "line 10");  // the four above and lines 0..9 are gone
  EXPECT_EQ(kept.back(), "line " + std::to_string(lg::kHistoryLimit + 9));
  EXPECT_EQ(lg::linesSince(lg::lineCount() - 1), (std::vector<std::string>{kept.back()}));
}

TEST_F(LogTest, EveryLineInTheFileHasItsTimeAndLevel) {
  testtmp::TempDir dir("log");
  const fs::path file = dir / "state/busgame.log";  // the folder is made
  ASSERT_TRUE(lg::openFile(file));
  {
    lg::Capture quiet;
    lg::debug("layerdfd");
    lg::error("two lines\nof one error");
    lg::info("info");
  }
  lg::closeFile();
  const auto lines = linesOf(readFile(file));
  ASSERT_EQ(lines.size(), 4u) << readFile(file);
  // "2027-01-03 19:12:18.345 debug   ...": the time to the millisecond, then the level padded to 7.
  const auto timedAndLevelled = [](const std::string& l) {
    const std::string_view shape = "0000-00-00 00:00:00.000 ";
    if (l.size() < shape.size() + 8) return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
      if (shape[i] == '0' ? !std::isdigit(static_cast<unsigned char>(l[i])) : l[i] != shape[i]) return false;
    const std::string_view level = std::string_view(l).substr(shape.size(), 8);
    return level == "debug   " || level == "error   " || level == "info    ";
  };
  for (const auto& l : lines) EXPECT_TRUE(timedAndLevelled(l)) << l;
  EXPECT_TRUE(lines[0].ends_with(" debug   layerdfd"));
  EXPECT_TRUE(lines[1].ends_with(" error   two lines"));
  EXPECT_TRUE(lines[2].ends_with(" error   of one error"));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Each run begins a file; the runs before and a file grown past its bound
// are moved aside, and only the newest few of those are kept.
TEST_F(LogTest, TheFileIsBoundedAndRotated) {
  testtmp::TempDir dir("log");
  const fs::path file = dir / "busgame.log";
  const lg::FileLimits limits{1000, 2};
  lg::Capture quiet;
  auto rotated = [&](int n) { return fs::path(file.string() + "." + std::to_string(n)); };

  for (const char* run : {"run one", "run two", "run three"}) {
    ASSERT_TRUE(lg::openFile(file, limits));
    lg::debug(run);
    lg::closeFile();
  }
  EXPECT_NE(readFile(file).find("run three"), std::string::npos);
  EXPECT_NE(readFile(rotated(1)).find("run two"), std::string::npos);
  EXPECT_NE(readFile(rotated(2)).find("run one"), std::string::npos);
  EXPECT_FALSE(fs::exists(rotated(3)));

  ASSERT_TRUE(lg::openFile(file, limits));
  for (int i = 0; i < 200; ++i) lg::debug("a line of about forty bytes " + std::to_string(i));
  lg::closeFile();
  EXPECT_LE(fs::file_size(file), 1000u);
  EXPECT_LE(fs::file_size(rotated(1)),
            1000u + 64u);  // a file is moved aside after the line that passes the bound
  EXPECT_NE(readFile(file).find("bytes 199"), std::string::npos);
  EXPECT_FALSE(fs::exists(rotated(3)));
}

TEST_F(LogTest, AFileThatCannotBeWrittenIsSaidAndTheLogGoesOn) {
  testtmp::TempDir dir("log");
  std::ofstream(dir / "file") << "x";  // a file where the folder should be
  lg::Capture capture;
  EXPECT_FALSE(lg::openFile(dir / "file/busgame.log"));
  EXPECT_TRUE(capture.contains("warning: cannot write the log file"));
  lg::debug("still here");
  EXPECT_TRUE(capture.contains("still here"));
}

}  // namespace
