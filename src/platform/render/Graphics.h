#pragma once
// Full-screen passes for image effects (Component::onRenderImage).
//
//   bool onRenderImage(RenderTarget& src, RenderTarget& dst) override {
//     Graphics::blit(src, dst, material());  // one pass through the material's shader
//     return true;
//   }
//
// The material's shader draws one triangle that covers the destination (see
// assets/shaders/Super_Hexagon.glsl); it gets the source as "_MainTex" with
// scale 1 and offset 0. Call only while the renderer is drawing (inside
// onRenderImage); elsewhere it is a warning and does nothing.

#include <memory>

namespace engine {

class Material;
class RenderTarget;

class Graphics {
 public:
  // Draw the source into the destination through the material; null is a
  // plain copy (scaled when the sizes differ).
  static void blit(RenderTarget& source, RenderTarget& destination, Material* material = nullptr);
  static void blit(RenderTarget& source, RenderTarget& destination,
                   const std::shared_ptr<Material>& material) {
    blit(source, destination, material.get());
  }
  // Draw one triangle covering the viewport with the current program.
  static void drawFullScreenTriangle();
};

}  // namespace engine
