/*
 * Draws a world's cameras each frame. render() sorts the cameras, picks a light, updates the
 * merged meshes and fills the shadow map when a camera will read it, then passes each camera to
 * renderCamera(), which clears, draws its list with the sky in between and runs image effects.
 * Screen cameras draw wherever m_sceneTarget points: the screen itself, or an off-screen image
 * copied over it at the end. GL state and uniforms are cached between draws, so code that changes
 * them elsewhere must reset the cache. GL work depends on m_generation still being the current
 * one.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/render/BuiltinShaders.h"
#include "platform/render/Camera.h"
#include "platform/render/ComponentList.h"
#include "platform/render/DrawList.h"
#include "platform/render/Frustum.h"
#include "platform/render/Gl.h"
#include "platform/render/GpuContext.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/LineBatch.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShadowMap.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {

// The camera tagged "MainCamera" in this world, else its first screen camera.
Camera* mainCamera(const std::vector<Camera*>& cameras) {
  // render() passes its depth-sorted list, so of several tagged cameras the lowest depth wins. The
  // tag counts even on a camera that draws into a texture.
  for (Camera* c : cameras)
    if (c->object().compareTag("MainCamera")) return c;
  for (Camera* c : cameras)
    if (!c->targetTexture()) return c;
  // Only texture cameras are left here; the first still gives the shadow map a view to fit.
  return cameras.empty() ? nullptr : cameras.front();
}

// The eight corners of a camera's view between two distances.
std::array<glm::vec3, 8> sliceCorners(const Camera& camera, float aspect, float nearDistance,
                                      float farDistance) {
  // The NO projection maps depth to -1..1, so the corners of the view are the corners of a cube
  // from -1 to 1, taken back to world space by the inverse matrix.
  const glm::mat4 proj =
      glm::perspectiveLH_NO(glm::radians(camera.fieldOfView()), aspect, nearDistance, farDistance);
  const glm::mat4 inverse = glm::inverse(proj * camera.viewMatrix());
  std::array<glm::vec3, 8> corners;
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick the sides: i = 5 (binary 101) gives x = 1, y = -1, z = 1, the
    // right, bottom, far corner.
    const glm::vec4 ndc(i & 1 ? 1.f : -1.f, i & 2 ? 1.f : -1.f, i & 4 ? 1.f : -1.f, 1.f);
    const glm::vec4 p = inverse * ndc;
    // The inverse of a perspective matrix leaves w different from 1, so the point is only right
    // after this division.
    corners[static_cast<std::size_t>(i)] = glm::vec3(p) / p.w;
  }
  return corners;
}

}  // namespace

RenderSystem::Settings RenderSystem::Settings::from(const QualityPreset& preset, Settings base) {
  // Values a preset does not have, such as culling, mergeStatic and shadowCasterReach, come
  // through from base unchanged, so applyQuality() keeps them.
  Settings s = base;
  s.renderScale = preset.renderScale;
  s.smoothUpscale = preset.smoothUpscale;
  s.perPixelLighting = preset.perPixelLighting;
  s.shadows = preset.shadows;
  s.shadowMapSize = preset.shadowMapSize;
  s.shadowDistance = preset.shadowDistance;
  s.blendMipLevels = preset.blendMipLevels;
  return s;
}

RenderSystem::RenderSystem() : RenderSystem(Settings{}) {}

void RenderSystem::setSettings(const Settings& settings) {
  // Read before the assignment below overwrites it, to tell whether the map must be made again.
  const int oldSize = m_settings.shadowMapSize;
  m_settings = settings;
  // A scale of 0.1 becomes 0.25 and 2 becomes 1; a shadow distance below 1 becomes 1, so the
  // fitted range cannot be zero or negative.
  m_settings.renderScale = std::clamp(m_settings.renderScale, 0.25f, 1.f);
  m_settings.shadowDistance = std::max(m_settings.shadowDistance, 1.f);
  // The constructor calls this before it has a map, and then makes one itself from the stored
  // size. Later a map is replaced only while the GL context still belongs to this renderer.
  if (m_shadowMap && m_settings.shadowMapSize != oldSize && GpuContext::owns(m_generation))
    m_shadowMap = std::make_unique<ShadowMap>(m_settings.shadowMapSize);
  Texture::setBlendMipLevels(m_settings.blendMipLevels);
  m_batcher.setEnabled(m_settings.mergeStatic);
  m_batcher.setMinimumRiders(m_settings.modelParts);
}

int RenderSystem::shadowMapTextureSize() const {
  if (!m_shadowMap || !GpuContext::owns(m_generation)) return 0;
  return m_shadowMap->textureSize();
}

glm::mat4 RenderSystem::shadowViewProj() const {
  return m_shadowMap ? m_shadowMap->lightViewProj() : glm::mat4(1.f);
}

void RenderSystem::sceneUnloaded(World&) { m_batcher.clear(); }

RenderSystem::RenderSystem(Settings settings) {
  // Comes before the context check, so settings() answers correctly even on a renderer that cannot
  // draw.
  setSettings(settings);
  if (SDL_GL_GetCurrentContext() == nullptr) {
    log::error("RenderSystem made with no current GL context: nothing will be drawn");
    return;
  }
  // begin() starts a new generation, so the number must be read after it and before any GL object
  // is made.
  GpuContext::begin();
  m_generation = GpuContext::generation();
  m_shadowMap = std::make_unique<ShadowMap>(m_settings.shadowMapSize);
  m_lines = std::make_unique<LineBatch>();
  m_casterShader =
      Shader::fromSource("shadow caster", BuiltinShaders::kShadowCaster, "built-in shadow caster");
  m_skyShader = Shader::fromSource("sky", BuiltinShaders::kSky, "built-in sky");
  // The size is a placeholder: runImageEffects() resizes it to the destination before each effect.
  m_effectSource = std::make_shared<RenderTexture>("effect source", 16, 16);
  glm::ivec2 size = screenSize();
  m_screen.setScreenRect(glm::ivec4(0, 0, size.x, size.y));
}

RenderSystem::~RenderSystem() {
  // GL objects owned here go first, while the context is still ours.
  m_effectSource.reset();
  m_scaled.reset();
  m_batcher.clear();
  m_shadowMap.reset();
  m_lines.reset();
  m_casterShader.reset();
  m_skyShader.reset();
  // When a newer renderer has taken over, the current generation is its own and must not be ended
  // here.
  if (GpuContext::owns(m_generation)) GpuContext::end();
}

glm::ivec2 RenderSystem::screenSize() const {
  int w = 0, h = 0;
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_GetDrawableSize(window, &w, &h);
  // Without a window, or with one that reports no size, the current GL viewport stands in. The
  // result is at least 1 by 1, so divisions and texture sizes based on it never meet a zero.
  if (w <= 0 || h <= 0) {
    GLint viewport[4] = {0, 0, 0, 0};
    if (GpuContext::owns(m_generation)) glGetIntegerv(GL_VIEWPORT, viewport);
    w = viewport[2];
    h = viewport[3];
  }
  return {std::max(w, 1), std::max(h, 1)};
}

void RenderSystem::render(World& world) {
  if (!GpuContext::owns(m_generation)) return;
  ++m_frame;
  m_stats = FrameStats{};
  // Other code, such as the UI, has drawn since the last frame, so the cached GL state may no
  // longer match the real one.
  GpuContext::reset();
  glm::ivec2 size = screenSize();
  m_screen.setScreenRect(glm::ivec4(0, 0, size.x, size.y));

  m_cameras.clear();
  for (Camera* c : Camera::all())
    if (&c->world() == &world) m_cameras.push_back(c);
  // Stable by enabling order for equal depths; a handful of cameras.
  for (std::size_t i = 1; i < m_cameras.size(); ++i)
    for (std::size_t j = i; j > 0 && m_cameras[j]->depth() < m_cameras[j - 1]->depth(); --j)
      std::swap(m_cameras[j], m_cameras[j - 1]);

  // The first listed light of this world is the only one used; others have no effect on the frame.
  const Light* light = nullptr;
  for (Light* l : Light::all())
    if (&l->world() == &world) {
      light = l;
      break;
    }
  const Environment& env = RenderSettings::current(world);

  // One camera lit per pixel is enough to need the pass. If all are lit per vertex, the map would
  // be drawn and never looked up.
  bool shadows = false;
  if (m_settings.shadows && light != nullptr && light->shadowStrength() > 0.f)
    for (Camera* c : m_cameras)
      if (litPerPixel(*c)) shadows = true;

  // Must run before the shadow pass and the cameras, as both draw the batches it prepares. The
  // frame number is the same one later used to ask whether a renderer casts in a group.
  m_batcher.update(world, m_frame, shadows);
  m_stats.mergedRenderers = m_batcher.mergedRenderers();
  if (shadows) renderShadowMap(world, *light, mainCamera(m_cameras));

  // Below scale 1 the screen cameras draw into a smaller image of the screen.
  m_sceneTarget = &m_screen;
  if (m_settings.renderScale < 1.f || !screenHasDepth()) {
    // A 1920 x 1080 screen at scale 0.75 gives 1440 x 810. The lower limit of 1 keeps a tiny
    // window from rounding to an empty image.
    const int w = std::max(1, static_cast<int>(std::lround(float(size.x) * m_settings.renderScale)));
    const int h = std::max(1, static_cast<int>(std::lround(float(size.y) * m_settings.renderScale)));
    // At scale 1 (a screen without depth) the copy is texel for texel.
    const bool smooth = m_settings.smoothUpscale && m_settings.renderScale < 1.f;
    // Filtering is chosen when the texture is constructed, so changing it takes a new texture,
    // while a new size only needs the resize below.
    if (!m_scaled || m_scaledSmooth != smooth) {
      m_scaled = std::make_shared<RenderTexture>("scaled view", w, h, smooth);
      m_scaledSmooth = smooth;
    }
    m_scaled->resize(w, h);
    m_sceneTarget = m_scaled.get();
  }

  for (Camera* c : m_cameras) {
    if (!c->isActiveAndEnabled()) continue;  // an effect of an earlier camera may have turned it off
    renderCamera(world, *c, light, env, shadows);
  }
  // Counts the cameras collected at the start, including any skipped in the loop or left with an
  // empty rectangle.
  m_stats.cameras = static_cast<int>(m_cameras.size());
  // Cleared even when no main camera drew them, so the list cannot grow from frame to frame.
  m_debugLines.clear();
  // Waits until the last camera is done, so cameras and their image effects all build on the same
  // off-screen image.
  if (m_sceneTarget != &m_screen) Graphics::blit(*m_sceneTarget, m_screen);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  GpuContext::reset();
}

bool RenderSystem::litPerPixel(const Camera& camera) const {
  return m_settings.perPixelLighting && camera.renderingPath() == RenderingPath::Default;
}

bool RenderSystem::screenHasDepth() {
  // Asks GL once per generation and remembers the answer, since the query would otherwise run each
  // frame.
  if (m_screenDepthGeneration != GpuContext::generation()) {
    m_screenDepthGeneration = GpuContext::generation();
    // Starts as GL_NONE, so a query that fails and writes nothing counts as no depth buffer.
    GLint type = GL_NONE;
    // The query describes the bound framebuffer. For the default one the attachment is named
    // GL_DEPTH, not GL_DEPTH_ATTACHMENT.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    m_screenDepth = type != GL_NONE;
  }
  return m_screenDepth;
}

float RenderSystem::aspectOf(const Camera& camera) const {
  // The full screen serves even when the view is drawn smaller, because scaling both sides alike
  // keeps the ratio up to rounding. The left half of 1920 x 1080 gives 960 / 1080, about 0.89; an
  // empty rectangle gives 1.
  const RenderTarget& target = camera.targetTexture() ? *camera.targetTexture() : m_screen;
  const glm::vec4 v = camera.viewport();
  const float w = v.z * float(target.width()), h = v.w * float(target.height());
  return w > 0.f && h > 0.f ? w / h : 1.f;
}

void RenderSystem::renderShadowMap(World& world, const Light& light, const Camera* focusCamera) {
  const glm::vec3 lightDirection = glm::normalize(light.direction());
  // The part of the main view that shadows cover; the map is fitted to it
  // and casters are kept only when their shadow can fall into it.
  glm::mat4 viewSlice(1.f);
  if (focusCamera != nullptr) {
    const float aspect = aspectOf(*focusCamera);
    const float nearDistance = focusCamera->nearClip();
    // The slice ends at the far clip or the shadow distance, whichever is nearer, but never before
    // twice the near distance, so it always has depth. Near 0.3, far 1000 and distance 60 end it
    // at 60; near 40 with the same distance ends it at 80.
    const float farDistance =
        std::max(nearDistance * 2.f, std::min(focusCamera->farClip(), m_settings.shadowDistance));
    m_shadowMap->fitView(lightDirection, sliceCorners(*focusCamera, aspect, nearDistance, farDistance),
                         m_settings.shadowCasterReach);
    viewSlice =
        glm::perspectiveLH_NO(glm::radians(focusCamera->fieldOfView()), aspect, nearDistance, farDistance) *
        focusCamera->viewMatrix();
  } else {
    m_shadowMap->fit(lightDirection, glm::vec3(0.f), m_settings.shadowDistance * 0.5f,
                     m_settings.shadowDistance + m_settings.shadowCasterReach);
  }
  const bool cull = m_settings.culling;
  // Without a focus camera viewSlice is still the identity matrix, which describes no real view,
  // so the test against it is left out.
  const bool toView = cull && focusCamera != nullptr;
  const Frustum view(viewSlice);
  ShaderProgram* caster = m_casterShader->program(ShaderVariant::Default);
  // Checked before begin(), so that a begin() is always followed by its end().
  if (caster == nullptr) return;
  m_shadowMap->begin();
  // Back faces only: lit faces never shadow themselves, and surfaces facing
  // the light with nothing behind them (the ground) cost nothing.
  GpuContext::setCull(CullMode::Front);
  GpuContext::setBlend(BlendMode::Opaque);
  GpuContext::useProgram(caster->id());
  const glm::mat4& lightViewProj = m_shadowMap->lightViewProj();
  glUniformMatrix4fv(caster->uniforms().viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  const Frustum frustum(lightViewProj);
  // A caster must touch the volume the map covers, and its shadow, cast along the light's
  // direction, must be able to reach the view slice. An object behind the camera can therefore
  // pass, because its shadow may fall in front. With culling off everything passes.
  auto visible = [&](const glm::vec3& centre, float radius) {
    if (!cull) return true;
    if (!frustum.intersects(centre, radius)) return false;
    return !toView || view.shadowCanReach(centre, radius, lightDirection);
  };
  for (const StaticBatcher::Batch& b : m_batcher.shadowBatches()) {
    if (b.renderers == 0 || !visible(b.centre, b.radius)) continue;
    glUniformMatrix4fv(caster->uniforms().model, 1, GL_FALSE, glm::value_ptr(b.world));
    b.mesh->draw();
    ++m_stats.shadowDrawCalls;
    m_stats.shadowCasters += b.renderers;
  }
  // The moving casters share one mesh and cost one draw call, so the group is kept or dropped as a
  // whole; the statistics still count each renderer in it.
  if (const StaticBatcher::Batch& g = m_batcher.movingCasters();
      g.renderers > 0 && visible(g.centre, g.radius)) {
    glUniformMatrix4fv(caster->uniforms().model, 1, GL_FALSE, glm::value_ptr(g.world));
    g.mesh->draw();
    ++m_stats.shadowDrawCalls;
    m_stats.shadowCasters += g.renderers;
  }
  for (Renderer* r : ComponentList<Renderer>::items()) {
    // Merged renderers and those in this frame's moving group were handled above; drawing them
    // here would repeat the work and count them twice.
    if (&r->world() != &world || !r->castShadows() || r->merged() || r->castsInGroup(m_frame)) continue;
    Mesh* mesh = r->drawMesh();
    const Material* material = r->sharedMaterial().get();
    // Transparent materials cast no shadow, as the depth map could only record them as solid.
    if (mesh == nullptr || material == nullptr || material->isTransparent()) continue;
    const glm::mat4& m = r->worldMatrix(m_frame);
    glm::vec3 centre;
    float radius;
    DrawList::worldBounds(*mesh, m, centre, radius);
    if (!visible(centre, radius)) continue;
    glUniformMatrix4fv(caster->uniforms().model, 1, GL_FALSE, glm::value_ptr(m));
    mesh->draw();
    ++m_stats.shadowDrawCalls;
    ++m_stats.shadowCasters;
  }
  m_shadowMap->end();
}

void RenderSystem::sendCameraUniforms(ShaderProgram& p) {
  // The stamp changes with each camera, so a program gets these values once per camera, however
  // often the draw loop returns to it. The program must already be in use, because glUniform
  // writes to the current one.
  if (p.cameraStamp == m_cameraStamp) return;
  p.cameraStamp = m_cameraStamp;
  // The draw loop sends 0 or more, so -1 matches nothing and forces the first item to send its
  // strength.
  p.shadowStrengthSent = -1.f;
  const auto& u = p.uniforms();
  const CameraUniforms& c = m_camera;
  // A location of -1 means the linked program has no such uniform, so each value is sent only
  // where it is used.
  if (u.viewProj >= 0) glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(c.viewProj));
  if (u.cameraPos >= 0) glUniform3fv(u.cameraPos, 1, glm::value_ptr(c.eye));
  if (u.lightDir >= 0) glUniform3fv(u.lightDir, 1, glm::value_ptr(c.lightDir));
  if (u.lightColor >= 0) glUniform3fv(u.lightColor, 1, glm::value_ptr(c.lightColor));
  if (u.ambient >= 0) glUniform3fv(u.ambient, 1, glm::value_ptr(c.ambient));
  if (u.fogColor >= 0) glUniform3fv(u.fogColor, 1, glm::value_ptr(c.fogColor));
  if (u.fogParams >= 0) glUniform4fv(u.fogParams, 1, glm::value_ptr(c.fogParams));
  if (u.time >= 0) glUniform1f(u.time, c.time);
  if (u.shadowMatrix >= 0)
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(m_shadowMap->shadowMatrix()));
  // One texel's width in texture coordinates: 1 / 1536 is about 0.00065.
  if (u.shadowTexel >= 0) glUniform1f(u.shadowTexel, 1.f / float(m_shadowMap->size()));
}

void RenderSystem::drawSky(const glm::mat4& viewProj, const Environment& env) {
  ShaderProgram* sky = m_skyShader->program(ShaderVariant::Default);
  if (sky == nullptr) return;
  // At the far plane, behind everything drawn so far: only uncovered pixels shade.
  GpuContext::setDepth(true, false);
  GpuContext::setBlend(BlendMode::Opaque);
  // The triangle must cover the screen whichever way it winds.
  GpuContext::setCull(CullMode::Off);
  GpuContext::useProgram(sky->id());
  const auto& u = sky->uniforms();
  glm::mat4 inverse = glm::inverse(viewProj);
  glUniformMatrix4fv(u.inverseViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(u.skyTop, 1, glm::value_ptr(glm::vec3(env.skyTopColor)));
  glUniform3fv(u.skyHorizon, 1, glm::value_ptr(glm::vec3(env.skyHorizonColor)));
  glUniform3fv(u.skyGround, 1, glm::value_ptr(glm::vec3(env.skyGroundColor)));
  Graphics::drawFullScreenTriangle();
}

void RenderSystem::renderCamera(World& world, Camera& camera, const Light* light, const Environment& env,
                                bool shadows) {
  RenderTexture* texture = camera.targetTexture().get();
  // Only cameras without a texture follow the render scale; a texture camera draws at its
  // texture's own size.
  RenderTarget& target = texture ? static_cast<RenderTarget&>(*texture) : *m_sceneTarget;
  const glm::vec4 v = camera.viewport();
  const glm::ivec4 full(0, 0, target.width(), target.height());
  glm::ivec4 rect(
      static_cast<int>(std::lround(v.x * float(full.z))), static_cast<int>(std::lround(v.y * float(full.w))),
      static_cast<int>(std::lround(v.z * float(full.z))), static_cast<int>(std::lround(v.w * float(full.w))));
  // Rounding the start and the size separately can overshoot by a pixel. The right half of a 1365
  // pixel wide target starts at 683 and is 683 wide, ending at 1366, so the width is cut to 682.
  rect.z = std::min(rect.z, full.z - rect.x);
  rect.w = std::min(rect.w, full.w - rect.y);
  // An empty rectangle ends the camera here, before its clear, drawing and image effects.
  if (rect.z <= 0 || rect.w <= 0) return;

  target.bind();
  glViewport(rect.x, rect.y, rect.z, rect.w);
  const bool partial = rect != full;
  // glClear ignores the viewport but obeys the scissor, so without it a camera on part of the
  // target would wipe its neighbours.
  if (partial) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.z, rect.w);
  }
  const glm::mat4 view = camera.viewMatrix();
  const glm::mat4 proj = camera.projectionMatrix(float(rect.z) / float(rect.w));
  const glm::mat4 viewProj = proj * view;
  GpuContext::setDepth(true, true);  // clearing depth needs the depth mask on
  switch (camera.clearFlags()) {
    case ClearFlags::Sky:  // drawn after the opaque surfaces, where they left the far plane
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearFlags::Color: {
      const glm::vec4 c = camera.clearColor();
      glClearColor(c.r, c.g, c.b, c.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case ClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearFlags::Nothing:
      break;
  }
  // Only the clear needs the scissor; left on, it would also cut off later full-size passes such
  // as the image effects.
  if (partial) glDisable(GL_SCISSOR_TEST);

  const bool vertexLit = !litPerPixel(camera);
  // Makes the values of the previous camera out of date in every program, so each takes the new
  // ones at its next use.
  ++m_cameraStamp;
  CameraUniforms& c = m_camera;
  c.viewProj = viewProj;
  c.eye = camera.object().position();
  // Points towards the light, opposite to the way it shines. Without a light it points straight up
  // with a black colour, so the vector still has length 1 and adds nothing.
  c.lightDir = light ? -glm::normalize(light->direction()) : glm::vec3(0.f, 1.f, 0.f);
  c.lightColor = light ? glm::vec3(light->color()) * light->intensity() : glm::vec3(0.f);
  c.ambient = glm::vec3(env.ambientColor);
  c.fogColor = glm::vec3(env.fogColor);
  c.fogParams = glm::vec4(env.fogStart, env.fogEnd, env.fog ? 1.f : 0.f, 0.f);
  // Another camera may have caused the shadow pass, so a vertex-lit one needs its own 0 here.
  c.shadowStrength = shadows && !vertexLit && light ? light->shadowStrength() : 0.f;
  c.time = static_cast<float>(world.time().time);
  // Reading a texture while drawing into it is undefined in GL, so applyMaterial() is told which
  // one is this camera's target.
  const Texture* unavailable = texture ? texture->colorTexture().get() : nullptr;
  if (c.shadowStrength > 0.f) m_shadowMap->bindTexture(ShaderProgram::kShadowUnit);

  m_drawList.build(world, viewProj, c.eye, vertexLit ? ShaderVariant::VertexLit : ShaderVariant::Default,
                   m_frame, m_settings.mergeStatic ? &m_batcher.drawBatches() : nullptr, m_settings.culling,
                   &m_batcher.movingGroups());
  // A main camera that draws into a texture is not counted as main here: its draws stay out of
  // mainDrawCalls and it gets no debug lines.
  const bool isMain = !texture && &camera == mainCamera(m_cameras);
  ShaderProgram* program = nullptr;
  Material* material = nullptr;
  bool skyDrawn = camera.clearFlags() != ClearFlags::Sky;
  for (const DrawItem& item : m_drawList.items()) {
    // Relies on the items coming in queue order: 2000 and 2450 are drawn first, then the sky, then
    // 3000. Transparent surfaces write no depth, so a sky drawn after them would paint over them,
    // and they need it behind them to blend with.
    if (!skyDrawn && item.queue >= 2500) {
      drawSky(viewProj, env);
      skyDrawn = true;
      // drawSky() changed the program, blending, culling and depth state. Forgetting both makes
      // the next item set them again, even if it matches the one before the sky.
      program = nullptr;
      material = nullptr;
    }
    if (item.program != program) {
      program = item.program;
      // Material uniforms are stored per program, so the same material must be applied again after
      // a switch.
      material = nullptr;
      GpuContext::useProgram(program->id());
      sendCameraUniforms(*program);
    }
    if (item.material != material) {
      material = item.material;
      program->applyMaterial(material, nullptr, unavailable);
      GpuContext::setBlend(material->blend());
      GpuContext::setCull(material->cull());
      // Transparent surfaces are hidden by nearer solid ones but write no depth, so they do not
      // hide what is drawn after them.
      GpuContext::setDepth(true, !material->isTransparent());
    }
    const auto& u = program->uniforms();
    const glm::mat4& m = *item.world;
    if (u.model >= 0) glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(m));
    if (u.normalMatrix >= 0) {
      // The inverse transpose keeps normals at right angles to surfaces under uneven scale:
      // stretching x by 2 scales the normal's x by 0.5. The shared identity is recognised by
      // address, which spares the inverse; an equal matrix stored elsewhere only takes the longer
      // way.
      glm::mat3 normal =
          item.world == &DrawList::identity() ? glm::mat3(1.f) : glm::transpose(glm::inverse(glm::mat3(m)));
      glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    }
    if (u.shadowStrength >= 0) {
      float s = item.receiveShadows ? c.shadowStrength : 0.f;
      // The last value sent is kept on the program, as GL keeps uniforms per program, so it still
      // holds after switching away and back within a camera.
      if (s != program->shadowStrengthSent) {
        glUniform1f(u.shadowStrength, s);
        program->shadowStrengthSent = s;
      }
    }
    item.mesh->draw();
    ++m_stats.drawCalls;
    if (isMain) ++m_stats.mainDrawCalls;
    m_stats.triangles += static_cast<long long>(item.mesh->triangleCount());
  }
  // Covers a list that is empty or has nothing at queue 2500 or above.
  if (!skyDrawn) drawSky(viewProj, env);

  // Drawn before the image effects, which therefore change the lines along with the scene.
  if (isMain && !m_debugLines.empty()) m_lines->draw(m_debugLines, viewProj);

  if (texture) {
    runImageEffects(world, camera, *texture);
  } else if (m_sceneTarget != &m_screen) {
    runImageEffects(world, camera, *m_sceneTarget);
  } else {
    // On the real screen the effects see only this camera's rectangle, so they leave other
    // cameras' parts alone.
    m_cameraScreen.setScreenRect(rect);
    runImageEffects(world, camera, m_cameraScreen);
  }
}

void RenderSystem::runImageEffects(World& world, Camera& camera, RenderTarget& destination) {
  const auto& components = camera.object().components();
  // Going by index with the size read each time stays valid if an effect adds a component to the
  // object.
  for (std::size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c == &camera || !c->isActiveAndEnabled()) continue;
    m_effectSource->resize(destination.width(), destination.height());
    // The source is filled from the destination afresh for each effect, so each one works on the
    // result of the one before.
    m_effectSource->copyOnRead(&destination);
    bool wrote = false;
    try {
      wrote = c->onRenderImage(*m_effectSource, destination);
    } catch (const std::exception& e) {
      log::error(c->type().name + ".onRenderImage on '" + c->object().path() + "': " + e.what());
      // The effect may have changed GL state before it threw, so it is treated as if it had drawn.
      // The error is logged and the remaining effects still run.
      wrote = true;
    }
    // Ends the link to the destination, which belongs to this call; a later read of the source
    // must not copy from it.
    m_effectSource->copyOnRead(nullptr);
    if (wrote) GpuContext::reset();  // an effect may have set GL state behind the cache
  }
}

PixelImage RenderSystem::readPixels() {
  // The window may have changed size since the last frame, so the rectangle is measured again.
  m_screen.setScreenRect(glm::ivec4(0, 0, screenSize().x, screenSize().y));
  return readPixels(m_screen);
}

PixelImage RenderSystem::readPixels(RenderTarget& target) {
  PixelImage image;
  // The empty image doubles as the failure sign that screenshot() checks for.
  if (!GpuContext::owns(m_generation)) return image;
  const glm::ivec4 r = target.rect();
  image.width = r.z;
  image.height = r.w;
  // Widened before multiplying, so a large target cannot overflow int. At four bytes a pixel, 1920
  // x 1080 takes 8,294,400 bytes.
  image.rgba.resize(static_cast<std::size_t>(r.z) * static_cast<std::size_t>(r.w) * 4);
  target.texture();  // a pending copy lands first
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
  // RGBA rows are always a multiple of four bytes, so this alignment adds no padding and the rows
  // fit the buffer exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(r.x, r.y, r.z, r.w, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return image;
}

bool RenderSystem::screenshot(const std::filesystem::path& file) {
  m_screen.setScreenRect(glm::ivec4(0, 0, screenSize().x, screenSize().y));
  return screenshot(file, m_screen);
}

bool RenderSystem::screenshot(const std::filesystem::path& file, RenderTarget& target) {
  PixelImage image = readPixels(target);
  // An empty image is caught first, so the writer never gets one.
  if (image.rgba.empty() || !ImageFile::writePng(file, image)) {
    log::error("screenshot: could not write " + file.string());
    return false;
  }
  return true;
}

}  // namespace engine
