// Every shipped level, a row a level, against what a broken level would break:
// it loads cleanly; the bus starts clear of fail zones, pickups and obstacles;
// there are enough parking points, each with four markers the bus can cover
// at once; each bay leaves the bus the room its difficulty allows; the finish
// zone is reached only by parking.
//
// A check is a function of the loaded level returning its faults; kChecks
// lists them. The traffic's checks: every car's closed route stays on the
// asphalt, and no car starts inside the bus or a wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/Systems.h"
#include "gameplay/ParkingBay.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/StripMesh.h"
#include "platform/vehicle/VehicleController.h"
#include "state/Keys.h"
#include "state/Ranges.h"
#include "world/TraficAI.h"

namespace {

constexpr int kLevels = keys::kLevelCount;

std::string assets() { return std::string(BUSGAME_SOURCE_DIR) + "/assets"; }

// A box collider seen from above: centre and half-extent vectors in world XZ.
struct Footprint {
  glm::vec2 centre{0.f};
  glm::vec2 halfX{0.f}, halfZ{0.f};
  std::string what;

  static Footprint of(const engine::Object& o, const engine::BoxCollider& box) {
    glm::mat4 m = o.localToWorld();
    glm::vec3 c = m * glm::vec4(box.center, 1.f);
    glm::vec3 hx = m * glm::vec4(box.size.x / 2, 0.f, 0.f, 0.f);
    glm::vec3 hz = m * glm::vec4(0.f, 0.f, box.size.z / 2, 0.f);
    return {{c.x, c.z}, {hx.x, hx.z}, {hz.x, hz.z}, o.path()};
  }
  // A rectangle `size` (x across, z along) at `centre`, turned by `yawDegrees`.
  static Footprint box(glm::vec2 centre, glm::vec2 size, float yawDegrees, std::string what) {
    float a = glm::radians(yawDegrees);
    glm::vec2 right(std::cos(a), -std::sin(a)), fwd(std::sin(a), std::cos(a));
    return {centre, right * (size.x / 2), fwd * (size.y / 2), std::move(what)};
  }
  Footprint inflated(float m) const {
    Footprint f = *this;
    f.halfX += glm::normalize(halfX) * m;
    f.halfZ += glm::normalize(halfZ) * m;
    return f;
  }
  // Separating axes: overlap (touching counts) unless some axis separates them.
  bool overlaps(const Footprint& o) const {
    for (glm::vec2 axis : {halfX, halfZ, o.halfX, o.halfZ}) {
      float len = glm::length(axis);
      if (len < 1e-6f) continue;
      glm::vec2 n = axis / len;
      float r1 = std::abs(glm::dot(halfX, n)) + std::abs(glm::dot(halfZ, n));
      float r2 = std::abs(glm::dot(o.halfX, n)) + std::abs(glm::dot(o.halfZ, n));
      if (std::abs(glm::dot(o.centre - centre, n)) > r1 + r2 + 1e-4f) return false;
    }
    return true;
  }
};

// The gameplay scene of one level, built as the game builds it, headless.
struct LoadedLevel {
  int index;
  engine::log::Capture log{true};
  std::unique_ptr<engine::World> world;
  engine::Object* level = nullptr;
  engine::Object* bus = nullptr;

  explicit LoadedLevel(int i) : index(i) {
    engine::Prefs::openInMemory();
    engine::Prefs::setInt(keys::CurrentLevel, i);
    app::Config config = app::Config::load(assets() + "/config/default.json", assets());
    config.publish(engine::Settings::instance());
    engine::World::Settings ws;
    ws.assetRoot = assets();
    world = std::make_unique<engine::World>(ws);
    world->setBuildList(engine::BuildList::load(assets() + "/build_list.json"));
    app::installSystems(*world, config, true);
    world->loadSceneNow("GamePlay");
    world->step(1.f / 60.f);
    char name[32];
    std::snprintf(name, sizeof name, "Level%02d(Clone)", i + 1);
    level = world->find(name).get();
    bus = world->find("PlayerCar(Clone)").get();
  }
  ~LoadedLevel() {
    world.reset();
    engine::Prefs::close();
  }

