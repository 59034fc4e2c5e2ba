#pragma once
// The picture-quality row of the settings screen: LOW, MEDIUM, HIGH. A
// press stores the choice (it is kept over the pick of a first start from
// then on) and applies it to the renderer at once; the button of the stored
// choice shows lit.

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

class QualitySetting : public engine::Behaviour {
 public:
  using SpritePtr = std::shared_ptr<engine::Sprite>;

  engine::Ref<engine::Image> Low, Medium, High;
  SpritePtr onSprite, offSprite;

  void start() override;
  // 0 low, 1 medium, 2 high; any other index changes nothing.
  void SetQuality(int level);

 private:
  void showChoice(int level);
};
