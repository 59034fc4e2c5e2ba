#pragma once
// What a widget draws with: sprites (plain, nine-sliced, cut horizontally or
// radially), plain rectangles and text images, appended to the frame's
// SpriteBatch in screen pixels. Widgets get one from the UI system in its
// draw walk; without a GL context (tests) the geometry is still built and
// only text is left out.

#include <glm/glm.hpp>
#include <limits>
#include <optional>

#include "platform/ui/SpriteBatch.h"
#include "platform/ui/UiRect.h"

namespace engine {

class Sprite;
class TextCache;

class UiPainter {
 public:
  UiPainter(SpriteBatch& batch, unsigned atlasTexture, TextCache* text, float canvasScale, long long frame)
      : m_batch(batch), m_atlas(atlasTexture), m_text(text), m_scale(canvasScale), m_frame(frame) {}

  float canvasScale() const { return m_scale; }
  long long frame() const { return m_frame; }
  TextCache* textCache() const { return m_text; }
  SpriteBatch& batch() { return m_batch; }
  void setClip(const std::optional<UiRect>& clip) { m_batch.setClip(clip); }

  // A sprite filling the rectangle; nine-sliced when it has a border. Only
  // the part left of clipRight is drawn (horizontal fills).
  void sprite(const Sprite* sprite, const UiRect& rect, const glm::vec4& colour,
              float clipRight = std::numeric_limits<float>::infinity());
  void simple(const Sprite& sprite, const UiRect& rect, const glm::vec4& colour,
              float clipRight = std::numeric_limits<float>::infinity());
  void sliced(const Sprite& sprite, const UiRect& rect, const glm::vec4& colour,
              float clipRight = std::numeric_limits<float>::infinity());
  // The part of the sprite swept clockwise from twelve o'clock by amount 0..1.
  void radial(const Sprite& sprite, const UiRect& rect, const glm::vec4& colour, float amount);
  void rect(const UiRect& rect, const glm::vec4& colour);
  void texture(unsigned texture, const UiRect& rect, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& colour);

 private:
  void cutQuad(UiRect r, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& colour, float clipRight);

  SpriteBatch& m_batch;
  unsigned m_atlas;
  TextCache* m_text;
  float m_scale;
  long long m_frame;
};

}  // namespace engine
