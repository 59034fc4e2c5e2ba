#pragma once
// A line of `width` through `positions`, drawn as a flat ribbon with the
// renderer's material (a painted crossing line, a guide rope). Positions are
// in the object's space; the ribbon widens across each segment in the
// object's XZ plane (across X for a vertical segment) and faces up. Scene
// data:
//
//   {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 4]], "width": 0.2,
//    "loop": false, "material": "paint_white"}
//
// The mesh is rebuilt on the next draw after the points change, not per frame.

#include <memory>
#include <vector>

#include "platform/engine/CheckedFields.h"
#include "platform/render/Renderer.h"

namespace engine {

template <class T>
class TypeBuilder;

class LineRenderer : public Renderer {
 public:
  const std::vector<glm::vec3>& positions() const { return m_positions; }
  void setPositions(std::vector<glm::vec3> positions);
  std::size_t positionCount() const { return m_positions.size(); }
  void setPosition(std::size_t index, const glm::vec3& p);
  float width() const { return m_width; }
  void setWidth(float width);
  bool loop() const { return m_loop; }
  void setLoop(bool loop);

  // Null with fewer than two points.
  Mesh* drawMesh() const override;

  static void describe(TypeBuilder<LineRenderer>& t);

 private:
  void rebuild() const;
  std::vector<glm::vec3> m_positions;
  NonNegativeFloat m_width{0.1f};
  bool m_loop = false;
  mutable std::shared_ptr<Mesh> m_mesh;
  mutable bool m_dirty = true;
};

}  // namespace engine
