#pragma once
// What makes an object visible: the base of the renderer components (game
// code asks an object for "its renderer" and repaints it).
//
// Materials: the shared material is the one named in the scene data, shared
// with every other renderer that names it. material() gives this renderer
// its own copy, made on the first call and returned by every later one;
// from then on the copy is also what sharedMaterial() returns, and changing
// it changes only this renderer. Further materials ("materials" in scene
// data) are drawn over the first, in order.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Material;
class Mesh;
class StaticBatcher;

class Renderer : public Behaviour {
 public:
  ~Renderer() override;

  std::shared_ptr<Material> sharedMaterial() const;
  void setSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy of its material (see above); null when it has
  // no material.
  std::shared_ptr<Material> material();
  // Draw with this material from now on (repainting a bus, a crashed
  // obstacle). It is used as given, shared with whoever else holds it;
  // material() afterwards makes a private copy of it.
  void setMaterial(std::shared_ptr<Material> material) { setSharedMaterial(std::move(material)); }
  const std::vector<std::shared_ptr<Material>>& extraMaterials() const;

  bool castShadows() const { return m_castShadows; }
  void setCastShadows(bool on) { m_castShadows = on; }
  bool receiveShadows() const { return m_receiveShadows; }
  void setReceiveShadows(bool on) { m_receiveShadows = on; }

  // What to draw; null draws nothing.
  virtual Mesh* drawMesh() const = 0;

  // The object's world matrix, computed once per rendered frame.
  const glm::mat4& worldMatrix(std::uint64_t frame);
  // Drawn as part of a merged mesh (see StaticBatcher.h) rather than on its own.
  bool merged() const { return m_batcher != nullptr; }
  // Drawn this frame in a group of small moving props (StaticBatcher.h).
  bool grouped(std::uint64_t frame) const { return m_groupFrame == frame; }
  bool castsInGroup(std::uint64_t frame) const { return m_casterGroupFrame == frame; }

  void onEnable() override;
  void onDisable() override;

 protected:
  Renderer() = default;
  // Scene data may give only "materials"; its first entry is then the main one.
  void settleMaterials() const;

  mutable std::shared_ptr<Material> m_material;
  mutable std::vector<std::shared_ptr<Material>> m_materials;
  bool m_castShadows = true;
  bool m_receiveShadows = true;

 private:
  friend class StaticBatcher;

  std::shared_ptr<Material> m_ownCopy;
  glm::mat4 m_world{1.f};
  std::uint64_t m_worldFrame = 0;
  std::uint32_t m_stillFrames = 0;  // frames its world matrix has not changed
  StaticBatcher* m_batcher = nullptr;
  int m_batchSlot = -1;
  // 0: never left a merged mesh; 1: left a still one (it moves); 2: left
  // its root's merged model (it moves on its own): drawn alone from then on.
  std::uint8_t m_moved = 0;
  std::uint32_t m_rideFrames = 0;  // frames its matrix against its root has not changed
  glm::mat4 m_onRoot{1.f};
  std::uint64_t m_groupFrame = 0;
  std::uint64_t m_casterGroupFrame = 0;
};

}  // namespace engine
