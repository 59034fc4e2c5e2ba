/*
 * Moves a material's texture offset through a grid from a coroutine. onEnable() starts the
 * routine, and start() gives the renderer its own copy of the material, scaled to one cell. The
 * routine asks the renderer for its material at each step, so its writes land on the copy once
 * that is in place.
 */
#include "world/Texture_Animate.h"

#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/Renderer.h"
#include "world/WorldTypes.h"

namespace {
int mainTex() {
  static const int id = engine::Material::propertyToId("_MainTex");
  return id;
}

// Null without a renderer or a material; the routine then skips the write but keeps its timing.
engine::Material* sharedMaterialOf(const engine::Object& o) {
  auto* renderer = o.getComponentPtr<engine::Renderer>();
  return renderer ? renderer->sharedMaterial().get() : nullptr;
}
}  // namespace

// With the defaults, 25 cells at 0.1 s each make 2.5 s.
float Texture_Animate::RunTimeInSeconds() const {
  return (1.f / FramesPerSecond) * static_cast<float>(Columns * Rows);
}

void Texture_Animate::start() {
  auto* renderer = object().getComponentPtr<engine::Renderer>();
  if (renderer == nullptr || !renderer->sharedMaterial()) {
    engine::log::warning("Texture_Animate on '" + object().path() +
                         "': no renderer with a material to animate");
    return;
  }
  // Without the copy, the scale and the offsets would show on every object that shares the
  // material.
  materialCopy = std::make_shared<engine::Material>(*renderer->sharedMaterial());
  renderer->setSharedMaterial(materialCopy);
  renderer->sharedMaterial()->setTextureScale(
      mainTex(), glm::vec2(1.f / static_cast<float>(Columns), 1.f / static_cast<float>(Rows)));
}

void Texture_Animate::onEnable() { startRoutine(UpdateTiling()); }

engine::Routine Texture_Animate::UpdateTiling() {
  // RunOnce is read only at the end of a pass; after a single pass the last cell, bottom right,
  // stays on show.
  do {
    // Rows count down because offset 0 is the bottom row: of 5 rows the first shown is i = 4, y =
    // 0.8.
    for (int i = Rows - 1; i >= 0; --i) {
      const float y = static_cast<float>(i) / static_cast<float>(Rows);
      for (int j = 0; j < Columns; ++j) {
        const float x = static_cast<float>(j) / static_cast<float>(Columns);
        // Looked up at each step: the first one runs before the private copy exists.
        if (engine::Material* m = sharedMaterialOf(object())) m->setTextureOffset(mainTex(), glm::vec2(x, y));
        co_await engine::waitSeconds(1.f / FramesPerSecond);
      }
    }
  } while (!RunOnce);
}

namespace {
void describe(engine::TypeBuilder<Texture_Animate>& t) {
  t.field("Columns", &Texture_Animate::Columns)
      .field("Rows", &Texture_Animate::Rows)
      .field("FramesPerSecond", &Texture_Animate::FramesPerSecond)
      .field("RunOnce", &Texture_Animate::RunOnce)
      .field("materialCopy", &Texture_Animate::materialCopy);
}
}  // namespace
void registerTexture_Animate(engine::TypeRegistry& registry) {
  engine::registerComponent<Texture_Animate>(registry, "Texture_Animate", describe);
}
