#pragma once
// The UI's GL side: one shader, one vertex array, the atlas texture and the
// text cache. Draws a SpriteBatch over whatever the framebuffer holds, with
// premultiplied alpha blending and no depth test, and leaves blending,
// scissor and the bound vertex array as it found them off. GL 3.3 core;
// the shaders also compile as GLSL ES 3.00 for a phone build.
// Made, used and freed with a current GL context.

#include <filesystem>
#include <glm/glm.hpp>
#include <memory>

namespace engine {

class SpriteBatch;
class TextCache;

class UiRenderer {
 public:
  UiRenderer(const std::filesystem::path& regularFont, const std::filesystem::path& boldFont);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool ready() const { return m_program != 0; }
  unsigned atlasTexture();
  TextCache& text() { return *m_text; }
  const TextCache& text() const { return *m_text; }
  void draw(const SpriteBatch& batch, glm::ivec2 screen);
  void release();

 private:
  unsigned m_program = 0;
  int m_screenLocation = -1;
  unsigned m_vao = 0;
  unsigned m_vbo = 0;
  unsigned m_ibo = 0;
  unsigned m_atlas = 0;
  std::unique_ptr<TextCache> m_text;
};

}  // namespace engine
