// Stars from a run against a level's limits, what the panel says the next
// star asks, and how a park's offset and angle make its precision.

#include <gtest/gtest.h>

#include "gameplay/LevelScore.h"

namespace {

score::Limits limits() {
  score::Limits l;
  l.seconds = {40.f, 80.f};
  l.hits = {0.f, 1.f};
  l.precision = {75.f, 45.f};
  return l;
}

struct StarCase {
  const char* name;
  score::Run run;
  int stars;
  const char* hint;  // what the next star asks; "" at three
};

class Stars : public ::testing::TestWithParam<StarCase> {};

TEST_P(Stars, FollowTheLimitsAndSayWhatTheNextStarAsks) {
  const StarCase& c = GetParam();
  EXPECT_EQ(score::stars(c.run, limits()), c.stars);
  EXPECT_EQ(score::nextStarHint(c.run, limits()), c.hint);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Stars,
    ::testing::Values(
        StarCase{"WithinEveryThreeStarLimit", {40.f, 0, 75.f}, 3, ""},
        StarCase{"OneSecondSlow", {41.f, 0, 90.f}, 2, "Three stars: park within 40 s (you took 41 s)"},
        StarCase{"OneHit", {30.f, 1, 90.f}, 2, "Three stars: touch nothing (you hit 1)"},
        StarCase{
            "CrookedPark", {30.f, 0, 60.f}, 2, "Three stars: park 75 % straight and centred (yours 60 %)"},
        // Every miss of the next tier is named, and only those.
        StarCase{
            "SlowHitAndCrooked",
            {100.f, 3, 20.f},
            1,
            "Two stars: park within 80 s (you took 100 s), hit no more than 1 time (you hit 3) and park 45 % "
            "straight and centred (yours 20 %)"},
        StarCase{"TwoStarsNeedAllThree",
                 {50.f, 0, 30.f},
                 1,
                 "Two stars: park 45 % straight and centred (yours 30 %)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParkPrecision, HalfFromTheCentreHalfFromTheAxis) {
  EXPECT_FLOAT_EQ(score::precision(0.f, 0.f), 100.f);
  EXPECT_FLOAT_EQ(score::precision(0.5f, 0.f), 75.f);
  EXPECT_FLOAT_EQ(score::precision(0.f, -5.f), 75.f) << "either way off the axis";
  EXPECT_FLOAT_EQ(score::precision(0.2f, 2.f), 80.f);
  EXPECT_FLOAT_EQ(score::precision(3.f, 40.f), 0.f) << "never below nothing";
}

}  // namespace
