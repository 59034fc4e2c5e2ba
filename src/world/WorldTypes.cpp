/*
 * Fills the given registry by calling each world class's own register function once; a new class
 * needs its line here.
 */
#include "world/WorldTypes.h"

void registerWorldTypes(engine::TypeRegistry& registry) {
  registerAiscene(registry);
  registerDrawLine(registry);
  registerHuman(registry);
  registerLookattarget(registry);
  registerPendulumrotate(registry);
  registerRotate(registry);
  registerSpriteSheet(registry);
  registerTexture_Animate(registry);
  registerTrafficCue(registry);
  registerTraficAI(registry);
}
