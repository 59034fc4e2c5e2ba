// What the draw-call savings could break without anyone noticing: merged
// meshes that go stale when game code hides, moves, repaints or removes an
// object; culling that drops something visible (or a shadow thrown from
// outside the view); a shadow map size that is not the one asked for.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "RenderTestKit.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace {

using engine::PixelImage;
using engine::RenderSystem;

// Rows of props in three materials, a bus-like model of parts under one
// root, a tall tower off to the side whose shadow falls into the view, things
// behind the camera, a sun with shadows and a camera.
const char* const kStreet = R"({
  "name": "Street",
  "objects": [
    {"name": "Ground", "scale": [4, 1, 4], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "asphalt"}]},
    {"name": "Props", "children": [
      {"name": "P0", "position": [-3, 0.5, 4], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "red"}]},
      {"name": "P1", "position": [-1, 0.5, 5], "components": [{"type": "MeshRenderer", "mesh": "cylinder", "material": "red"}]},
      {"name": "P2", "position": [1, 0.5, 6], "rotation": [0, 35, 0], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "white"}]},
      {"name": "P3", "position": [3, 0.5, 7], "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "white"}]},
      {"name": "P4", "position": [-2, 0.5, 9], "scale": [1, 2, 1], "components": [{"type": "MeshRenderer", "mesh": "cone", "material": "concrete"}]},
      {"name": "P5", "position": [2, 0.5, 10], "scale": [-1, 1, 1], "components": [{"type": "MeshRenderer", "mesh": "rounded_box", "material": "concrete"}]},
      {"name": "P6", "position": [0, 0.5, 12], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "red"}]},
      {"name": "Tower", "position": [-14, 6, 9], "scale": [1.5, 12, 1.5], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "concrete"}]},
      {"name": "Behind0", "position": [0, 1, -12], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "red"}]},
      {"name": "Behind1", "position": [4, 1, -14], "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "white"}]}
    ]},
    {"name": "Model", "position": [0, 0, 2], "children": [
      {"name": "Body", "position": [0, 0.8, 0], "scale": [1.2, 0.8, 2.4], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "bus_yellow"}]},
      {"name": "Roof", "position": [0, 1.3, 0], "scale": [1.1, 0.2, 2.2], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "white"}]},
      {"name": "Stripe", "position": [0, 0.6, 0], "scale": [1.25, 0.1, 2.3], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "red"}]}
    ]},
    {"name": "Sun", "rotation": [35, 80, 0], "components": [{"type": "Light", "shadowStrength": 0.8}]},
    {"name": "Cam", "tag": "MainCamera", "position": [0, 5, -4], "rotation": [25, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60}]}
  ]
})";

class DrawCallTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_GL(); }

  RenderSystem& start(RenderSystem::Settings settings) {
    renderer = &world.addSystem(std::make_unique<RenderSystem>(settings));
    world.loadSceneFromText(kStreet, "street.json");
    return *renderer;
  }
  PixelImage frames(int n) {
    for (int i = 0; i < n; ++i) world.step(1.f / 60.f);
    return renderer->readPixels();
  }
  engine::Object& object(const std::string& path) { return *world.find(path); }

  rendertest::FixtureAssets assets;
  engine::World world;
  RenderSystem* renderer = nullptr;
};

RenderSystem::Settings with(bool merge, bool cull) {
  RenderSystem::Settings s;
  s.mergeStatic = merge;
  s.culling = cull;
  s.shadowMapSize = 1024;
  return s;
}

// Pixels that differ by more than a trace of rounding (merged vertices are
// worked out on the CPU, the separate ones on the GPU).
int differentPixels(const PixelImage& a, const PixelImage& b) {
  int n = 0;
  for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 24) {
        ++n;
        break;
      }
  return n;
}

