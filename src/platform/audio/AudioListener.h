#pragma once
// The ears of the scene, and the game's master volume (0..1, clamped when
// set). The volume is one value for the whole game; the component itself
// (on the camera in scene files) carries nothing else.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"

namespace engine {

class AudioListener : public Component {
 public:
  static float volume();
  static void setVolume(float volume);
};

}  // namespace engine
