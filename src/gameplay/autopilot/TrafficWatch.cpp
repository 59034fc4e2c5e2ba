#include "gameplay/autopilot/TrafficWatch.h"

#include <algorithm>
#include <cmath>

#include "world/Human.h"
#include "world/TraficAI.h"

namespace autopilot {
namespace {
constexpr float kLookSeconds = 4.f;  // how far ahead in time a car is followed
constexpr float kLookAhead = 22.f;   // metres of the bus's way past its front that count
constexpr float kCarReach = 3.2f;    // half a car's length and a margin
constexpr float kMoving = 0.6f;      // m/s: slower than this, a car stands
constexpr float kStopShort = 1.f;    // the front stops this far short of the car's way
constexpr float kFar = 1e9f;
}  // namespace

void TrafficWatch::read(engine::World& world) {
  m_cars.clear();
  for (TraficAI* ai : world.findComponents<TraficAI>())
    if (ai->object().getComponentPtr<Human>() == nullptr)
      m_cars.push_back({engine::Ref<engine::Object>(&ai->object()), ai});
}

void TrafficWatch::observe(float dt) {
  for (Car& car : m_cars) {
    const engine::Object* o = car.object.get();
    if (o == nullptr) continue;
    const glm::vec2 p(o->position().x, o->position().z);
    if (car.seen && dt > 0.f) car.velocity = glm::mix(car.velocity, (p - car.position) / dt, 0.3f);
    car.position = p;
    car.seen = true;
  }
}

float TrafficWatch::limit(const Path& run, int from, const BusFootprint& bus) const {
  if (run.empty() || from < 0 || std::size_t(from) >= run.size()) return kFar;
  const int dir = run.front().direction;
  const float reach = dir > 0 ? bus.front : -bus.rear;
  const float radius = bus.halfWidth + kCarReach;
  float best = kFar;
  for (const Car& car : m_cars) {
    const engine::Object* o = car.object.get();
    if (o == nullptr || !o->activeInHierarchy() || glm::length(car.velocity) < kMoving) continue;
    // Where the car will be, every half second, along its route at its pace.
    std::vector<glm::vec2> ahead;
    const float pace = glm::length(car.velocity);
    for (float t = 0.f; t <= kLookSeconds; t += 0.5f) {
      if (car.ai->destination.get() == nullptr) {  // no route known: straight on
        ahead.push_back(car.position + car.velocity * t);
        continue;
      }
      const glm::vec3 p = car.ai->pointAhead(pace * t);
      ahead.emplace_back(p.x, p.z);
    }
    float travelled = 0.f;
    bool front = true;  // the first point looked at is where the body's leading edge is
    for (std::size_t j = std::size_t(from); j < run.size(); ++j) {
      if (j > std::size_t(from))
        travelled += glm::distance(run[j - 1].pose.position(), run[j].pose.position());
      // The stretch the body is about to enter: past its leading edge.
      if (travelled < reach) continue;
      if (travelled > reach + kLookAhead) break;
      const glm::vec2 p = run[j].pose.position();
      const bool crossed =
          std::any_of(ahead.begin(), ahead.end(), [&](glm::vec2 c) { return glm::distance(c, p) < radius; });
      const bool atFront = front;
      front = false;
      if (!crossed) continue;
      // Already in the car's way: going on clears it soonest. Short of it,
      // the bus stands where it is, however close it crept while waiting.
      if (!atFront) best = std::min(best, std::max(0.f, travelled - reach - kStopShort));
      break;
    }
  }
  return best;
}

}  // namespace autopilot