// The same scene and the same change, drawn by a renderer that merges and
// by one that does not.
struct Change {
  const char* name;
  std::function<void(engine::World&)> apply;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

class MergedDraws : public ::testing::TestWithParam<Change> {};

TEST_P(MergedDraws, LookTheSameAsSeparateOnesBeforeAndAfterGameCodeChangesAnObject) {
  REQUIRE_GL();
  PixelImage images[2];
  int drawCalls[2] = {0, 0};
  int merged = 0;
  for (int merging = 0; merging < 2; ++merging) {
    rendertest::FixtureAssets assets;
    engine::World world;
    auto& renderer = world.addSystem(std::make_unique<RenderSystem>(with(merging == 1, true)));
    world.loadSceneFromText(kStreet, "street.json");
    for (int i = 0; i < 3; ++i) world.step(1.f / 60.f);  // still for a frame: merged from here on
    if (merging == 1) merged = renderer.lastFrame().mergedRenderers;
    GetParam().apply(world);
    for (int i = 0; i < 2; ++i) world.step(1.f / 60.f);
    images[merging] = renderer.readPixels();
    drawCalls[merging] = renderer.lastFrame().mainDrawCalls;
  }
  EXPECT_GE(merged, 12) << "the still props and the model were not merged";
  EXPECT_LT(drawCalls[1], drawCalls[0]);
  EXPECT_GT(rendertest::colourCount(images[1]), 6u);
  EXPECT_LE(differentPixels(images[0], images[1]), 20) << GetParam().name;
  EXPECT_LT(rendertest::difference(images[0], images[1]), 0.2) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MergedDraws,
    ::testing::Values(
        Change{"nothing", [](engine::World&) {}},
        Change{"hidden", [](engine::World& w) { w.find("Props/P2")->setActive(false); }},
        Change{"moved", [](engine::World& w) { w.find("Props/P3")->setPosition(glm::vec3(-1.f, 2.f, 6.f)); }},
        Change{"repainted",
               [](engine::World& w) {
                 w.find("Props/P0")
                     ->getComponentPtr<engine::MeshRenderer>()
                     ->material()
                     ->setColor(glm::vec4(0.1f, 0.3f, 1.f, 1.f));
               }},
        Change{"shared colour changed",
               [](engine::World& w) {
                 w.find("Props/P1")
                     ->getComponentPtr<engine::MeshRenderer>()
                     ->sharedMaterial()
                     ->setColor(glm::vec4(0.2f, 0.9f, 0.2f, 1.f));
               }},
        Change{"removed", [](engine::World& w) { w.destroy(*w.find("Props/P6")); }},
        Change{"model driven off",
               [](engine::World& w) {
                 // The model moves frame after frame: it leaves the still meshes and,
                 // once its parts keep still on it, is merged in its own space.
                 engine::Object& model = *w.find("Model");
                 for (int i = 0; i < 4; ++i) {
                   model.setPosition(model.position() + glm::vec3(0.3f, 0.f, 0.5f));
                   model.rotate(glm::vec3(0.f, 6.f, 0.f));
                   w.step(1.f / 60.f);
                 }
                 model.setPosition(model.position() + glm::vec3(0.3f, 0.f, 0.5f));
               }},
        Change{"part of the model moved on it",
               [](engine::World& w) { w.find("Model/Roof")->setLocalPosition(glm::vec3(0.f, 1.8f, 0.f)); }},
        Change{"shadow turned off",
               [](engine::World& w) {
                 w.find("Props/P4")->getComponentPtr<engine::MeshRenderer>()->setCastShadows(false);
               }}),
    [](const ::testing::TestParamInfo<Change>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(DrawCallTest, AMovingModelIsMergedInItsOwnSpaceAndFollowsItsRoot) {
  RenderSystem::Settings s = with(true, true);
  s.modelParts = 3;  // the fixture's model is small
  start(s);
  frames(3);
  engine::Object& model = object("Model");
  for (int i = 0; i < 40; ++i) {
    model.setPosition(model.position() + glm::vec3(0.f, 0.f, 0.05f));
    world.step(1.f / 60.f);
  }
  // 10 props (7 in view), the ground and 3 parts, however they are grouped.
  EXPECT_EQ(renderer->lastFrame().mergedRenderers, 14);
  EXPECT_LE(renderer->lastFrame().mainDrawCalls, 7);
}

TEST_F(DrawCallTest, SmallPropsMovingEveryFrameAreDrawnTogetherWhereTheyAre) {
  PixelImage images[2];
  int drawn[2] = {0, 0}, shadowDraws[2] = {0, 0};
  for (int merging = 0; merging < 2; ++merging) {
    rendertest::FixtureAssets assets;
    engine::World world;
    auto& renderer = world.addSystem(std::make_unique<RenderSystem>(with(merging == 1, true)));
    world.loadSceneFromText(kStreet, "street.json");
    for (int i = 0; i < 8; ++i) {
      // Two red props and two white ones turn and slide each frame, like wheels.
      for (const char* path : {"Props/P0", "Props/P1", "Props/P2", "Props/P3"}) {
        engine::Object& o = *world.find(path);
        o.rotate(glm::vec3(0.f, 9.f, 4.f));
        o.setPosition(o.position() + glm::vec3(0.05f, 0.f, 0.1f));
      }
      world.step(1.f / 60.f);
    }
    images[merging] = renderer.readPixels();
    drawn[merging] = renderer.lastFrame().mainDrawCalls;
    shadowDraws[merging] = renderer.lastFrame().shadowDrawCalls;
  }
  EXPECT_LE(drawn[1], drawn[0] - 2) << "the moving props were not drawn together";
  EXPECT_LT(shadowDraws[1], shadowDraws[0]);
  EXPECT_LE(differentPixels(images[0], images[1]), 20);
  EXPECT_LT(rendertest::difference(images[0], images[1]), 0.2);
}

// Without a shadow pass the moving casters are not gathered at all; once
// shadows come back, the moving props throw theirs again, the same as if
// shadows had been on all along.
TEST_F(DrawCallTest, MovingPropsThrowShadowsAgainWhenShadowsComeBack) {
  PixelImage images[2];
  int shadowDraws[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    rendertest::FixtureAssets fixture;
    engine::World w;
    RenderSystem::Settings s = with(true, true);
    s.shadows = run == 0;
    auto& r = w.addSystem(std::make_unique<RenderSystem>(s));
    w.loadSceneFromText(kStreet, "street.json");
    for (int i = 0; i < 8; ++i) {
      if (i == 4) {
        s.shadows = true;
        r.setSettings(s);
      }
      for (const char* path : {"Props/P0", "Props/P1", "Props/P2", "Props/P3"}) {
        engine::Object& o = *w.find(path);
        o.rotate(glm::vec3(0.f, 9.f, 4.f));
        o.setPosition(o.position() + glm::vec3(0.05f, 0.f, 0.1f));
      }
      w.step(1.f / 60.f);
      if (run == 1 && i < 4) {
        EXPECT_EQ(r.lastFrame().shadowDrawCalls, 0);
      }
    }
    images[run] = r.readPixels();
    shadowDraws[run] = r.lastFrame().shadowDrawCalls;
  }
  EXPECT_GT(shadowDraws[1], 0);
  EXPECT_EQ(shadowDraws[1], shadowDraws[0]);
  EXPECT_EQ(differentPixels(images[0], images[1]), 0);
}

TEST_F(DrawCallTest, CullingKeepsEveryVisibleObjectAndEveryShadowThrownIntoTheView) {
  PixelImage images[2];
  int casters[2] = {0, 0}, drawn[2] = {0, 0};
  for (int cull = 0; cull < 2; ++cull) {
    rendertest::FixtureAssets assets;
    engine::World world;
    // Unmerged: culling decides object by object.
    auto& renderer = world.addSystem(std::make_unique<RenderSystem>(with(false, cull == 1)));
    world.loadSceneFromText(kStreet, "street.json");
    world.step(1.f / 60.f);
    images[cull] = renderer.readPixels();
    casters[cull] = renderer.lastFrame().shadowCasters;
    drawn[cull] = renderer.lastFrame().mainDrawCalls;
  }
  EXPECT_LT(drawn[1], drawn[0]) << "nothing was culled from the view";
  EXPECT_LT(casters[1], casters[0]) << "no shadow caster was culled";
  EXPECT_EQ(rendertest::difference(images[0], images[1]), 0.0);
}

TEST_F(DrawCallTest, TheTowerOutsideTheViewStillShadowsIt) {
  // The reference above would pass with a map that misses the tower too:
  // check that its shadow is there at all.
  start(with(false, true));
  const PixelImage withTower = frames(1);
  object("Props/Tower").getComponentPtr<engine::MeshRenderer>()->setCastShadows(false);
  const PixelImage without = frames(1);
  EXPECT_GT(rendertest::brightness(without), rendertest::brightness(withTower) + 0.2);
}

TEST_F(DrawCallTest, TheShadowMapHasTheSizeOfTheSettingAndFollowsTheQualityPreset) {
  for (int size : {512, 1024, 2048}) {
    engine::World w;
    RenderSystem::Settings s;
    s.shadowMapSize = size;
    auto& r = w.addSystem(std::make_unique<RenderSystem>(s));
    w.loadSceneFromText(kStreet, "street.json");
    w.step(1.f / 60.f);
    EXPECT_EQ(r.shadowMapTextureSize(), size);
  }
  start(with(true, true));
  frames(1);
  for (const engine::QualityPreset& preset : engine::QualityPreset::all()) {
    renderer->applyQuality(preset);
    frames(1);
    if (preset.shadows) {
      EXPECT_EQ(renderer->shadowMapTextureSize(), preset.shadowMapSize) << preset.name;
      EXPECT_GT(renderer->lastFrame().shadowDrawCalls, 0) << preset.name;
    } else {
      EXPECT_EQ(renderer->lastFrame().shadowDrawCalls, 0) << preset.name;
    }
  }
}

// The low preset reads one mip level per lookup; the others blend two. A
// preset chosen in play reaches textures that are already on the GPU.
TEST_F(DrawCallTest, TexturesAreMinifiedAsTheQualityPresetSays) {
  start(with(true, true));
  frames(1);
  auto minFilter = [](engine::Texture& t) {
    glBindTexture(GL_TEXTURE_2D, t.glId());
    GLint f = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &f);
    return f;
  };
  auto asphalt = engine::Texture::findByName("asphalt");
  EXPECT_EQ(minFilter(*asphalt), GL_LINEAR_MIPMAP_LINEAR);
  renderer->applyQuality(engine::QualityPreset::of(engine::QualityPreset::Level::Low));
  frames(1);
  EXPECT_EQ(minFilter(*asphalt), GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_EQ(minFilter(*engine::Texture::findByName("grass")), GL_LINEAR_MIPMAP_NEAREST);  // first used now
  renderer->applyQuality(engine::QualityPreset::of(engine::QualityPreset::Level::High));
  frames(1);
  EXPECT_EQ(minFilter(*asphalt), GL_LINEAR_MIPMAP_LINEAR);
}

// A screen without a depth buffer still shows the view at scale 1: it is
// drawn off-screen and copied, and looks as it does on a screen with one.
TEST(ScreenWithoutDepth, TheViewIsDrawnOffScreenAndLooksTheSame) {
  REQUIRE_GL();
  auto draw = [] {
    rendertest::FixtureAssets assets;
    engine::World world;
    auto& renderer = world.addSystem(std::make_unique<RenderSystem>(with(true, true)));
    world.loadSceneFromText(kStreet, "street.json");
    for (int i = 0; i < 3; ++i) world.step(1.f / 60.f);
    return renderer.readPixels();
  };
  const PixelImage withDepth = draw();
  auto& bare = rendertest::GlContext::withoutDepth();
  if (!bare.ready()) GTEST_SKIP() << "no second GL context: " << bare.why();
  bare.makeCurrent();
  const PixelImage without = draw();
  rendertest::GlContext::get().makeCurrent();
  ASSERT_EQ(without.rgba.size(), withDepth.rgba.size());
  EXPECT_LT(differentPixels(withDepth, without), 10);
}

TEST_F(DrawCallTest, WithoutPerPixelLightingTheViewIsTheVertexLitOne) {
  RenderSystem::Settings s = with(true, true);
  s.shadows = false;  // as the low preset: the vertex-lit path has none
  start(s);
  const PixelImage perPixel = frames(2);
  auto camera = object("Cam").getComponent<engine::Camera>();
  camera->setRenderingPath(engine::RenderingPath::VertexLit);
  const PixelImage vertexLit = frames(1);
  camera->setRenderingPath(engine::RenderingPath::Default);
  s.perPixelLighting = false;
  renderer->setSettings(s);
  const PixelImage setting = frames(1);
  EXPECT_EQ(setting.rgba, vertexLit.rgba);
  EXPECT_NE(setting.rgba, perPixel.rgba);
}

TEST_F(DrawCallTest, BelowRenderScaleOneTheViewIsStretchedOverTheWholeScreen) {
  start(with(true, true));
  const PixelImage full = frames(1);
  RenderSystem::Settings half = renderer->settings();
  half.renderScale = 0.5f;
  renderer->setSettings(half);
  const PixelImage scaled = frames(1);
  // The same picture, softer: every corner is drawn and the whole differs only a little.
  EXPECT_LT(rendertest::difference(full, scaled), 12.0);
  for (int x : {0, full.width - 1})
    for (int y : {0, full.height - 1})
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rendertest::pixel(full, x, y)[c], rendertest::pixel(scaled, x, y)[c], 40)
            << x << "," << y;

  // Unfiltered, each pixel of the half-size image covers a 2 x 2 block of the screen.
  half.smoothUpscale = false;
  renderer->setSettings(half);
  const PixelImage blocks = frames(1);
  EXPECT_LT(rendertest::difference(full, blocks), 12.0);
  int split = 0;
  for (int y = 0; y + 1 < blocks.height; y += 2)
    for (int x = 0; x + 1 < blocks.width; x += 2)
      for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
        split +=
            std::memcmp(rendertest::pixel(blocks, x, y), rendertest::pixel(blocks, x + dx, y + dy), 3) != 0;
  EXPECT_EQ(split, 0);
}

}  // namespace
