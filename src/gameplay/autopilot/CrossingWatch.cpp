#include "gameplay/autopilot/CrossingWatch.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsSystem.h"
#include "world/DrawLine.h"
#include "world/Human.h"

namespace autopilot {
namespace {
// The most a crossing's road can be wide, and how near its ray a walker
// counts as on the crossing.
constexpr float kMaxRoad = 30.f;
constexpr float kWalkerReach = 3.5f;
// The leading edge stops this far short of the ray.
constexpr float kStopShort = 1.2f;
// Nearer than this the leading edge stands in the ray.
constexpr float kInRay = 0.5f;
constexpr float kFar = 1e9f;

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

void CrossingWatch::read(engine::World& world) {
  m_rays.clear();
  m_walkers.clear();
  auto* physics = world.system<engine::PhysicsSystem>();
  for (DrawLine* sensor : world.findComponents<DrawLine>()) {
    const engine::Object* from = sensor->origin ? sensor->origin.get() : &sensor->object();
    const glm::vec3 o = from->position(), f = from->forward();
    glm::vec2 dir(f.x, f.z);
    if (glm::length(dir) < 1e-3f) continue;
    dir = glm::normalize(dir);
    float length = kMaxRoad;
    engine::RaycastHit hit;
    if (physics != nullptr && physics->raycast(o, f, hit, kMaxRoad)) length = hit.distance;
    m_rays.push_back({{o.x, o.z}, dir, length});
  }
  for (Human* h : world.findComponents<Human>())
    m_walkers.push_back(engine::Ref<engine::Object>(&h->object()));
}

bool CrossingWatch::busy(const Ray& ray) const {
  for (const auto& walker : m_walkers) {
    const engine::Object* w = walker.get();
    if (w == nullptr || !w->activeInHierarchy()) continue;
    const glm::vec2 p = glm::vec2(w->position().x, w->position().z) - ray.origin;
    const float along = glm::dot(p, ray.direction);
    if (along > 0.3f && along < ray.length - 0.3f && std::abs(cross(ray.direction, p)) < kWalkerReach)
      return true;
  }
  return false;
}

float CrossingWatch::limit(const Path& run, int from, const BusFootprint& bus) const {
  if (run.empty() || m_rays.empty()) return kFar;
  const int dir = run.front().direction;
  const float reach = dir > 0 ? bus.front : bus.rear;
  float best = kFar;
  for (const Ray& ray : m_rays) {
    if (!busy(ray)) continue;
    // The first point of the run where the leading edge comes within reach
    // of the ray's road part.
    float travelled = 0.f;
    for (std::size_t j = std::size_t(std::max(0, from)); j < run.size(); ++j) {
      if (j > std::size_t(from))
        travelled += glm::distance(run[j - 1].pose.position(), run[j].pose.position());
      if (travelled > 60.f) break;
      const glm::vec2 edge = run[j].pose.position() + run[j].pose.forward() * reach;
      const glm::vec2 p = edge - ray.origin;
      const float along = glm::dot(p, ray.direction);
      if (along < -bus.halfWidth || along > ray.length + bus.halfWidth) continue;
      const float offRay = std::abs(cross(ray.direction, p));
      if (offRay > kStopShort) continue;
      // Already in the ray (the walkers wait for the bus): going on is the way out.
      if (j == std::size_t(from) && offRay < kInRay) break;
      best = std::min(best, travelled);
      break;
    }
  }
  return best;
}

}  // namespace autopilot
