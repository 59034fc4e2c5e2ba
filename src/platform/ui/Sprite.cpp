/*
 * Looks sprites up by name in the shared atlas.
 */
#include "platform/ui/Sprite.h"

#include "platform/ui/SpriteAtlas.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::findByName(const std::string& name) {
  return SpriteAtlas::instance().find(name);
}

}  // namespace engine
