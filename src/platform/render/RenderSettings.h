#pragma once
// A scene's look: ambient light, fog and the sky gradient. The first enabled
// RenderSettings component of a world applies; without one the renderer uses
// the defaults below. Scene data:
//   {"type": "RenderSettings", "ambientColor": "#6b7380", "fog": true,
//    "fogColor": "#c4d3e0", "fogStart": 60, "fogEnd": 250,
//    "skyTopColor": "#4a78b5", "skyHorizonColor": "#c4d3e0", "skyGroundColor": "#5d6350"}

#include <glm/glm.hpp>

#include "platform/engine/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

struct Environment {
  glm::vec4 ambientColor{0.42f, 0.45f, 0.5f, 1.f};
  bool fog = true;
  glm::vec4 fogColor{0.77f, 0.83f, 0.88f, 1.f};
  float fogStart = 60.f;
  float fogEnd = 250.f;
  glm::vec4 skyTopColor{0.29f, 0.47f, 0.71f, 1.f};
  glm::vec4 skyHorizonColor{0.77f, 0.83f, 0.88f, 1.f};
  glm::vec4 skyGroundColor{0.36f, 0.39f, 0.31f, 1.f};
};

// The fields are the Environment's own, changeable at run time.
class RenderSettings : public Behaviour, public Environment {
 public:
  ~RenderSettings() override;
  // The settings of the first enabled component in `world`, else the defaults.
  static const Environment& current(const class World& world);

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<RenderSettings>& t);
};

}  // namespace engine
