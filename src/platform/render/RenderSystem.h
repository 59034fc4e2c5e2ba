#pragma once
// The renderer. Add it to the World once a GL 3.3 core (or GL ES 3.0)
// context is current; it draws in the World's render step and never swaps
// buffers (the app does, after the UI has drawn over the frame).
//
// Each frame: the light's shadow map (when shadows are on, a camera on the
// default path needs it and the light's shadow strength is above 0), then
// every enabled camera of the world by depth, lowest first, each into its
// target texture or its rectangle of the screen; after each camera, the
// image effects of the components on the camera's object, in component
// order. Debug lines are drawn over the main camera's view and then cleared.
// Below a render scale of 1 the screen cameras draw into a smaller image
// that is then stretched over the screen, before the UI draws at full size.
//
// Draw calls: still, opaque level geometry is merged per material (see
// StaticBatcher.h). Each view draws only what its frustum holds; the shadow
// pass draws only casters whose shadow can fall into the main camera's view
// up to the shadow distance, into a map fitted to that part of the view.
//
// GL state left for the next drawer (the UI): framebuffer 0, viewport on the
// whole screen, no program, no vertex array, depth test, blending, culling
// and scissor off, texture unit 0 active.
//
// The draw path allocates nothing per frame once its lists have grown to the
// scene's size.
//
// One renderer at a time: making a new one starts a new GL generation (see
// GpuContext.h) and an older renderer then draws nothing.

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "platform/engine/System.h"
#include "platform/render/ColoredLine.h"
#include "platform/render/DrawList.h"
#include "platform/render/ImageFile.h"
#include "platform/render/QualityPreset.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/StaticBatcher.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Shader;
class ShaderProgram;
class ShadowMap;
class LineBatch;
struct Environment;

class RenderSystem : public System {
 public:
  // The quality preset's values (see QualityPreset.h) and the renderer's own.
  struct Settings {
    // The high preset's until one is applied.
    float renderScale = QualityPreset{}.renderScale;     // of the screen cameras' pixels, each way (0.25..1)
    bool smoothUpscale = QualityPreset{}.smoothUpscale;  // below scale 1: filtered, or each pixel as a block
    bool perPixelLighting =
        QualityPreset{}.perPixelLighting;                   // off: every camera draws on the vertex-lit path
    bool shadows = QualityPreset{}.shadows;                 // off: no shadow pass, whatever the light says
    int shadowMapSize = QualityPreset{}.shadowMapSize;      // the one size of the shadow map, texels each way
    float shadowDistance = QualityPreset{}.shadowDistance;  // metres of the main view that shadows cover
    bool blendMipLevels = QualityPreset{}.blendMipLevels;   // off: every texture lookup reads one mip level
    float shadowCasterReach = 50.f;                         // metres towards the light a caster may stand
    bool culling = true;      // off draws everything (the reference for culling)
    bool mergeStatic = true;  // merge still level geometry (StaticBatcher.h)
    int modelParts = 16;      // parts a moving model needs to be merged on its own

    // `base` with the preset's values.
    static Settings from(const QualityPreset& preset, Settings base);
  };
  struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;      // every view, main and render-texture cameras
    int mainDrawCalls = 0;  // the main camera's view alone
    long long triangles = 0;
    int shadowCasters = 0;  // objects whose shadows were drawn
    int shadowDrawCalls = 0;
    int mergedRenderers = 0;  // renderers drawn as part of merged meshes
  };

  RenderSystem();
  explicit RenderSystem(Settings settings);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  void render(World& world) override;

  // The default framebuffer's size in pixels (the current window's drawable).
  glm::ivec2 screenSize() const;
  // Image effects need render-to-texture and full-screen passes: always
  // there on GL 3.3 and GL ES 3.0.
  static bool supportsImageEffects() { return true; }

  // The screen (what has been drawn so far this frame, UI included when
  // called after it) or a render target, as RGBA rows from the bottom.
  PixelImage readPixels();
  PixelImage readPixels(RenderTarget& target);
  // Write it as a PNG; false (and a log error) when that fails.
  bool screenshot(const std::filesystem::path& file);
  bool screenshot(const std::filesystem::path& file, RenderTarget& target);

  // Lines to draw over the next frame; the list is cleared after drawing.
  std::vector<ColoredLine>& debugLines() { return m_debugLines; }
  const FrameStats& lastFrame() const { return m_stats; }
  const Settings& settings() const { return m_settings; }
  // Takes effect from the next frame; a new shadow map size makes a new map.
  void setSettings(const Settings& settings);
  void applyQuality(const QualityPreset& preset) { setSettings(Settings::from(preset, m_settings)); }
  // The size of the shadow map's depth texture as GL holds it (0 before
  // the first shadow pass).
  int shadowMapTextureSize() const;
  // The light's view-projection of the last shadow pass (benchmarks' floor).
  glm::mat4 shadowViewProj() const;

  void sceneUnloaded(World& world) override;

 private:
  void renderShadowMap(World& world, const Light& light, const Camera* focusCamera);
  float aspectOf(const Camera& camera) const;
  void renderCamera(World& world, Camera& camera, const Light* light, const Environment& env, bool shadows);
  void sendCameraUniforms(ShaderProgram& p);
  void drawSky(const glm::mat4& viewProj, const Environment& env);
  void runImageEffects(World& world, Camera& camera, RenderTarget& destination);

  Settings m_settings;
  std::uint32_t m_generation = 0;
  std::uint64_t m_frame = 0;
  std::uint64_t m_cameraStamp = 0;
  std::unique_ptr<ShadowMap> m_shadowMap;
  std::unique_ptr<LineBatch> m_lines;
  std::shared_ptr<Shader> m_casterShader;
  std::shared_ptr<Shader> m_skyShader;
  std::shared_ptr<RenderTexture> m_effectSource;
  std::shared_ptr<RenderTexture> m_scaled;  // the screen cameras' image below render scale 1
  bool m_scaledSmooth = true;
  // Whether the screen has a depth buffer (a window made for a preset below
  // scale 1 has none); without one the 3D view is always drawn off-screen.
  bool screenHasDepth();
  // The camera's own path, unless the settings light every view per vertex;
  // only a view lit per pixel looks shadows up.
  bool litPerPixel(const Camera& camera) const;
  bool m_screenDepth = true;
  std::uint32_t m_screenDepthGeneration = 0;
  StaticBatcher m_batcher;
  RenderTarget m_screen;                    // the whole default framebuffer
  RenderTarget m_cameraScreen;              // one camera's rectangle of it
  RenderTarget* m_sceneTarget = &m_screen;  // where screen cameras draw this frame
  std::vector<Camera*> m_cameras;
  DrawList m_drawList;
  std::vector<ColoredLine> m_debugLines;
  FrameStats m_stats;

  // Uniform values of the camera being drawn.
  struct CameraUniforms {
    glm::mat4 viewProj{1.f};
    glm::vec3 eye{0.f};
    glm::vec3 lightDir{0.f, 1.f, 0.f};
    glm::vec3 lightColor{0.f};
    glm::vec3 ambient{0.f};
    glm::vec4 fogParams{0.f};
    glm::vec3 fogColor{0.f};
    float shadowStrength = 0.f;
    float time = 0.f;
  } m_camera;
};

}  // namespace engine
