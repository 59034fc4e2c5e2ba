#pragma once
// A camera: renders the world from its object (looking along +Z, up +Y)
// into a rectangle of the screen or into a render texture. Cameras draw in
// order of depth, lowest first. Scene data:
//   {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 1000,
//    "viewport": [0, 0, 1, 1], "depth": 0, "clearColor": "#5a7fa8",
//    "clearFlags": "sky" | "color" | "depth" | "nothing",
//    "renderingPath": 0 (lit, with shadows) | 1 (vertex-lit, no shadows),
//    "targetTexture": "mirror_left", "fitAspect": 1.7778}
// fitAspect (0: off): on a target narrower than that aspect the vertical
// field of view widens so the view keeps the width it has at fitAspect; a
// subject framed for 16:9 stays in frame on 16:10 and 4:3.
// Out-of-range values (a field of view outside 1..179, a near clip not above
// 0, a far clip not beyond the near one) are an error naming the object, and
// the camera uses its defaults for them.

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

template <class T>
class TypeBuilder;
template <class F, class Enable>
struct FieldTraits;
class LoadContext;
class CloneMap;
class RenderTexture;

enum class ClearFlags { Sky, Color, Depth, Nothing };
enum class RenderingPath { Default = 0, VertexLit = 1 };

template <>
struct FieldTraits<ClearFlags, void> {
  static const char* name() { return "clear flags"; }
  static void load(ClearFlags& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(ClearFlags& d, const ClearFlags& s, const CloneMap&) { d = s; }
};
template <>
struct FieldTraits<RenderingPath, void> {
  static const char* name() { return "rendering path"; }
  static void load(RenderingPath& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(RenderingPath& d, const RenderingPath& s, const CloneMap&) { d = s; }
};

class Camera : public Behaviour {
 public:
  ~Camera() override;

  // The enabled camera on an object tagged "MainCamera", else the first
  // enabled camera; null when there is none.
  static Camera* main();
  // Enabled cameras of every World, in the order they were enabled.
  static const std::vector<Camera*>& all();

  float fieldOfView() const { return m_fieldOfView; }  // vertical, degrees
  void setFieldOfView(float degrees);                  // clamped to 1..179
  float fitAspect() const { return m_fitAspect; }
  void setFitAspect(float aspect) { m_fitAspect = aspect; }
  float nearClip() const { return m_nearClip; }
  float farClip() const { return m_farClip; }
  void setClipPlanes(float nearClip, float farClip);  // ignored unless 0 < near < far
  // x, y, width, height as fractions of the target.
  const glm::vec4& viewport() const { return m_viewport; }
  void setViewport(const glm::vec4& rect);
  float depth() const { return m_depth; }
  void setDepth(float depth) { m_depth = depth; }
  const glm::vec4& clearColor() const { return m_clearColor; }
  void setClearColor(const glm::vec4& c) { m_clearColor = c; }
  ClearFlags clearFlags() const { return m_clearFlags; }
  void setClearFlags(ClearFlags flags) { m_clearFlags = flags; }
  RenderingPath renderingPath() const { return m_renderingPath; }
  void setRenderingPath(RenderingPath path) { m_renderingPath = path; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return m_targetTexture; }
  void setTargetTexture(std::shared_ptr<RenderTexture> target) { m_targetTexture = std::move(target); }

  // Left-handed view and projection (GL clip depth -1..1).
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix(float aspect) const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Camera>& t);

 private:
  float m_fieldOfView = 60.f;
  float m_fitAspect = 0.f;
  float m_nearClip = 0.3f;
  float m_farClip = 1000.f;
  glm::vec4 m_viewport{0.f, 0.f, 1.f, 1.f};
  float m_depth = 0.f;
  glm::vec4 m_clearColor{0.35f, 0.5f, 0.66f, 1.f};
  ClearFlags m_clearFlags = ClearFlags::Sky;
  RenderingPath m_renderingPath = RenderingPath::Default;
  std::shared_ptr<RenderTexture> m_targetTexture;
};

}  // namespace engine
