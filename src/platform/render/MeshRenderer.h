#pragma once
// Draws a mesh with the renderer's materials. Scene data:
//   {"type": "MeshRenderer", "mesh": "box", "material": "bus_yellow",
//    "materials": ["glass"], "castShadows": true, "receiveShadows": true}

#include <memory>

#include "platform/render/Renderer.h"

namespace engine {

template <class T>
class TypeBuilder;

class MeshRenderer : public Renderer {
 public:
  const std::shared_ptr<Mesh>& mesh() const { return m_mesh; }
  void setMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }
  Mesh* drawMesh() const override { return m_mesh.get(); }

  static void describe(TypeBuilder<MeshRenderer>& t);

 private:
  std::shared_ptr<Mesh> m_mesh;
};

}  // namespace engine
