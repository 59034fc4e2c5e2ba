/*
 * Handles two kinds of gate, chosen by waitSeconds. At 0 the bus passes on entering; above 0 the
 * physics callback only stamps the time at which the bus stood correctly, and the frame update
 * turns fresh stamps into waiting time. Both ways end in CP's Passed(), which hides the gate.
 */
#include "gameplay/CheckPointGate.h"

#include <algorithm>
#include <cmath>

#include "gameplay/CP.h"
#include "gameplay/GameplayTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleController.h"

namespace {
bool isBus(const engine::Collider& other) { return other.object().root().compareTag("Player"); }
}  // namespace

void CheckPointGate::onTriggerEnter(engine::Collider& other) {
  if (waitSeconds > 0.f || !isBus(other)) return;
  if (CP* route = CP::Instantce.get()) route->Passed(object());
}

void CheckPointGate::onTriggerStay(engine::Collider& other) {
  if (waitSeconds <= 0.f || !isBus(other)) return;
  engine::Object& root = other.object().root();
  auto* bus = root.getComponentPtr<vehicle::VehicleController>();
  if (bus == nullptr || std::abs(bus->speedKmh()) >= kStandingKmh) return;
  // Flush to the kerb at the mark, square to it: not merely touching the zone.
  const glm::vec3 local = object().inverseTransformPoint(root.position());
  const glm::vec3 f = root.forward(), k = object().forward();
  // Angle between the two headings on the ground plane. The clamp matters because rounding can
  // push the dot product just past 1, where acos gives NaN.
  const float off = glm::degrees(std::acos(std::clamp(
      glm::dot(glm::normalize(glm::vec2(f.x, f.z)), glm::normalize(glm::vec2(k.x, k.z))), -1.f, 1.f)));
  if (std::abs(local.x) <= standWithin.x && std::abs(local.z) <= standWithin.y && off <= standWithin.z)
    m_lastStanding = world().time().time;
}

void CheckPointGate::update() {
  if (waitSeconds <= 0.f) return;
  // A stamp stays fresh for 0.1 s, about five physics steps, so frames without a step do not
  // restart the wait. The negative start value means never stood.
  const bool standing = m_lastStanding >= 0.0 && world().time().time - m_lastStanding < 0.1;
  if (!standing) {
    m_waited = 0.f;
    return;
  }
  // Exactly 0 marks the first frame of a wait, so the walkers are switched on once per attempt.
  if (m_waited == 0.f) {
    engine::log::info("passengers boarding");
    for (const auto& walker : boarders)
      if (engine::Object* w = walker.get()) w->setActive(true);
  }
  m_waited += world().time().deltaTime;
  if (m_waited < waitSeconds) return;
  for (const auto& walker : boarders)
    if (engine::Object* w = walker.get()) w->setActive(false);  // aboard
  engine::log::info("passengers aboard");
  if (CP* route = CP::Instantce.get()) route->Passed(object());
}

namespace {
void describe(engine::TypeBuilder<CheckPointGate>& t) {
  t.field("waitSeconds", &CheckPointGate::waitSeconds)
      .field("boarders", &CheckPointGate::boarders)
      .field("standWithin", &CheckPointGate::standWithin);
}
}  // namespace
void registerCheckPointGate(engine::TypeRegistry& registry) {
  engine::registerComponent<CheckPointGate>(registry, "CheckPointGate", describe);
}
