/*
 * Ties MeshRenderer to scene data: describe maps field names to members, and registerMeshRenderer
 * passes it to the type registry.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTypes.h"

namespace engine {

// The strings are the keys scene data uses, so renaming one breaks existing scenes, while the
// members can be renamed freely.
void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::m_mesh);
  t.field("material", &MeshRenderer::m_material);
  t.field("materials", &MeshRenderer::m_materials);
  t.field("castShadows", &MeshRenderer::m_castShadows);
  t.field("receiveShadows", &MeshRenderer::m_receiveShadows);
}

}  // namespace engine

void engine::registerMeshRenderer(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::MeshRenderer>(registry, "MeshRenderer", engine::MeshRenderer::describe);
}
