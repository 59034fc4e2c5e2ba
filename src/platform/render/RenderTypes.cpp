/*
 * Adds the rendering component types to the given registry, through one register function per
 * class.
 */
#include "platform/render/RenderTypes.h"

void engine::registerRenderTypes(engine::TypeRegistry& registry) {
  registerAnimator(registry);
  registerCamera(registry);
  registerLight(registry);
  registerLineRenderer(registry);
  registerMeshRenderer(registry);
  registerRenderSettings(registry);
  registerStripMesh(registry);
}
