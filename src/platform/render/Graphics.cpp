#include "platform/render/Graphics.h"

#include "platform/engine/Log.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderProgram.h"

namespace engine {

namespace {
unsigned emptyVertexArray() {
  static unsigned vao = 0;
  static std::uint32_t generation = 0;
  if (!GpuContext::owns(generation)) {
    generation = GpuContext::generation();
    glGenVertexArrays(1, &vao);
  }
  return vao;
}

Shader& effectFallback() {
  static auto shader =
      Shader::fromSource("effect fallback", BuiltinShaders::kEffectFallback, "built-in effect fallback");
  return *shader;
}

Shader& copyShader() {
  static auto shader = Shader::fromSource("copy", BuiltinShaders::kCopy, "built-in copy");
  return *shader;
}
}  // namespace

void Graphics::drawFullScreenTriangle() {
  GpuContext::bindVertexArray(emptyVertexArray());
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Graphics::blit(RenderTarget& source, RenderTarget& destination, Material* material) {
  if (!GpuContext::live()) {
    log::warning("Graphics::blit called with no renderer drawing; ignored");
    return;
  }
  Texture* image = source.texture();  // may copy the camera's image first
  if (material == nullptr && image == nullptr) {
    // The screen has no image to sample: a framebuffer copy.
    const glm::ivec4 s = source.rect(), d = destination.rect();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination.framebuffer());
    glBlitFramebuffer(s.x, s.y, s.x + s.z, s.y + s.w, d.x, d.y, d.x + d.z, d.y + d.w, GL_COLOR_BUFFER_BIT,
                      s.z == d.z && s.w == d.w ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  if (image == nullptr) {
    log::warning("Graphics::blit: the source has no image to sample; ignored");
    return;
  }
  // A plain copy is a draw of the source too: a framebuffer blit that scales
  // or changes format goes through the driver's own shaders, which a
  // software rasteriser compiles afresh at every start.
  ShaderProgram* program =
      material && material->shader() ? material->shader()->program(ShaderVariant::Default) : nullptr;
  if (program == nullptr)
    program = (material ? effectFallback() : copyShader()).program(ShaderVariant::Default);
  if (program == nullptr) return;
  destination.bind();
  GpuContext::setDepth(false, false);
  GpuContext::setCull(CullMode::Off);
  GpuContext::setBlend(material ? material->blend() : BlendMode::Opaque);
  GpuContext::useProgram(program->id());
  program->applyMaterial(material, image, destination.texture());
  drawFullScreenTriangle();
}

}  // namespace engine
