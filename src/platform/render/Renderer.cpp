#include "platform/render/Renderer.h"

#include "platform/engine/Object.h"
#include "platform/render/ComponentList.h"
#include "platform/render/Material.h"

namespace engine {

Renderer::~Renderer() { ComponentList<Renderer>::remove(this); }

void Renderer::onEnable() { ComponentList<Renderer>::add(this); }

void Renderer::onDisable() { ComponentList<Renderer>::remove(this); }

void Renderer::settleMaterials() const {
  if (m_material || m_materials.empty()) return;
  m_material = m_materials.front();
  m_materials.erase(m_materials.begin());
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  settleMaterials();
  return m_material;
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> material) {
  settleMaterials();
  m_material = std::move(material);
}

std::shared_ptr<Material> Renderer::material() {
  settleMaterials();
  if (!m_material) return nullptr;
  if (m_material != m_ownCopy) {
    m_ownCopy = std::make_shared<Material>(*m_material);
    m_ownCopy->setName(m_material->name() + " (Instance)");
    m_material = m_ownCopy;
  }
  return m_ownCopy;
}

const std::vector<std::shared_ptr<Material>>& Renderer::extraMaterials() const {
  settleMaterials();
  return m_materials;
}

const glm::mat4& Renderer::worldMatrix(std::uint64_t frame) {
  if (frame != m_worldFrame || frame == 0) {
    m_world = object().localToWorld();
    m_worldFrame = frame;
  }
  return m_world;
}

}  // namespace engine