  // Every box collider under `root` whose object carries `tag` ("" for any),
  // triggers or solid ones as asked.
  std::vector<Footprint> boxes(engine::Object& root, const std::string& tag, bool triggers) const {
    std::vector<Footprint> out;
    std::function<void(engine::Object&)> walk = [&](engine::Object& o) {
      if (tag.empty() || o.compareTag(tag))
        for (const auto& c : o.components())
          if (auto* b = dynamic_cast<engine::BoxCollider*>(c.get()); b && b->isTrigger == triggers)
            out.push_back(Footprint::of(o, *b));
      for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.childPtr(i));
    };
    walk(root);
    return out;
  }
  engine::BoxCollider& busBox(const char* child) const {
    engine::Object* o = child ? bus->findChild(child).get() : bus;
    return *o->getComponentPtr<engine::BoxCollider>();
  }
};

using Faults = std::vector<std::string>;
struct Check {
  const char* name;
  std::function<void(LoadedLevel&, Faults&)> run;
};

// The room a bay must leave on each side of the bus, across and along, by
// difficulty: wide at first, tighter towards the last levels.
glm::vec2 clearanceAllowed(int index) {
  if (index < 10) return {0.6f, 1.2f};
  if (index < 20) return {0.45f, 0.9f};
  return {0.4f, 0.7f};
}

// The least room the corner markers must give the bus to stand off centre.
constexpr glm::vec2 kMarkerSlack{0.25f, 0.5f};

void loadsCleanly(LoadedLevel& l, Faults& f) {
  if (l.level == nullptr) f.push_back("no level object was made");
  if (l.bus == nullptr) f.push_back("no bus was placed");
  for (const auto& line : l.log.lines())
    if (line.rfind("error: ", 0) == 0) f.push_back("log: " + line);
}

// The bus body where it stands at the start, whatever it did since.
Footprint busAtStart(LoadedLevel& l) {
  engine::Object& start = *l.level->findChild("PlayerPos");
  engine::BoxCollider& body = l.busBox(nullptr);
  glm::vec3 c = start.transformPoint(body.center);
  glm::vec3 fwd = start.forward();
  return Footprint::box({c.x, c.z}, {body.size.x, body.size.z}, glm::degrees(std::atan2(fwd.x, fwd.z)),
                        "the bus at the start");
}

void busStartsClear(LoadedLevel& l, Faults& f) {
  engine::Object& start = *l.level->findChild("PlayerPos");
  Footprint bus = busAtStart(l);
  glm::vec2 p(start.position().x, start.position().z);
  auto clear = [&](const std::vector<Footprint>& boxes, const char* kind) {
    for (const auto& b : boxes)
      if (b.overlaps(bus) || b.overlaps(Footprint::box(p, {0.f, 0.f}, 0.f, "PlayerPos")))
        f.push_back(std::string("the bus starts inside ") + kind + " " + b.what);
  };
  clear(l.boxes(*l.level, "GO", true), "fail zone");
  clear(l.boxes(*l.level, "life", true), "life pickup");
  clear(l.boxes(*l.level, "hurdle", false), "obstacle");
}

void parkingPointsAreComplete(LoadedLevel& l, Faults& f) {
  engine::Object& group = *l.level->findChild("TotalParkings");
  if (group.childCount() < 3)
    f.push_back("TotalParkings has " + std::to_string(group.childCount()) + " points");
  engine::BoxCollider& volume = l.busBox("parking");
  for (std::size_t i = 0; i < group.childCount(); ++i) {
    engine::Object& point = *group.childPtr(i);
    auto* bay = point.getComponentPtr<ParkingBay>();
    if (bay == nullptr) {
      f.push_back(point.name() + " has no ParkingBay");
      continue;
    }
    bay->layout();  // as when the point is chosen
    glm::vec3 fwd = point.forward();
    float yaw = glm::degrees(std::atan2(fwd.x, fwd.z));
    glm::vec2 centre(point.position().x, point.position().z);
    glm::vec2 across(std::cos(glm::radians(yaw)), -std::sin(glm::radians(yaw))), along(fwd.x, fwd.z);
    std::vector<Footprint> markers;
    for (const char* tag : {"P1", "P2", "P3", "P4"}) {
      auto found = l.boxes(point, tag, true);
      if (found.size() != 1)
        f.push_back(point.name() + ": " + std::to_string(found.size()) + " markers tagged " + tag);
      markers.insert(markers.end(), found.begin(), found.end());
    }
    if (markers.size() != 4) continue;
    auto covers = [&](glm::vec2 offset) {
      Footprint v = Footprint::box(centre + across * offset.x + along * offset.y,
                                   {volume.size.x, volume.size.z}, yaw, "the parking volume");
      return std::all_of(markers.begin(), markers.end(), [&](const Footprint& m) { return m.overlaps(v); });
    };
    if (!covers({0.f, 0.f}))
      f.push_back(point.name() + ": the parking volume cannot cover its four markers at once");
    for (glm::vec2 d : {glm::vec2(kMarkerSlack.x, 0), glm::vec2(-kMarkerSlack.x, 0),
                        glm::vec2(0, kMarkerSlack.y), glm::vec2(0, -kMarkerSlack.y)})
      if (!covers(d)) {
        std::ostringstream s;
        s << point.name() << ": standing " << d.x << " m across, " << d.y
          << " m along off centre loses a marker";
        f.push_back(s.str());
      }
  }
}

