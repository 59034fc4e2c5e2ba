#pragma once
// A coloured line segment in world space, drawn for one frame over the main
// camera's view (collider outlines, ray casts).

#include <glm/glm.hpp>

namespace engine {

struct ColoredLine {
  glm::vec3 from{0.f};
  glm::vec3 to{0.f};
  glm::vec4 color{0.f, 1.f, 0.f, 1.f};
};

}  // namespace engine
