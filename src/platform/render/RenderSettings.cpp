/*
 * Keeps a shared list of enabled settings components, filled and emptied by the enable and disable
 * hooks, which current() searches for the first one of a given world. The renderer reads the
 * result as a plain Environment.
 */
#include "platform/render/RenderSettings.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/ComponentList.h"
#include "platform/render/RenderTypes.h"

namespace engine {

// A component destroyed while still listed would leave current() a dangling pointer.
RenderSettings::~RenderSettings() { ComponentList<RenderSettings>::remove(this); }

const Environment& RenderSettings::current(const World& world) {
  static const Environment defaults;
  for (RenderSettings* s : ComponentList<RenderSettings>::items())
    if (&s->world() == &world) return *s;
  // Static, so the reference stays valid after the call.
  return defaults;
}

void RenderSettings::awake() {
  Environment& e = *this;
  // The negated tests also catch NaN, which fails both comparisons. Equal distances such as 60 /
  // 60 are refused too, and both values are replaced together so that the pair stays in order.
  if (!(e.fogStart >= 0.f) || !(e.fogEnd > e.fogStart)) {
    log::error("RenderSettings on '" + object().path() +
               "': fog needs 0 <= fogStart < fogEnd; using 60 / 250");
    e.fogStart = 60.f;
    e.fogEnd = 250.f;
  }
}

void RenderSettings::onEnable() { ComponentList<RenderSettings>::add(this); }

void RenderSettings::onDisable() { ComponentList<RenderSettings>::remove(this); }

void RenderSettings::describe(TypeBuilder<RenderSettings>& t) {
  t.field("ambientColor", &RenderSettings::ambientColor);
  t.field("fog", &RenderSettings::fog);
  t.field("fogColor", &RenderSettings::fogColor);
  t.field("fogStart", &RenderSettings::fogStart);
  t.field("fogEnd", &RenderSettings::fogEnd);
  t.field("skyTopColor", &RenderSettings::skyTopColor);
  t.field("skyHorizonColor", &RenderSettings::skyHorizonColor);
  t.field("skyGroundColor", &RenderSettings::skyGroundColor);
}

}  // namespace engine

void engine::registerRenderSettings(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::RenderSettings>(registry, "RenderSettings",
                                                    engine::RenderSettings::describe);
}
