// Every shipped level, won by the autopilot on a fresh install: the bus is
// driven through the vehicle's controls until it parks in the open bay
// (drawn from a seed per level), within the level's time, and "CurrentLevel"
// moves on. Each run's figures must stay inside the bounds of
// autopilot_levels.json next to this file: a level that got harder or easier
// than its row says, or an autopilot that drives worse, fails here.
//
// To write the table from fresh runs (after changing a level or the autopilot):
//   BUSGAME_AUTOPILOT_RECORD=1 build/busgame_tests --gtest_filter='AutopilotLevels*'
// which rewrites the rows of the levels it ran, with some slack (see record()).
// A failed run leaves a picture of the level, the plan and the drive in the
// test's working folder (autopilot_level_NN.png).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "TempDir.h"
#include "gameplay/CP.h"
#include "gameplay/LevelScore.h"
#include "gameplay/autopilot/Autopilot.h"
#include "gameplay/autopilot/AutopilotTestKit.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "state/Keys.h"
#include "state/Ranges.h"

namespace {

using autopilottest::kFrame;

constexpr int kLevels = keys::kLevelCount;
// A level without a time of its own gets this long.
constexpr double kDefaultTimeLimit = 240.0;

std::string tablePath() {
  return std::string(BUSGAME_TEST_DIR) + "/gameplay/autopilot/autopilot_levels.json";
}

struct Figures {
  double seconds = 0.0;
  double clearance = 0.0;
  double onTheWay = 0.0;  // the least room before the bay's approach
  int plans = 0;
  int stars = 0;
};

// Rows are keyed "01".."30", so the file reads in level order.
std::string rowKey(int level) {
  char key[12];
  std::snprintf(key, sizeof key, "%02d", level);
  return key;
}

bool recording() { return std::getenv("BUSGAME_AUTOPILOT_RECORD") != nullptr; }

std::map<int, Figures>& recorded() {
  static std::map<int, Figures> figures;
  return figures;
}

// Rows keep room for the small changes a run sees from a harmless change
// elsewhere (a tenth of the time, and a little room), not for a level
// turned harder.
void record() {
  if (recorded().empty()) return;
  nlohmann::json table;
  if (std::ifstream in(tablePath()); in) table = nlohmann::json::parse(in);
  for (const auto& [level, f] : recorded()) {
    nlohmann::json& row = table["levels"][rowKey(level)];
    row["maxSeconds"] = std::ceil(f.seconds * 1.15 + 4.0);
    row["minClearance"] = std::max(0.0, std::floor((f.clearance - 0.1) * 100.0) / 100.0);
    row["minClearanceOnTheWay"] = std::max(0.0, std::floor((f.onTheWay - 0.1) * 100.0) / 100.0);
    row["minStars"] = f.stars;
    row["measured"] = {{"seconds", std::round(f.seconds * 100.0) / 100.0},
                       {"clearance", std::round(f.clearance * 100.0) / 100.0},
                       {"onTheWay", std::round(f.onTheWay * 100.0) / 100.0},
                       {"plans", f.plans},
                       {"stars", f.stars}};
  }
  std::ofstream(tablePath()) << table.dump(2) << "\n";
}

class RecordOnExit : public ::testing::Environment {
 public:
  void TearDown() override {
    if (recording()) record();
  }
};
const auto* kRecorder = ::testing::AddGlobalTestEnvironment(new RecordOnExit);

class AutopilotLevels : public ::testing::TestWithParam<int> {};

TEST_P(AutopilotLevels, WinsByParkingFromAFreshInstall) {
  const int index = GetParam();
  testtmp::TempDir data("autopilot");
  engine::log::Capture log{true};
  ASSERT_TRUE(engine::Prefs::open(data.path()));
  auto world = autopilottest::playLevel(index, std::uint64_t(7919 * (index + 1)));

  Autopilot* pilot = autopilot::engage(*world);
  if (pilot == nullptr) {
    // A level that fails to load has no bus: its error says why (a template the program cannot read,
    // as when a build older than its assets folder runs).
    for (const auto& line : log.lines())
      if (line.find("error") != std::string::npos) std::printf("  log: %s\n", line.c_str());
  }
  ASSERT_NE(pilot, nullptr) << "no bus in level " << index + 1;
  // The level's own time, when it has one.
  const CP* route = world->findComponent<CP>();
  const double limit =
      route != nullptr && route->timeLimit > 0.f ? double(route->timeLimit) : kDefaultTimeLimit;
  double seconds = 0.0;
  while (!pilot->completed() && !pilot->failed() && seconds < limit) {
    world->step(kFrame);
    seconds += kFrame;
  }
  char picture[64];
  std::snprintf(picture, sizeof picture, "autopilot_level_%02d.png", index + 1);
  if (!pilot->completed()) {
    pilot->writeMap(picture);
    for (const auto& line : log.lines())
      if (line.find("autopilot") != std::string::npos || line.find("life") != std::string::npos ||
          line.find("pichkiooouuuun") != std::string::npos || line.find("error") != std::string::npos)
        std::printf("  log: %s\n", line.c_str());
  }
  ASSERT_TRUE(pilot->completed()) << "level " << index + 1 << " not won in " << seconds << " s"
                                  << (pilot->failed() ? ": " + pilot->problem() : std::string()) << " (see "
                                  << picture << ")";
  // The complete panel follows and the level moves on.
  world->simulate(4.f);
  EXPECT_EQ(engine::Prefs::getInt(keys::CurrentLevel), std::min(index + 1, kLevels - 1));
  EXPECT_EQ(engine::Prefs::getInt(keys::LastLevel), index + 1);

  const LevelScore* score = LevelScore::live();
  ASSERT_NE(score, nullptr);
  const Figures f{seconds, double(pilot->leastClearance()), double(pilot->leastClearanceOnTheWay()),
                  pilot->plans(), score->lastStars()};
  EXPECT_GE(f.stars, 1) << "a won level earns a star";
  std::printf(
      "level %2d: won in %6.2f s, %d stars, least clearance %.2f m (%.2f m on the way, at %.1f %.1f), "
      "%d plans, %d reversals\n",
      index + 1, f.seconds, f.stars, f.clearance, f.onTheWay, pilot->leastOnTheWayAt().x,
      pilot->leastOnTheWayAt().y, f.plans, pilot->reversals());
  if (recording()) {
    recorded()[index + 1] = f;
  } else {
    nlohmann::json table;
    std::ifstream in(tablePath());
    ASSERT_TRUE(in) << "no table " << tablePath();
    table = nlohmann::json::parse(in);
    const auto& row = table["levels"][rowKey(index + 1)];
    ASSERT_TRUE(row.is_object()) << "no row for level " << index + 1 << " in " << tablePath();
    EXPECT_LE(f.seconds, row["maxSeconds"].get<double>()) << "level " << index + 1 << " took longer";
    EXPECT_GE(f.clearance, row["minClearance"].get<double>()) << "level " << index + 1 << " came closer";
    EXPECT_GE(f.onTheWay, row.value("minClearanceOnTheWay", 0.0))
        << "level " << index + 1 << " came closer on the way";
    EXPECT_GE(f.stars, row["minStars"].get<int>()) << "level " << index + 1 << " earned fewer stars";
  }
  world.reset();
  engine::Prefs::close();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, AutopilotLevels, ::testing::Range(0, kLevels));

}  // namespace
