/*
 * Holds the settings of a view and computes its view and projection matrices from them. Enabling a
 * camera puts it in the shared ComponentList that all() and main() read; disabling or destroying
 * it takes it out. describe binds scene keys to the fields, and awake logs and replaces bad lens
 * or viewport values, while the setters for those clamp or ignore them silently.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/ComponentList.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RenderTypes.h"

namespace engine {

void FieldTraits<ClearFlags, void>::load(ClearFlags& out, const nlohmann::json& j, LoadContext& ctx) {
  const std::string s = j.is_string() ? j.get<std::string>() : std::string();
  if (s == "sky")
    out = ClearFlags::Sky;
  else if (s == "color")
    out = ClearFlags::Color;
  else if (s == "depth")
    out = ClearFlags::Depth;
  else if (s == "nothing")
    out = ClearFlags::Nothing;
  else
    ctx.fail("expected \"sky\", \"color\", \"depth\" or \"nothing\"");
}

void FieldTraits<RenderingPath, void>::load(RenderingPath& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number_integer() || (j.get<long long>() != 0 && j.get<long long>() != 1))
    ctx.fail("expected 0 (lit, with shadows) or 1 (vertex-lit)");
  out = j.get<int>() == 0 ? RenderingPath::Default : RenderingPath::VertexLit;
}

// Keeps a dangling pointer out of the list; when onDisable has already removed the camera, this
// second removal finds nothing and does no harm.
Camera::~Camera() { ComponentList<Camera>::remove(this); }

Camera* Camera::main() {
  const auto& cameras = all();
  for (Camera* c : cameras)
    if (c->object().compareTag("MainCamera")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

const std::vector<Camera*>& Camera::all() { return ComponentList<Camera>::items(); }

void Camera::setFieldOfView(float degrees) {
  // NaN compares false with both bounds, so std::clamp would let it through.
  if (std::isnan(degrees)) return;
  m_fieldOfView = std::clamp(degrees, 1.f, 179.f);
}

void Camera::setClipPlanes(float nearClip, float farClip) {
  // Written as negated comparisons so that NaN is refused too; the old pair of planes then stays
  // whole.
  if (!(nearClip > 0.f) || !(farClip > nearClip) || !std::isfinite(farClip)) return;
  m_nearClip = nearClip;
  m_farClip = farClip;
}

void Camera::setViewport(const glm::vec4& rect) { m_viewport = glm::clamp(rect, 0.f, 1.f); }

glm::mat4 Camera::viewMatrix() const {
  const Object& o = object();
  glm::vec3 eye = o.position();
  return glm::lookAtLH(eye, eye + o.forward(), o.up());
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
  if (!(aspect > 0.f)) aspect = 1.f;
  float fov = glm::radians(m_fieldOfView);
  // Width follows tan(fov / 2) * aspect, so the tangent grows by m_fitAspect / aspect. With 60
  // degrees, fitAspect 1.7778 and a 4:3 target, tan 30 = 0.577 becomes 0.770, giving about 75.2
  // degrees. The cap keeps the angle below 180, where the projection breaks down.
  if (m_fitAspect > 0.f && aspect < m_fitAspect)
    fov = std::min(2.f * std::atan(std::tan(fov * 0.5f) * m_fitAspect / aspect), glm::radians(179.f));
  return glm::perspectiveLH_NO(fov, aspect, m_nearClip, m_farClip);
}

void Camera::awake() {
  // Scene data is checked here, once, so the renderer never sees a broken camera.
  const std::string where = "Camera on '" + object().path() + "': ";
  if (!(m_fieldOfView >= 1.f && m_fieldOfView <= 179.f)) {
    log::error(where + "fieldOfView " + std::to_string(m_fieldOfView) + " is outside 1..179; using 60");
    m_fieldOfView = 60.f;
  }
  if (!(m_nearClip > 0.f) || !(m_farClip > m_nearClip)) {
    log::error(where + "nearClip " + std::to_string(m_nearClip) + " / farClip " + std::to_string(m_farClip) +
               " need 0 < near < far; using 0.3 / 1000");
    m_nearClip = 0.3f;
    m_farClip = 1000.f;
  }
  glm::vec4 v = glm::clamp(m_viewport, 0.f, 1.f);
  // A component changed by the clamp was out of range: a width of 1.2 becomes 1, differs, and
  // resets the whole rectangle instead of being trimmed. Zero sizes survive the clamp, hence their
  // own tests.
  if (v != m_viewport || v.z <= 0.f || v.w <= 0.f) {
    log::error(
        where +
        "viewport must be x, y, width, height within 0..1 with a size above 0; using the whole target");
    m_viewport = glm::vec4(0.f, 0.f, 1.f, 1.f);
  }
}

void Camera::onEnable() { ComponentList<Camera>::add(this); }

void Camera::onDisable() { ComponentList<Camera>::remove(this); }

void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::m_fieldOfView);
  t.field("nearClip", &Camera::m_nearClip);
  t.field("farClip", &Camera::m_farClip);
  t.field("viewport", &Camera::m_viewport);
  t.field("depth", &Camera::m_depth);
  t.field("clearColor", &Camera::m_clearColor);
  t.field("clearFlags", &Camera::m_clearFlags);
  t.field("renderingPath", &Camera::m_renderingPath);
  t.field("targetTexture", &Camera::m_targetTexture);
  t.field("fitAspect", &Camera::m_fitAspect);
}

}  // namespace engine

void engine::registerCamera(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Camera>(registry, "Camera", engine::Camera::describe);
}