void baysLeaveRoom(LoadedLevel& l, Faults& f) {
  engine::Object& group = *l.level->findChild("TotalParkings");
  engine::BoxCollider& body = l.busBox(nullptr);
  glm::vec2 room = clearanceAllowed(l.index);
  // Whatever a bus can hit in the lot: parked buses, the hedge, obstacles.
  std::vector<Footprint> solid = l.boxes(*l.level, "", false);
  for (std::size_t i = 0; i < group.childCount(); ++i) {
    engine::Object& point = *group.childPtr(i);
    auto* bay = point.getComponentPtr<ParkingBay>();
    if (bay == nullptr) continue;
    glm::vec3 fwd = point.forward();
    float yaw = glm::degrees(std::atan2(fwd.x, fwd.z));
    glm::vec2 centre(point.position().x, point.position().z);
    glm::vec2 across = (bay->size - glm::vec2(body.size.x, body.size.z)) / 2.f;
    if (across.x + 1e-3f < room.x || across.y + 1e-3f < room.y) {
      std::ostringstream s;
      s << point.name() << ": the bay leaves " << across.x << " m across and " << across.y
        << " m along; level " << l.index + 1 << " allows no less than " << room.x << " and " << room.y;
      f.push_back(s.str());
    }
    Footprint parked = Footprint::box(centre, {body.size.x + 2 * room.x, body.size.z + 2 * room.y}, yaw, "");
    for (const auto& s : solid)
      if (s.overlaps(parked)) f.push_back(point.name() + ": " + s.what + " stands in the bay's room");
  }
}

void finishOnlyByParking(LoadedLevel& l, Faults& f) {
  engine::Object& group = *l.level->findChild("TotalParkings");
  std::vector<const engine::Object*> allowed;
  for (std::size_t i = 0; i < group.childCount(); ++i)
    if (engine::Object* done = group.childPtr(i)->childPtr(0)) {
      if (done->activeSelf())
        f.push_back(group.childPtr(i)->name() + ": its done marker is shown at the start");
      allowed.push_back(done);
    }
  std::function<void(engine::Object&)> walk = [&](engine::Object& o) {
    if (o.compareTag("finish")) {
      bool underDone = false;
      for (const engine::Object* p = o.parentPtr(); p != nullptr; p = p->parentPtr())
        if (std::find(allowed.begin(), allowed.end(), p) != allowed.end()) underDone = true;
      if (!underDone) f.push_back("finish zone " + o.path() + " is not inside a point's done marker");
      if (o.activeInHierarchy()) f.push_back("finish zone " + o.path() + " is live at the start");
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.childPtr(i));
  };
  walk(*l.level);
  // Once shown, the finish zone holds the parked bus, so parking finishes the level.
  engine::BoxCollider& body = l.busBox(nullptr);
  for (std::size_t i = 0; i < group.childCount(); ++i) {
    engine::Object& point = *group.childPtr(i);
    auto zones = l.boxes(point, "finish", true);
    glm::vec3 fwd = point.forward();
    Footprint parked = Footprint::box({point.position().x, point.position().z}, {body.size.x, body.size.z},
                                      glm::degrees(std::atan2(fwd.x, fwd.z)), "");
    if (zones.empty() || !zones[0].overlaps(parked))
      f.push_back(point.name() + ": the parked bus is not in its finish zone");
  }
}

