#pragma once
// Stars for a completed level: one for completing it, a second and a third
// when the run keeps within the level's limits for both stars (`StarLimits`,
// a component on the level's root, written by the level's plan): the time
// from the start to the park, the hits (crashes and fail zones), and the
// precision of the park (how near the bay's centre and how straight on its
// axis the bus stood when the gauge filled).
//
// `LevelScore` lives on the gameplay scene's controller: `Player` counts the
// hits, `parking` records the park, and the level-complete panel's flow calls
// `ShowResult`, which stores the best stars of the level (never lowered) and
// its best time, and fills the panel: the stars, the run's figures, and what
// would have earned the next star.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "state/LevelRecords.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace score {

// The limits of one level; each pair is {for three stars, for two stars}.
struct Limits {
  glm::vec2 seconds{60.f, 120.f};   // at most, from the start to the park
  glm::vec2 hits{0.f, 1.f};         // at most
  glm::vec2 precision{80.f, 50.f};  // at least, percent
};

struct Run {
  float seconds = 0.f;
  int hits = 0;
  float precision = 0.f;  // percent, 0..100
};

// How exactly the bus stands: 100 % centred and straight; half the figure
// goes with `offset` metres from the bay's centre (nothing left at 1 m), half
// with `angleDegrees` off the bay's axis either way (nothing left at 10°).
float precision(float offset, float angleDegrees);

// One to three stars.
int stars(const Run& run, const Limits& limits);

// What the next star asks that this run missed ("" at three stars).
std::string nextStarHint(const Run& run, const Limits& limits);

// The run's figures as the panel shows them: "Time 42 s · Hits 0 · Park 87 %".
std::string summary(const Run& run);

}  // namespace score

// A level's limits, on the level's root (written by the level's plan).
class StarLimits : public engine::Behaviour, public score::Limits {};

class LevelScore : public engine::Behaviour {
 public:
  static engine::Ref<LevelScore> instance;
  // The live instance, or null in a scene without one.
  static LevelScore* live() { return instance.get(); }

  // The complete panel's pieces (scene data).
  std::vector<engine::Ref<engine::Image>> stars;
  engine::Ref<engine::Text> result;
  engine::Ref<engine::Text> nextStar;
  glm::vec4 earnedColor = records::kEarnedStar;
  glm::vec4 missedColor = records::kMissedStar;

  void start() override;

  // One crash or fail zone.
  void Hit();
  // The gauge filled with the bus on `bay` (a parking point): the time and
  // the precision of this park. Only the first park counts.
  void Parked(const engine::Object& bus, const engine::Object& bay);
  // The level was completed (the complete panel shows): stars, store, panel.
  void ShowResult();

  const score::Run& run() const { return m_run; }
  int lastStars() const { return m_stars; }

 private:
  double m_startTime = 0.0;
  bool m_parked = false;
  bool m_shown = false;
  int m_stars = 0;
  score::Run m_run;
};
