/*
 * Uploads a finished sprite batch and draws it over the frame with one shader, one draw call per
 * command. The constructor builds the program, the buffers and the vertex layout, and needs a
 * current GL context. The atlas texture is made on first request, and its name is what batch
 * commands can then refer to. Drawing sets the blend, depth and scissor state it needs and
 * afterwards switches blending and scissoring off and depth writes on. After a release, drawing
 * does nothing because the program is gone.
 */
#include "platform/ui/UiRenderer.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/render/Gl.h"
#include "platform/render/MipChain.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/SpriteBatch.h"
#include "platform/ui/TextCache.h"

namespace engine {

namespace {

// Bodies shared by desktop GL and GL ES; the version line goes in front.
// Only the fragment stage names a precision (the vertex stage's is highp
// already): screen positions on a phone's canvas pass 2048 pixels, and UVs
// into the 2048-texel atlas need more than mediump's 11 bits as well.
const char* kVertexBody = R"(
uniform vec2 uScreen;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
out vec2 vUv;
out vec4 vColour;
void main() {
  vUv = aUv;
  vColour = aColour;
  vec2 ndc = aPosition / uScreen * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Both factors are premultiplied for text, so the product is too: a glyph texel of 0.5 times
// half-transparent red (0.5, 0, 0, 0.5) gives (0.25, 0, 0, 0.25).
const char* kFragmentBody = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
  fragColour = texture(uTexture, vUv) * vColour;
}
)";

// Returns 0 after logging the compiler's message, so the caller needs only to test the name.
unsigned compile(GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    log::error(std::string("UI shader does not compile: ") + info);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

UiRenderer::UiRenderer(const std::filesystem::path& regularFont, const std::filesystem::path& boldFont)
    : m_text(std::make_unique<TextCache>(regularFont, boldFont)) {
  const std::string header = gl::shaderVersionLine();
  GLuint vs = compile(GL_VERTEX_SHADER, header + kVertexBody);
  GLuint fs = compile(GL_FRAGMENT_SHADER, header + kFragmentBody);
  // On any shader failure m_program keeps its initial value and draw() returns early; the buffers
  // below are created regardless.
  if (vs != 0 && fs != 0) {
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) {
      m_program = p;
      m_screenLocation = glGetUniformLocation(p, "uScreen");
      // glUniform1i acts on the program in use. The sampler stays at unit 0 from here on, matching
      // the unit draw() activates.
      glUseProgram(p);
      glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
      glUseProgram(0);
    } else {
      char info[1024] = {};
      glGetProgramInfoLog(p, sizeof info, nullptr, info);
      log::error(std::string("UI shader does not link: ") + info);
      glDeleteProgram(p);
    }
  }
  // A linked program keeps its attached shaders alive until it is deleted itself, so these names
  // can go whether or not linking worked.
  if (vs != 0) glDeleteShader(vs);
  if (fs != 0) glDeleteShader(fs);

  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glGenBuffers(1, &m_ibo);
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  // The vertex array records this index buffer binding, so draw() need not bind it again. Each
  // attribute call below likewise records the vertex buffer bound at that moment.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps each byte to 0..1, so 128 reaches the shader as about 0.5. The bytes are read in
  // memory order, which puts red first on a little-endian machine.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                        reinterpret_cast<const void*>(offsetof(UiVertex, colour)));
  glBindVertexArray(0);
}

UiRenderer::~UiRenderer() { release(); }

void UiRenderer::release() {
  if (m_text) m_text->release();
  if (m_atlas != 0) glDeleteTextures(1, &m_atlas);
  if (m_vbo != 0) glDeleteBuffers(1, &m_vbo);
  if (m_ibo != 0) glDeleteBuffers(1, &m_ibo);
  if (m_vao != 0) glDeleteVertexArrays(1, &m_vao);
  if (m_program != 0) glDeleteProgram(m_program);
  // Zeroed names make a second release, such as the destructor's, skip the deletes, and let
  // atlasTexture() see that it must upload again.
  m_atlas = m_vbo = m_ibo = m_vao = m_program = 0;
}

unsigned UiRenderer::atlasTexture() {
  if (m_atlas != 0) return m_atlas;
  const SpriteAtlas& atlas = SpriteAtlas::instance();
  glGenTextures(1, &m_atlas);
  // The texture must be bound before the upload and the parameters, which act on the current
  // binding.
  glBindTexture(GL_TEXTURE_2D, m_atlas);
  const std::vector<std::uint8_t>& pixels = atlas.pixels();  // read back first after a release
  uploadRgba8WithMipmaps(atlas.width(), atlas.height(), pixels.data(), atlas.mipLevels());
  atlas.releasePixels();  // the GPU has them now
  // One level per lookup: the UI is drawn near its painted size, where a
  // blend of two levels looks the same and costs a software rasteriser
  // about a millisecond a frame more on two cores.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return m_atlas;
}

void UiRenderer::draw(const SpriteBatch& batch, glm::ivec2 screen) {
  if (m_program == 0 || batch.indices().empty() || screen.x <= 0 || screen.y <= 0) return;
  glViewport(0, 0, screen.x, screen.y);
  glDisable(GL_DEPTH_TEST);
  // A rectangle's winding flips with the y axis in the vertex shader, so culling could drop it.
  glDisable(GL_CULL_FACE);
  // Order alone decides what covers what, so the UI neither tests depth nor writes it.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // The source factor is one because alpha is already multiplied in. Half-transparent red (0.5, 0,
  // 0, 0.5) over white gives (1, 0.5, 0.5).
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);
  glUseProgram(m_program);
  // Positions are divided by this size: on a 1280-pixel-wide screen, x = 640 lands at 0 in clip
  // space.
  glUniform2f(m_screenLocation, float(screen.x), float(screen.y));
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(m_vao);
  // The vertex array does not restore the GL_ARRAY_BUFFER binding, and the upload below writes to
  // whatever is bound there.
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  // A fresh store each frame, so the driver never waits on last frame's draw.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.vertices().size() * sizeof(UiVertex)),
               batch.vertices().data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batch.indices().size() * sizeof(std::uint32_t)),
               batch.indices().data(), GL_STREAM_DRAW);
  // Tracks whether the scissor test is on, so consecutive clipped commands only move the
  // rectangle.
  bool scissor = false;
  for (const UiDrawCommand& cmd : batch.commands()) {
    if (cmd.indexCount == 0) continue;
    if (cmd.clip) {
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      // On a 720-pixel-high screen, a clip at y 100 with height 50 ends at 150, so its GL origin
      // is 720 - 150 = 570.
      const UiRect& c = *cmd.clip;
      // GL counts rows from the bottom.
      glScissor(GLint(c.x), GLint(float(screen.y) - c.bottom()), GLsizei(c.width + 0.5f),
                GLsizei(c.height + 0.5f));
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    glBindTexture(GL_TEXTURE_2D, cmd.texture);
    // With an index buffer bound, the last argument is a byte offset: firstIndex 6 becomes 24.
    glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(std::uintptr_t(cmd.firstIndex) * sizeof(std::uint32_t)));
  }
  // A scissor left on would also cut later drawing, including glClear.
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  // glClear obeys the depth mask too, so leaving it off would stop the next depth clear. The depth
  // test and culling stay disabled, so later 3D drawing has to enable what it needs.
  glDepthMask(GL_TRUE);
}

}  // namespace engine
