/*
 * Works out the cell from the scene clock on each update instead of counting frames. start() must
 * run first: it sets the cell size that the offsets use and finds the renderer that update()
 * writes through. `_lastIndex` spares the material a second write while the cell stays the same.
 */
#include "world/SpriteSheet.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/Material.h"
#include "world/WorldTypes.h"

namespace {
int mainTex() {
  static const int id = engine::Material::propertyToId("_MainTex");
  return id;
}
}  // namespace

void SpriteSheet::start() {
  _size = glm::vec2(1.f / static_cast<float>(_uvTieX), 1.f / static_cast<float>(_uvTieY));
  _myRenderer = object().getComponent<engine::Renderer>();
  if (!_myRenderer) setEnabled(false);
}

void SpriteSheet::update() {
  const long long cells = static_cast<long long>(_uvTieX) * _uvTieY;
  const auto ticks = static_cast<long long>(world().time().timeSinceLevelLoad * static_cast<double>(_fps));
  // On a 4 x 2 sheet at 10 cells a second, 1.45 s gives tick 14 and cell 14 % 8 = 6.
  const int index = static_cast<int>(ticks % cells);
  if (index == _lastIndex) return;
  const int u = index % _uvTieX;
  const int v = index / _uvTieX;
  // Texture offsets run upward while rows count from the top, hence the subtraction: cell 6 of 4 x
  // 2 is column 2, row 1, with offset (0.5, 0).
  const glm::vec2 offset(static_cast<float>(u) * _size.x, 1.f - _size.y - static_cast<float>(v) * _size.y);
  auto material = _myRenderer->material();
  if (material) {
    material->setTextureOffset(mainTex(), offset);
    material->setTextureScale(mainTex(), _size);
  }
  _lastIndex = index;
}

namespace {
void describe(engine::TypeBuilder<SpriteSheet>& t) {
  t.field("_uvTieX", &SpriteSheet::_uvTieX)
      .field("_uvTieY", &SpriteSheet::_uvTieY)
      .field("_fps", &SpriteSheet::_fps)
      .field("_size", &SpriteSheet::_size)
      .field("_myRenderer", &SpriteSheet::_myRenderer)
      .field("_lastIndex", &SpriteSheet::_lastIndex);
}
}  // namespace
void registerSpriteSheet(engine::TypeRegistry& registry) {
  engine::registerComponent<SpriteSheet>(registry, "SpriteSheet", describe);
}
