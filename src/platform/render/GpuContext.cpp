/*
 * Mirrors part of the GL pipeline state in static members, so that a setter whose value is already
 * in force makes no GL call. This holds only while changes to that state go through here; after
 * foreign GL calls, reset has to bring both sides back together. begin opens a new generation and
 * resets, and end makes owns false for every generation.
 */
#include "platform/render/GpuContext.h"

#include "platform/render/Gl.h"

namespace engine {

void GpuContext::begin() {
  // The first generation is 1, so an object whose stored generation is still 0 does not count as
  // owned.
  ++s_generation;
  s_live = true;
  reset();
}

void GpuContext::end() { s_live = false; }

void GpuContext::reset() {
  s_program = 0;
  glUseProgram(0);
  s_vao = 0;
  glBindVertexArray(0);
  s_blend = BlendMode::Opaque;
  glDisable(GL_BLEND);
  s_cull = CullMode::Off;
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  s_depthTest = false;
  glDisable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  s_depthWrite = true;
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Counts down so that unit 0 is the last one made active, which is what s_activeUnit records
  // below.
  for (int i = kUnits - 1; i >= 0; --i) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, 0);
    s_textures[i] = 0;
  }
  s_activeUnit = 0;
}

void GpuContext::useProgram(unsigned program) {
  if (program == s_program) return;
  s_program = program;
  glUseProgram(program);
}

void GpuContext::bindVertexArray(unsigned vao) {
  if (vao == s_vao) return;
  s_vao = vao;
  glBindVertexArray(vao);
}

void GpuContext::setBlend(BlendMode mode) {
  if (mode == s_blend) return;
  if (mode == BlendMode::Opaque) {
    glDisable(GL_BLEND);
  } else {
    // Going between Alpha and Additive leaves blending enabled and changes only the factors.
    if (s_blend == BlendMode::Opaque) glEnable(GL_BLEND);
    if (mode == BlendMode::Alpha)
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }
  s_blend = mode;
}

void GpuContext::setCull(CullMode mode) {
  if (mode == s_cull) return;
  if (mode == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    if (s_cull == CullMode::Off) glEnable(GL_CULL_FACE);
    glCullFace(mode == CullMode::Back ? GL_BACK : GL_FRONT);
  }
  s_cull = mode;
}

void GpuContext::setDepth(bool test, bool write) {
  if (test != s_depthTest) {
    if (test)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    s_depthTest = test;
  }
  if (write != s_depthWrite) {
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    s_depthWrite = write;
  }
}

void GpuContext::bindTexture(int unit, unsigned texture) {
  if (unit < 0 || unit >= kUnits) return;
  if (s_textures[unit] == texture) return;
  // The active unit moves only when a bind is needed. After the early return above, GL may still
  // have another unit active.
  if (s_activeUnit != unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    s_activeUnit = unit;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  s_textures[unit] = texture;
}

void GpuContext::forgetProgram(unsigned program) {
  if (s_program == program) s_program = 0;
}

void GpuContext::forgetTexture(unsigned texture) {
  // One texture can sit on several units, so the search does not stop at the first match. GL also
  // resets the current context's bindings of a deleted texture to 0.
  for (auto& t : s_textures)
    if (t == texture) t = 0;
}

void GpuContext::forgetVertexArray(unsigned vao) {
  if (s_vao == vao) s_vao = 0;
}

}  // namespace engine
