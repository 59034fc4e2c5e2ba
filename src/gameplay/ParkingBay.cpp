/*
 * Fits the ready-made children of a parking point to the bay's width and length when the component
 * awakes. Children are looked up by path, then fills and glow are scaled and posts, corners and
 * markers are moved about the centre. The numbers are checked first, so bad ones leave the scene
 * as it was.
 */
#include "gameplay/ParkingBay.h"

#include "gameplay/GameplayTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"

void ParkingBay::layout() {
  engine::Object& point = object();
  // A missing child is logged and skipped, so the remaining ones are still placed.
  auto need = [&](const char* path) -> engine::Object* {
    engine::Object* o = point.findChild(path).get();
    if (o == nullptr) engine::log::error("ParkingBay on '" + point.name() + "': no child '" + path + "'");
    return o;
  };
  // Written as a negated test so that a NaN, which fails these comparisons, is rejected too.
  if (!(size.x > 0.5f && size.y > 0.5f && markers.x >= 0.f && markers.y >= 0.f)) {
    engine::log::error("ParkingBay on '" + point.name() +
                       "': a bay needs a size above 0.5 m and markers at 0 or more");
    return;
  }
  // Positions count from the centre: the default 4.5 by 15 bay gives 2.25 and 7.5, so post FL
  // stands at x -2.25, z 7.5.
  const float hw = size.x / 2, hl = size.y / 2;
  // Child 0 is what the parking sequence shows when the gauge fills; the
  // finish zone inside it covers the bay, so the bus is in it at once.
  if (auto* fill = need("Done/Fill")) fill->setLocalScale({size.x - 0.2f, 0.02f, size.y - 0.2f});
  if (auto* finish = need("Done/Finish"))
    if (auto* box = finish->getComponentPtr<engine::BoxCollider>())
      box->size = glm::vec3(size.x, 2.f, size.y);
  if (auto* glow = need("Done/Finish/FinishEffect/Glow"))
    glow->setLocalScale({size.x + 1.f, 1.f, size.y + 1.f});
  if (auto* fill = need("Highlight/Fill")) fill->setLocalScale({size.x - 0.25f, 0.02f, size.y - 0.25f});
  struct Corner {
    const char* name;
    float sx, sz;
  };
  for (Corner c : {Corner{"FL", -1, 1}, Corner{"FR", 1, 1}, Corner{"RL", -1, -1}, Corner{"RR", 1, -1}}) {
    std::string post = std::string("Done/Post") + c.name, corner = std::string("Highlight/Corner") + c.name;
    if (auto* o = need(post.c_str())) o->setLocalPosition({c.sx * hw, 1.f, c.sz * hl});
    if (auto* o = need(corner.c_str())) o->setLocalPosition({c.sx * hw, 0.4f, c.sz * hl});
  }
  struct Marker {
    const char* name;
    float sx, sz;
  };
  // Markers use their own offsets, not the bay's half size: by default P1 goes to x -0.5, z 5.
  for (Marker m : {Marker{"MarkerP1", -1, 1}, Marker{"MarkerP2", 1, 1}, Marker{"MarkerP3", -1, -1},
                   Marker{"MarkerP4", 1, -1}})
    if (auto* o = need(m.name)) o->setLocalPosition({m.sx * markers.x, 0.6f, m.sz * markers.y});
}

namespace {
void describe(engine::TypeBuilder<ParkingBay>& t) {
  t.field("size", &ParkingBay::size);
  t.field("markers", &ParkingBay::markers);
  t.method("layout", &ParkingBay::layout);
}
}  // namespace

void registerParkingBay(engine::TypeRegistry& registry) {
  engine::registerComponent<ParkingBay>(registry, "ParkingBay", describe);
}
