/*
 * Tracks which renderers are enabled, which material each one uses and where it stands. Enabling
 * adds it to the shared component list; disabling or destroying it leaves the batcher and then the
 * list. Material access goes through settleMaterials() first, so the main material is settled
 * before it is read or replaced.
 */
#include "platform/render/Renderer.h"

#include "platform/engine/Object.h"
#include "platform/render/ComponentList.h"
#include "platform/render/Material.h"
#include "platform/render/StaticBatcher.h"

namespace engine {

Renderer::~Renderer() {
  if (m_batcher != nullptr) m_batcher->release(*this);
  ComponentList<Renderer>::remove(this);
}

void Renderer::onEnable() { ComponentList<Renderer>::add(this); }

void Renderer::onDisable() {
  if (m_batcher != nullptr) m_batcher->release(*this);
  ComponentList<Renderer>::remove(this);
}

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
  // After setSharedMaterial() the two differ again, so the next call copies the new material
  // instead of returning the old copy.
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
  // Frame 0 always recomputes, which also covers the initial m_worldFrame of 0.
  if (frame != m_worldFrame || frame == 0) {
    const glm::mat4 now = object().localToWorld();
    m_stillFrames = now == m_world ? m_stillFrames + 1 : 0;
    m_world = now;
    m_worldFrame = frame;
  }
  return m_world;
}

}  // namespace engine
