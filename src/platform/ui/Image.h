#pragma once
// A picture on the UI: a sprite (or a plain rectangle without one) tinted by
// a colour, optionally kept to its aspect, optionally filled partly:
// fillMethod 0 draws all of it, 1 cuts it from the left at fillAmount, 2
// sweeps it clockwise from twelve o'clock. The fill amount is clamped to
// 0..1 when set, and reads back clamped. raycastTarget makes it catch
// pointers (and block what lies under it).

#include <glm/glm.hpp>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiRect.h"

namespace engine {

class UiPainter;

enum class FillMethod { None = 0, Horizontal = 1, Radial360 = 2 };

template <>
struct FieldTraits<FillMethod> {
  static const char* name() { return "fill method (0 none, 1 horizontal, 2 radial)"; }
  static void load(FillMethod& out, const nlohmann::json& j, LoadContext& ctx) {
    int v = 0;
    FieldTraits<int>::load(v, j, ctx);
    if (v < 0 || v > 2) ctx.fail("fill method must be 0 (none), 1 (horizontal) or 2 (radial 360)");
    out = static_cast<FillMethod>(v);
  }
  static void copy(FillMethod& d, const FillMethod& s, const CloneMap&) { d = s; }
};

class Image : public Component {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
  void setSprite(std::shared_ptr<Sprite> sprite) { setLook(m_sprite, std::move(sprite)); }
  const glm::vec4& color() const { return m_color; }
  void setColor(const glm::vec4& c) { setLook(m_color, c); }
  float fillAmount() const;
  void setFillAmount(float amount);
  FillMethod fillMethod() const { return m_fillMethod; }
  void setFillMethod(FillMethod m) { setLook(m_fillMethod, m); }
  bool preserveAspect() const { return m_preserveAspect; }
  void setPreserveAspect(bool v) { setLook(m_preserveAspect, v); }
  bool raycastTarget() const { return m_raycastTarget; }
  void setRaycastTarget(bool v) { setLayout(m_raycastTarget, v); }

  // The rectangle the sprite covers inside `rect` (smaller with preserveAspect).
  UiRect drawRect(const UiRect& rect) const;
  void draw(UiPainter& painter, const UiRect& rect, const glm::vec4& tint) const;

  static void describe(TypeBuilder<Image>& t);

 private:
  std::shared_ptr<Sprite> m_sprite;
  glm::vec4 m_color{1.f};
  float m_fillAmount = 1.f;
  FillMethod m_fillMethod = FillMethod::None;
  bool m_preserveAspect = false;
  bool m_raycastTarget = true;
};

}  // namespace engine
