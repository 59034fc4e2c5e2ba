/*
 * Each aim picks one target, works out the flat angle and distance from the bus to it, and updates
 * the arrow, the text and the pointer's visibility. findTarget makes the choice, gates first and
 * parking points after, and returns null when there is nothing to show. The game, route and
 * parking handles are looked up once found missing and then kept, so later frames skip the scene
 * search.
 */
#include "gameplay/GuideArrow.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "gameplay/CP.h"
#include "gameplay/GamePlay.h"
#include "gameplay/GameplayTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Text.h"

// Flattens both directions onto the ground and takes the signed angle with atan2, so neither needs
// unit length. Facing +Z with the target 5 m towards +X, the cross product is 5 and the dot
// product 0, which gives 90, a left turn.
float GuideArrow::angleTo(glm::vec3 forward, glm::vec3 from, glm::vec3 to) {
  const glm::vec2 f(forward.x, forward.z), d(to.x - from.x, to.z - from.z);
  if (glm::dot(d, d) < 1e-8f || glm::dot(f, f) < 1e-8f) return 0.f;
  // Seen from above with +Y up, a target at the bus's left has a positive
  // cross product (forward x direction).y = f.y * d.x - f.x * d.y.
  const float cross = f.y * d.x - f.x * d.y;
  return glm::degrees(std::atan2(cross, glm::dot(f, d)));
}

engine::Object* GuideArrow::findTarget() {
  if (!m_game) m_game = engine::Ref<GamePlay>(world().findComponent<GamePlay>());
  GamePlay* game = m_game.get();
  if (game == nullptr) return nullptr;
  // Won, lost, or no level to play (its error panel shows instead).
  for (const auto& panel : {game->GameComplete, game->GameOver, game->LevelErrorPanel})
    if (panel && panel->activeSelf()) return nullptr;
  if (!m_route) m_route = engine::Ref<CP>(world().findComponent<CP>());
  if (CP* route = m_route.get(); route != nullptr && !route->routeDone() && route->CheckPoints) {
    for (std::size_t i = 0; i < route->CheckPoints->childCount(); ++i)
      if (engine::Object* gate = route->CheckPoints->child(i).get(); gate->activeSelf()) return gate;
    // A route that is not done but shows no gate hides the arrow; it must not fall through to the
    // parking points early.
    return nullptr;
  }
  if (!m_parkings) m_parkings = world().find("TotalParkings");
  if (!m_parkings) return nullptr;
  for (std::size_t i = 0; i < m_parkings->childCount(); ++i) {
    engine::Object* point = m_parkings->child(i).get();
    if (!point->activeSelf()) continue;
    // Its done marker shows once the gauge is full: the bus is there.
    if (point->childCount() > 0 && point->child(0)->activeSelf()) return nullptr;
    return point;
  }
  return nullptr;
}

void GuideArrow::aim() {
  engine::Object* bus = nullptr;
  engine::Object* target = findTarget();
  // A non-null target means findTarget has already filled m_game, so it can be used here without a
  // check. Without a bus the target is dropped too, which hides the pointer below.
  if (target != nullptr) bus = m_game->Player.get();
  if (bus == nullptr) target = nullptr;
  m_target = engine::Ref<engine::Object>(target);
  if (pointer && pointer->activeSelf() != (target != nullptr)) pointer->setActive(target != nullptr);
  if (target == nullptr) return;
  const glm::vec3 from = bus->position(), to = target->position();
  m_angle = angleTo(bus->forward(), from, to);
  m_metres = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
  if (arrow) arrow->setLocalRotation(glm::angleAxis(glm::radians(m_angle), glm::vec3(0.f, 0.f, 1.f)));
  const int shown = static_cast<int>(std::lround(m_metres));
  // The text is rebuilt only when the rounded metres change. m_shownMetres starts at -1, which no
  // distance can equal, so the first one is always written.
  if (distance && shown != m_shownMetres) {
    m_shownMetres = shown;
    distance->setText(std::to_string(shown) + " m");
  }
}

namespace {
void describe(engine::TypeBuilder<GuideArrow>& t) {
  t.field("pointer", &GuideArrow::pointer)
      .field("arrow", &GuideArrow::arrow)
      .field("distance", &GuideArrow::distance);
}
}  // namespace
void registerGuideArrow(engine::TypeRegistry& registry) {
  engine::registerComponent<GuideArrow>(registry, "GuideArrow", describe);
}
