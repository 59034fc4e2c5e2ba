#include "gameplay/autopilot/LevelMap.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "gameplay/CheckPointGate.h"
#include "gameplay/SceneQueries.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleController.h"

namespace autopilot {
namespace {

// Colliders lower than this are the ground or paint; higher than this off
// the ground pass over the bus.
constexpr float kFlat = 0.25f;
constexpr float kOverhead = 3.4f;
// How far past everything that counts the grid reaches.
constexpr float kBorder = 12.f;

struct Shape {
  glm::vec2 centre, halfX, halfZ;
  float bottom, top;
};

bool underTraffic(const engine::Object& o) {
  for (const engine::Object* p = &o; p != nullptr; p = p->parent().get())
    if (p->compareTag("traffic")) return true;
  return false;
}

bool isWithin(const engine::Object& o, const engine::Object& root) {
  for (const engine::Object* p = &o; p != nullptr; p = p->parent().get())
    if (p == &root) return true;
  return false;
}

std::optional<Shape> shapeOf(const engine::Object& o, const engine::Collider& c) {
  if (auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
    const glm::mat4 m = o.localToWorld();
    const glm::vec3 centre = m * glm::vec4(box->center, 1.f);
    const glm::vec3 hx = m * glm::vec4(box->size.x / 2, 0.f, 0.f, 0.f);
    const glm::vec3 hy = m * glm::vec4(0.f, box->size.y / 2, 0.f, 0.f);
    const glm::vec3 hz = m * glm::vec4(0.f, 0.f, box->size.z / 2, 0.f);
    const float halfHeight = std::abs(hx.y) + std::abs(hy.y) + std::abs(hz.y);
    return Shape{
        {centre.x, centre.z}, {hx.x, hx.z}, {hz.x, hz.z}, centre.y - halfHeight, centre.y + halfHeight};
  }
  // Any other shape: the box around it, as the physics world holds it.
  const btCollisionObject* body = c.collisionObject();
  if (body == nullptr || body->getCollisionShape() == nullptr) return std::nullopt;
  btVector3 lo, hi;
  body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
  return Shape{{(lo.x() + hi.x()) / 2, (lo.z() + hi.z()) / 2},
               {(hi.x() - lo.x()) / 2, 0.f},
               {0.f, (hi.z() - lo.z()) / 2},
               lo.y(),
               hi.y()};
}

}  // namespace

float headingOf(const engine::Object& o) {
  const glm::vec3 f = o.forward();
  return std::atan2(f.z, f.x);
}

void LevelMap::addObstacle(const engine::Object& object) {
  std::function<void(const engine::Object&)> walk = [&](const engine::Object& o) {
    for (const auto& component : o.components()) {
      auto* c = dynamic_cast<const engine::Collider*>(component.get());
      if (c == nullptr || c->isTrigger) continue;
      if (auto s = shapeOf(o, *c)) m_grid->addBox(s->centre, s->halfX, s->halfZ);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.childPtr(i));
  };
  walk(object);
  m_grid->finish();
}

Pose LevelMap::busPose(const engine::Object& bus) const {
  const glm::vec3 axle = bus.transformPoint({0.f, 0.f, m_axleZ});
  return {axle.x, axle.z, headingOf(bus)};
}

std::unique_ptr<LevelMap> LevelMap::read(engine::World& world, engine::Object& bus, std::string& problem) {
  auto map = std::unique_ptr<LevelMap>(new LevelMap());
  // The bus: its body box and its axles, in its own frame.
  auto* body = bus.getComponentPtr<engine::BoxCollider>();
  auto* controller = bus.getComponentPtr<vehicle::VehicleController>();
  if (body == nullptr || controller == nullptr) {
    problem = "the bus has no body collider or no VehicleController";
    return nullptr;
  }
  float front = 0.f, rear = 0.f;
  int nFront = 0, nRear = 0;
  const glm::mat4 toBus = bus.worldToLocal();
  for (const auto& w : controller->wheels) {
    if (!w.object) continue;
    const float z = glm::vec3(toBus * glm::vec4(w.object->position(), 1.f)).z;
    (w.steer ? front : rear) += z;
    ++(w.steer ? nFront : nRear);
  }
  if (nFront == 0 || nRear == 0) {
    problem = "the bus needs steering and fixed wheels";
    return nullptr;
  }
  map->m_axleZ = rear / float(nRear);
  map->m_bus.wheelbase = front / float(nFront) - map->m_axleZ;
  map->m_bus.halfWidth = body->size.x / 2;
  map->m_bus.rear = body->center.z - body->size.z / 2 - map->m_axleZ;
  map->m_bus.front = body->center.z + body->size.z / 2 - map->m_axleZ;

  // The route: checkpoints in order, then the open bay.
  engine::Object* level = nullptr;
  engine::Object* bays = world.find("TotalParkings").get();
  if (bays != nullptr) level = bays->parent().get();
  if (bays == nullptr || level == nullptr) {
    problem = "the level has no open \"TotalParkings\"";
    return nullptr;
  }
  if (engine::Object* checkpoints = gameplay::findDescendant(*level, "CheckPoints"))
    for (std::size_t i = 0; i < checkpoints->childCount(); ++i) {
      engine::Object& cp = *checkpoints->childPtr(i);
      Goal g;
      g.exact = false;
      g.radius = 2.5f;
      g.axle = map->m_bus.axleFor({cp.position().x, cp.position().z}, headingOf(cp));
      // A bus stop is stood at, square on its mark, until the passengers are aboard.
      const auto* gate = cp.getComponentPtr<CheckPointGate>();
      const bool stop = gate != nullptr && gate->waitSeconds > 0.f;
      if (stop) g.exact = true;
      map->m_route.push_back(g);
      map->m_stops.emplace_back(stop ? &cp : nullptr);
    }
  const engine::Object* bay = nullptr;
  for (std::size_t i = 0; i < bays->childCount(); ++i)
    if (bays->childPtr(i)->activeInHierarchy()) bay = bays->childPtr(i);
  if (bay == nullptr) {
    problem = "no parking point of \"TotalParkings\" is open";
    return nullptr;
  }
  // Parked, the body's centre is on the bay's centre, facing the bay's way.
  map->m_route.push_back(
      {map->m_bus.axleFor({bay->position().x, bay->position().z}, headingOf(*bay)), true, 0.f});
  map->m_stops.emplace_back(nullptr);

  // Everything solid the bus could hit, and the fail zones.
  std::vector<Shape> shapes;
  world.forEachObject([&](engine::Object& o) {
    if (!o.activeInHierarchy() || isWithin(o, bus) || underTraffic(o)) return;
    for (const auto& component : o.components()) {
      auto* c = dynamic_cast<engine::Collider*>(component.get());
      if (c == nullptr || !c->enabled() || c->attachedRigidbody() != nullptr) continue;
      if (c->isTrigger && !o.compareTag("GO")) continue;
      auto s = shapeOf(o, *c);
      if (!s || s->top < kFlat || s->bottom > kOverhead) continue;
      shapes.push_back(*s);
    }
  });
  // The grid spans the route and what stands around it, not the whole ground.
  glm::vec2 lo(1e9f), hi(-1e9f);
  auto cover = [&](glm::vec2 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  };
  const Pose start = map->busPose(bus);
  cover(start.position());
  for (const Goal& g : map->m_route) cover(g.axle.position());
  for (const Shape& s : shapes) {
    const glm::vec2 reach = glm::abs(s.halfX) + glm::abs(s.halfZ);
    if (glm::length(reach) > 300.f) continue;  // a ground-sized wall says nothing about the course
    cover(s.centre - reach);
    cover(s.centre + reach);
  }
  // Never more than a few hundred metres around the route itself.
  glm::vec2 routeLo = start.position(), routeHi = start.position();
  for (const Goal& g : map->m_route) {
    routeLo = glm::min(routeLo, g.axle.position());
    routeHi = glm::max(routeHi, g.axle.position());
  }
  lo = glm::max(lo, routeLo - 250.f) - kBorder;
  hi = glm::min(hi, routeHi + 250.f) + kBorder;
  map->m_grid = std::make_unique<OccupancyGrid>(lo, hi, kCell);
  for (const Shape& s : shapes) map->m_grid->addBox(s.centre, s.halfX, s.halfZ);
  // Where the level's roads go one way ("Lanes": a one-way stretch scaled
  // [width, 1, length] along its forward axis, a roundabout scaled [radius, 1, radius]).
  if (engine::Object* lanes = gameplay::findDescendant(*level, "Lanes"))
    for (std::size_t i = 0; i < lanes->childCount(); ++i) {
      const engine::Object& lane = *lanes->childPtr(i);
      const glm::vec2 at(lane.position().x, lane.position().z);
      const glm::vec3 size = lane.localScale();
      if (lane.name().rfind("Ring", 0) == 0) {
        map->m_grid->addRoundabout(at, size.x);
      } else if (lane.name().rfind("OneWay", 0) == 0) {
        const glm::vec3 f = lane.forward();
        map->m_grid->addOneWay(at, {f.x, f.z}, size.x / 2, size.z / 2);
      }
    }
  map->m_grid->finish();
  return map;
}

}  // namespace autopilot