void failZonesApart(LoadedLevel& l, Faults& f) {
  auto zones = l.boxes(*l.level, "GO", true);
  for (std::size_t i = 0; i < zones.size(); ++i)
    for (std::size_t j = i + 1; j < zones.size(); ++j)
      if (zones[i].inflated(-0.01f).overlaps(zones[j].inflated(-0.01f)))
        f.push_back(zones[i].what + " overlaps " + zones[j].what);
}

// A fresh install (no stored steering sensitivity) drives the bus as tuned in
// its template: the slider's clamp of the missing value lands on the tuning.
void busDrivesAsTuned(LoadedLevel& l, Faults& f) {
  auto* live = l.bus->getComponentPtr<vehicle::VehicleController>();
  auto* tuned = l.world->loadTemplate("templates/bus.json").getComponentPtr<vehicle::VehicleController>();
  if (live == nullptr || tuned == nullptr) {
    f.push_back("the bus has no VehicleController");
    return;
  }
  if (live->highSpeedSteerSpeed != tuned->highSpeedSteerSpeed)
    f.push_back("the steering narrows fully from " + std::to_string(live->highSpeedSteerSpeed) +
                " km/h, the tuned bus from " + std::to_string(tuned->highSpeedSteerSpeed));
}

// The road a traffic car may use: the strips of the level's asphalt and of
// its traffic streets, in world XZ.
struct RoadStrip {
  glm::vec2 a{0.f}, b{0.f};
  float halfWidth = 0.f;
  bool contains(glm::vec2 p, float margin) const {
    glm::vec2 d = b - a;
    float len = glm::length(d);
    if (len < 1e-6f) return false;
    glm::vec2 u = d / len;
    float along = glm::dot(p - a, u);
    float across = std::abs(u.x * (p.y - a.y) - u.y * (p.x - a.x));
    return along >= -1e-3f && along <= len + 1e-3f && across <= halfWidth - margin + 1e-3f;
  }
};

std::vector<RoadStrip> roadOf(engine::Object& level) {
  std::vector<RoadStrip> out;
  auto add = [&](engine::Object* o) {
    if (o == nullptr) return;
    auto* mesh = o->getComponentPtr<engine::StripMesh>();
    if (mesh == nullptr) return;
    for (const auto& s : mesh->strips) {
      glm::vec3 a = o->transformPoint({s.x0, 0.f, s.z0}), b = o->transformPoint({s.x1, 0.f, s.z1});
      out.push_back({{a.x, a.z}, {b.x, b.z}, (s.width < 0.f ? mesh->width : s.width) / 2});
    }
  };
  add(level.findChild("Road/Asphalt").get());
  add(level.findChild("Traffic/Street").get());
  return out;
}

std::vector<TraficAI*> carsOf(engine::Object& level) {
  std::vector<TraficAI*> out;
  std::function<void(engine::Object&)> walk = [&](engine::Object& o) {
    if (auto* ai = o.getComponentPtr<TraficAI>(); ai != nullptr && !ai->Human) out.push_back(ai);
    for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.childPtr(i));
  };
  walk(level);
  return out;
}

// A car keeps half its width plus a little inside the asphalt all round its loop.
constexpr float kCarMargin = 1.0f;

void trafficRoutesStayOnTheRoad(LoadedLevel& l, Faults& f) {
  const auto road = roadOf(*l.level);
  auto onRoad = [&](glm::vec2 p) {
    return std::any_of(road.begin(), road.end(),
                       [&](const RoadStrip& s) { return s.contains(p, kCarMargin); });
  };
  for (TraficAI* car : carsOf(*l.level)) {
    const std::string name = car->object().name();
    if (car->wayPoints.empty() || car->Points->childCount() != car->wayPoints.size()) {
      f.push_back(name + ": its route has " + std::to_string(car->Points->childCount()) +
                  " points and wayPoints " + std::to_string(car->wayPoints.size()));
      continue;
    }
    // From where it spawns to the first point, then round the closed loop.
    std::vector<glm::vec2> path{{car->object().position().x, car->object().position().z}};
    for (const auto& w : car->wayPoints) path.push_back({w->position().x, w->position().z});
    path.push_back(path[1]);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const float len = glm::distance(path[i], path[i + 1]);
      for (float t = 0.f; t <= len; t += 0.5f) {
        glm::vec2 p = path[i] + (path[i + 1] - path[i]) * (len > 0.f ? t / len : 0.f);
        if (!onRoad(p)) {
          std::ostringstream s;
          s << name << ": its route leaves the road at (" << p.x << ", " << p.y << ")";
          f.push_back(s.str());
          break;
        }
      }
    }
  }
}

