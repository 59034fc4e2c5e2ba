#pragma once
// A label: UTF-8 text in the UI font at fontSize reference pixels, tinted by
// its colour, aligned left, centre or right and centred vertically in its
// rectangle. Long text wraps at the rectangle's width, and text that still
// does not fit is shrunk to fit. Drawn from a texture made by the UI
// renderer's text cache when the text, size or style changes, so an
// unchanged label costs nothing per frame. A label lets pointers through to
// what lies under it unless raycastTarget is set.

#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/UiRect.h"

namespace engine {

class UiPainter;

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

template <>
struct FieldTraits<TextAlignment> {
  static const char* name() { return "alignment (0 left, 1 centre, 2 right)"; }
  static void load(TextAlignment& out, const nlohmann::json& j, LoadContext& ctx) {
    int v = 0;
    FieldTraits<int>::load(v, j, ctx);
    if (v < 0 || v > 2) ctx.fail("alignment must be 0 (left), 1 (centre) or 2 (right)");
    out = static_cast<TextAlignment>(v);
  }
  static void copy(TextAlignment& d, const TextAlignment& s, const CloneMap&) { d = s; }
};

// Reference pixels, 1..1000; anything else in scene data is a load error.
struct FontSize {
  int value = 40;
};

template <>
struct FieldTraits<FontSize> {
  static const char* name() { return "font size"; }
  static void load(FontSize& out, const nlohmann::json& j, LoadContext& ctx) {
    FieldTraits<int>::load(out.value, j, ctx);
    if (out.value < 1 || out.value > 1000) ctx.fail("a font size is 1..1000 reference pixels");
  }
  static void copy(FontSize& d, const FontSize& s, const CloneMap&) { d = s; }
};

class Text : public Component {
 public:
  const std::string& text() const { return m_text; }
  // Copied into the text's own storage, which a label that changes every
  // second (a clock) keeps: the same length or shorter allocates nothing.
  void setText(std::string_view text) {
    if (m_text == text) return;
    m_text.assign(text.data(), text.size());
    lookChanged();
  }
  int fontSize() const { return m_fontSize.value; }
  void setFontSize(int size) { setLook(m_fontSize.value, size); }
  const glm::vec4& color() const { return m_color; }
  void setColor(const glm::vec4& c) { setLook(m_color, c); }
  TextAlignment alignment() const { return m_alignment; }
  void setAlignment(TextAlignment a) { setLook(m_alignment, a); }
  bool bold() const { return m_bold; }
  void setBold(bool b) { setLook(m_bold, b); }
  bool shadow() const { return m_shadow; }
  void setShadow(bool s) { setLook(m_shadow, s); }
  bool raycastTarget() const { return m_raycastTarget; }

  // The font size in screen pixels at a canvas scale (at least 1).
  int pixelSize(float canvasScale) const;
  void draw(UiPainter& painter, const UiRect& rect, const glm::vec4& tint) const;

  static void describe(TypeBuilder<Text>& t);

 private:
  std::string m_text;
  FontSize m_fontSize;
  glm::vec4 m_color{1.f};
  TextAlignment m_alignment = TextAlignment::Center;
  bool m_bold = false;
  bool m_shadow = false;
  bool m_raycastTarget = false;
};

}  // namespace engine
