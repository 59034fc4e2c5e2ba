#pragma once
// A camera's hexagon overlay: after the camera renders, its image is drawn
// again through the "Super_Hexagon" shader, fed every frame from the fields
// below and an accumulated time that wraps to 0 above 100 s. The component
// owns the effect material (made on first use, hidden and never saved) and
// destroys it when disabled. Without the shader, or when it fails to
// compile, the image passes through unchanged.

#include <glm/glm.hpp>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"

class Camera_SuperHexagon : public engine::Behaviour {
 public:
  static constexpr const char* kShaderName = "Super_Hexagon";
  static constexpr float kTimeWrap = 100.f;

  std::shared_ptr<engine::Shader> SCShader;
  float _AlphaHexa = 1.f;
  float TimeX = 1.f;
  std::shared_ptr<engine::Material> SCMaterial;
  float HexaSize = 2.5f;
  float _BorderSize = 1.f;
  glm::vec4 _BorderColor{0.75f, 0.75f, 1.f, 1.f};
  glm::vec4 _HexaColor{0.f, 0.5f, 1.f, 1.f};
  float _SpotSize = 2.5f;
  glm::vec2 center{0.5f, 0.5f};
  float Radius = 0.25f;

  // The effect material, made from SCShader when there is none.
  engine::Material& material();

  void start() override;
  void onDisable() override;
  bool onRenderImage(engine::RenderTarget& source, engine::RenderTarget& destination) override;
};
