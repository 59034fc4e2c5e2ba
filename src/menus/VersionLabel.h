#pragma once
// Writes the game's version into the Text of its own object when the scene
// loads ("VERSION 1.0.0" with the prefix "VERSION "), so the settings screen
// shows the build the player runs; the number itself is set only in the build.

#include <string>

#include "platform/engine/Component.h"

class VersionLabel : public engine::Behaviour {
 public:
  std::string prefix = "VERSION ";

  void awake() override;
};
