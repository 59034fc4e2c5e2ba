#pragma once
// A sprite-sheet sign: the cell shown follows the scene clock (seconds since
// the scene loaded x _fps), left to right from the top row, so every sheet
// with the same settings shows the same cell and one that starts late joins
// where the clock stands. The renderer's own material is written only when
// the cell changes. Without a renderer the component turns itself off.
// Grid sizes and the rate must be above 0 (a load error otherwise).

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Renderer.h"
#include "world/WorldFields.h"

class SpriteSheet : public engine::Behaviour {
 public:
  world::PositiveInt _uvTieX{1};
  world::PositiveInt _uvTieY{1};
  world::PositiveInt _fps{10};
  glm::vec2 _size{0.f};
  engine::Ref<engine::Renderer> _myRenderer;
  int _lastIndex = -1;

  void start() override;
  void update() override;
};