void carsSpawnClear(LoadedLevel& l, Faults& f) {
  Footprint bus = busAtStart(l);
  const auto solids = l.boxes(*l.level, "", false);
  for (TraficAI* car : carsOf(*l.level)) {
    engine::Object& o = car->object();
    auto own = l.boxes(o, "", false);
    if (own.empty()) {
      f.push_back(o.name() + " has no body to meet the bus with");
      continue;
    }
    for (const auto& shell : own) {
      if (shell.overlaps(bus)) f.push_back(o.name() + " starts inside the bus");
      for (const auto& s : solids) {
        if (s.what.rfind(o.path(), 0) == 0) continue;  // its own
        if (shell.overlaps(s)) f.push_back(o.name() + " starts inside " + s.what);
      }
    }
  }
}

const std::vector<Check> kChecks = {
    {"the bus drives as tuned", busDrivesAsTuned},
    {"loads cleanly", loadsCleanly},
    {"the bus starts clear", busStartsClear},
    {"parking points are complete", parkingPointsAreComplete},
    {"bays leave room", baysLeaveRoom},
    {"finish only by parking", finishOnlyByParking},
    {"fail zones do not overlap", failZonesApart},
    {"traffic routes stay on the road", trafficRoutesStayOnTheRoad},
    {"cars spawn clear of the bus and of walls", carsSpawnClear},
};

class LevelInvariants : public ::testing::TestWithParam<int> {};

TEST_P(LevelInvariants, Hold) {
  LoadedLevel level(GetParam());
  ASSERT_NE(level.level, nullptr) << "the level was not made";
  ASSERT_NE(level.bus, nullptr) << "the bus was not placed";
  for (const Check& check : kChecks) {
    Faults faults;
    check.run(level, faults);
    for (const auto& fault : faults) ADD_FAILURE() << check.name << ": " << fault;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelInvariants, ::testing::Range(0, kLevels),
                         [](const ::testing::TestParamInfo<int>& info) {
                           char name[32];
                           std::snprintf(name, sizeof name, "level_%02d", info.param + 1);
                           return std::string(name);
                         });

}  // namespace

namespace {

// Every "SteeringMoveValue" slider the game ships (the settings screen, the
// gameplay pause panel) has one range, whose low end is the bus's tuning.
void steeringSliders(const nlohmann::json& j, std::vector<nlohmann::json>& out) {
  if (j.is_object()) {
    if (j.value("name", "") == "SteeringMoveValue" && j.contains("components"))
      for (const auto& c : j["components"])
        if (c.value("type", "") == "Slider") out.push_back(c);
    for (const auto& [k, v] : j.items()) steeringSliders(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) steeringSliders(v, out);
  }
}

TEST(SteeringSlider, OneRangeFromTheTunedBus) {
  engine::log::Capture quiet{true};
  engine::World::Settings ws;
  ws.assetRoot = assets();
  engine::World world(ws);
  float tuned = world.loadTemplate("templates/bus.json")
                    .getComponentPtr<vehicle::VehicleController>()
                    ->highSpeedSteerSpeed;
  std::vector<nlohmann::json> sliders;
  for (const char* scene : {"scenes/main_menu.json", "scenes/game_play.json"})
    steeringSliders(engine::SceneFile::parse(engine::SceneFile::read(assets() + "/" + scene), scene),
                    sliders);
  ASSERT_EQ(sliders.size(), 2u);
  for (const auto& s : sliders) {
    EXPECT_FLOAT_EQ(s.value("minValue", -1.f), tuned) << s.dump();
    EXPECT_FLOAT_EQ(s.value("maxValue", -1.f), sliders[0].value("maxValue", -2.f)) << s.dump();
  }
}

}  // namespace
