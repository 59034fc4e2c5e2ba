/*
 * Counts hits and takes the time and parking precision of one run, then turns them into stars,
 * stored records and the result texts. The score functions are plain calculations on a Run and its
 * Limits, while LevelScore gathers the run from the scene. start must come first because it sets
 * the clock's origin; Hit and Parked then fill the run, and ShowResult grades it once. Time stops
 * at Parked, so a delay before the result shows costs the player nothing.
 */
#include "gameplay/LevelScore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gameplay/GamePlay.h"
#include "gameplay/GameplayTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Keys.h"

using engine::Prefs;

namespace score {

namespace {
constexpr float kOffsetForNothing = 1.f;  // metres
constexpr float kAngleForNothing = 10.f;  // degrees

// All three limits must hold for a tier. The small 1e-3 margin keeps float rounding from failing a
// run that sits right on a time or precision limit.
bool within(const Run& run, const Limits& l, int tier) {  // tier 0: three stars, 1: two
  return run.seconds <= l.seconds[tier] + 1e-3f && static_cast<float>(run.hits) <= l.hits[tier] &&
         run.precision + 1e-3f >= l.precision[tier];
}

std::string whole(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
}  // namespace

// Offset and angle each take up to half of the score, and each is capped so the result stays
// within 0 to 100. For 0.25 m and 5 degrees the shares are 0.25 and 0.5, giving 100 * (1 - 0.125 -
// 0.25) = 62.5.
float precision(float offset, float angleDegrees) {
  float off = std::min(1.f, std::abs(offset) / kOffsetForNothing);
  float ang = std::min(1.f, std::abs(angleDegrees) / kAngleForNothing);
  return 100.f * (1.f - 0.5f * off - 0.5f * ang);
}

// Tries the stricter tier first; a run that misses both still gets one star, so the result is
// never zero.
int stars(const Run& run, const Limits& limits) {
  if (within(run, limits, 0)) return 3;
  if (within(run, limits, 1)) return 2;
  return 1;
}

// Lists what the run missed for the given tier. The tests are the exact opposites of those in
// within, so a change to a limit or margin must be made in both. Three misses are joined as "a, b
// and c", two as "a and b".
std::string nextStarHint(const Run& run, const Limits& l, int tier) {
  std::vector<std::string> asks;
  if (run.seconds > l.seconds[tier] + 1e-3f)
    asks.push_back("park within " + whole(l.seconds[tier]) + " s (you took " + whole(run.seconds) + " s)");
  if (static_cast<float>(run.hits) > l.hits[tier]) {
    int allowed = static_cast<int>(l.hits[tier]);
    asks.push_back(allowed == 0
                       ? std::string("touch nothing")
                       : "hit no more than " + std::to_string(allowed) + " time" + (allowed == 1 ? "" : "s"));
    asks.back() += " (you hit " + std::to_string(run.hits) + ")";
  }
  if (run.precision + 1e-3f < l.precision[tier])
    asks.push_back("park " + whole(l.precision[tier]) + " % straight and centred (yours " +
                   whole(run.precision) + " %)");
  std::string out;
  for (std::size_t i = 0; i < asks.size(); ++i)
    out += (i == 0 ? "" : i + 1 == asks.size() ? " and " : ", ") + asks[i];
  return out;
}

std::string nextStarHint(const Run& run, const Limits& limits) {
  int now = stars(run, limits);
  // With two stars the hint aims at tier 0, with one star at tier 1, so it names the next star and
  // not the best one.
  if (now == 3) return "";
  return std::string(now == 2 ? "Three stars" : "Two stars") + ": " +
         nextStarHint(run, limits, now == 2 ? 0 : 1);
}

std::string summary(const Run& run) {
  return "Time " + whole(run.seconds) + " s  -  Hits " + std::to_string(run.hits) + "  -  Park " +
         whole(run.precision) + " %";
}

}  // namespace score

engine::Ref<LevelScore> LevelScore::instance;

void LevelScore::start() {
  instance = engine::Ref<LevelScore>(this);
  m_startTime = world().time().time;
}

void LevelScore::Hit() { ++m_run.hits; }

void LevelScore::Parked(const engine::Object& volume, const engine::Object& bay) {
  // Only the first call counts; later ones leave the recorded time and precision alone.
  if (m_parked) return;
  m_parked = true;
  m_run.seconds = static_cast<float>(world().time().time - m_startTime);
  glm::vec3 centre = volume.position();
  // With a box collider the offset is measured from the box's centre in world space, since the
  // object's own origin may lie elsewhere.
  if (auto* box = volume.getComponentPtr<engine::BoxCollider>()) centre = volume.transformPoint(box->center);
  glm::vec3 d = centre - bay.position();
  glm::vec3 a = volume.forward(), b = bay.forward();
  glm::vec2 fa = glm::normalize(glm::vec2(a.x, a.z)), fb = glm::normalize(glm::vec2(b.x, b.z));
  // The bay's axis either way: a bay asks for its facing through its markers.
  float angle = glm::degrees(std::acos(std::clamp(std::abs(glm::dot(fa, fb)), 0.f, 1.f)));
  m_run.precision = score::precision(glm::length(glm::vec2(d.x, d.z)), angle);
}

void LevelScore::ShowResult() {
  if (m_shown) return;
  m_shown = true;
  // A run that ends without parking has no time yet, so it is taken now.
  if (!m_parked) m_run.seconds = static_cast<float>(world().time().time - m_startTime);
  score::Limits fallback;
  const score::Limits* limits = world().findComponent<StarLimits>();
  if (limits == nullptr) {
    engine::log::warning("LevelScore: the level has no StarLimits; scoring with the defaults");
    limits = &fallback;
  }
  m_stars = score::stars(m_run, *limits);
  const int level = GamePlay::GP ? GamePlay::GP->CurrentLevel : 0;
  // Stars and best time are kept separately, so the two stored records may come from different
  // runs. A worse result never overwrites a better one.
  if (m_stars > records::storedStars(level)) Prefs::setInt(keys::levelStarsKey(level), m_stars);
  float best = Prefs::getFloat(keys::levelBestSecondsKey(level));
  // A stored best of zero or less counts as no record, so the first finished time is saved.
  if (!(best > 0.f) || m_run.seconds < best) Prefs::setFloat(keys::levelBestSecondsKey(level), m_run.seconds);
  char line[96];
  std::snprintf(line, sizeof line, "level %d: %d stars (%.1f s, %d hits, park %.0f %%)", level + 1, m_stars,
                m_run.seconds, m_run.hits, m_run.precision);
  engine::log::debug(line);

  // With two stars, images 0 and 1 get the earned colour and the rest the missed one; empty slots
  // are skipped.
  for (std::size_t i = 0; i < stars.size(); ++i)
    if (engine::Image* star = stars[i].get())
      star->setColor(static_cast<int>(i) < m_stars ? earnedColor : missedColor);
  if (engine::Text* t = result.get()) t->setText(score::summary(m_run));
  if (engine::Text* t = nextStar.get()) {
    std::string hint = score::nextStarHint(m_run, *limits);
    t->setText(hint.empty() ? std::string("Three stars: a perfect drive!") : hint);
  }
}

namespace {
void describeLimits(engine::TypeBuilder<StarLimits>& t) {
  using Pair = glm::vec2 StarLimits::*;
  // The cast fixes each member pointer to StarLimits itself, as the fields are also reachable as
  // score::Limits. In each pair the first number is the three-star limit and the second the
  // two-star limit.
  t.field("seconds", static_cast<Pair>(&StarLimits::seconds))
      .field("hits", static_cast<Pair>(&StarLimits::hits))
      .field("precision", static_cast<Pair>(&StarLimits::precision));
}
void describeScore(engine::TypeBuilder<LevelScore>& t) {
  t.field("stars", &LevelScore::stars)
      .field("result", &LevelScore::result)
      .field("nextStar", &LevelScore::nextStar)
      .field("earnedColor", &LevelScore::earnedColor)
      .field("missedColor", &LevelScore::missedColor)
      .method("Hit", &LevelScore::Hit)
      .method("ShowResult", &LevelScore::ShowResult);
}
}  // namespace
void registerStarLimits(engine::TypeRegistry& registry) {
  engine::registerComponent<StarLimits>(registry, "StarLimits", describeLimits);
}
void registerLevelScore(engine::TypeRegistry& registry) {
  engine::registerComponent<LevelScore>(registry, "LevelScore", describeScore);
}
