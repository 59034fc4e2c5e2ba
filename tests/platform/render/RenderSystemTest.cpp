/*
 * Draws small scenes through a RenderSystem into a hidden GL window and judges the renderer by the
 * pixels read back. A test first makes the GL context current, then loads a scene, draws a
 * reference frame, changes a camera, light, object or image effect, and draws again. Images are
 * compared as wholes, or by single pixels whose colour the scene fixes in advance. A difference of
 * exactly 0.0 means the two frames match byte for byte, which relies on the scene holding still,
 * since drawing a frame also steps the world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RenderTestKit.h"
#include "TempDir.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace {

using engine::PixelImage;
using rendertest::GlContext;

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture yard (ground, boxes, a light, a camera) drawn by a renderer.
class RenderTest : public ::testing::Test {
 protected:
  // Must run before frame(), which uses the renderer pointer set here. The world owns the system;
  // the fixture only borrows it. Text passed in by a test is still loaded under the name
  // yard.json.
  void load(const std::string& text = readFile(rendertest::fixtureDir() + "/yard.json")) {
    renderer = &world.addSystem(std::make_unique<engine::RenderSystem>());
    world.loadSceneFromText(text, "yard.json");
  }
  // The step itself draws, so the read afterwards sees that step's image. Each call moves the
  // world on by a sixtieth of a second and uses up one frame's debug lines.
  PixelImage frame() {
    world.step(1.f / 60.f);
    return renderer->readPixels();
  }
  // Needs a loaded scene with an object named Cam that carries a Camera; a scene given as text has
  // to keep that name if a test calls this.
  engine::Camera& camera() { return *world.find("Cam")->getComponentPtr<engine::Camera>(); }
  engine::Light& light() { return *world.find("Sun")->getComponentPtr<engine::Light>(); }
  engine::Object& add(const std::string& name, const glm::vec3& position, const char* mesh,
                      std::shared_ptr<engine::Material> material) {
    engine::Object& o = world.createObject(name);
    o.setPosition(position);
    auto* r = o.addComponent<engine::MeshRenderer>();
    r->setMesh(engine::Mesh::findByName(mesh));
    r->setSharedMaterial(std::move(material));
    return o;
  }

  // Declared before the world so that the fixture asset roots are set before the world is built
  // and put back only after it is destroyed.
  rendertest::FixtureAssets assets;
  engine::World world;
  // Null until load() has run.
  engine::RenderSystem* renderer = nullptr;
};

TEST_F(RenderTest, TheYardIsDrawnAndShadowsDarkenIt) {
  REQUIRE_GL();
  load();
  EXPECT_EQ(renderer->screenSize(), glm::ivec2(GlContext::kWidth, GlContext::kHeight));
  // Drawn at the shadow strength the scene file gives; the comparisons below need it to lie
  // strictly between 0 and 1.
  const PixelImage half = frame();
  ASSERT_EQ(half.width, GlContext::kWidth);
  EXPECT_GT(rendertest::colourCount(half), 30u) << "sky, ground, boxes and shade";
  EXPECT_GT(renderer->lastFrame().drawCalls, 4);
  EXPECT_GT(renderer->lastFrame().shadowCasters, 0);

  light().setShadowStrength(0.f);
  const PixelImage none = frame();
  EXPECT_EQ(renderer->lastFrame().shadowCasters, 0) << "strength 0 skips the shadow pass";
  // The mean runs over 160 x 120 x 4 = 76800 channel values, so 0.2 needs a summed change above
  // 15360, such as a little over 512 pixels darkened by 10 in red, green and blue.
  EXPECT_GT(rendertest::difference(half, none), 0.2);
  EXPECT_LT(rendertest::brightness(half), rendertest::brightness(none)) << "shadows only take light away";

  light().setShadowStrength(1.f);
  EXPECT_LT(rendertest::brightness(frame()), rendertest::brightness(half))
      << "full strength is darker than half";

  // The vertex-lit path draws no shadows at all, whatever the light says.
  camera().setRenderingPath(engine::RenderingPath::VertexLit);
  // The strength is still 1 here, so a path that did draw shadows would differ from the next
  // frame, taken at 0.
  const PixelImage vertexLitShadowed = frame();
  light().setShadowStrength(0.f);
  const PixelImage vertexLitPlain = frame();
  EXPECT_EQ(rendertest::difference(vertexLitShadowed, vertexLitPlain), 0.0);
  // Both images have strength 0, which leaves the rendering path as the only thing that changed
  // between them.
  EXPECT_GT(rendertest::difference(vertexLitPlain, none), 0.0) << "and lights per vertex, not per pixel";
}

TEST_F(RenderTest, FieldOfViewChangesTheImage) {
  REQUIRE_GL();
  load();
  const PixelImage wide = frame();
  camera().setFieldOfView(25.f);
  const PixelImage narrow = frame();
  EXPECT_GT(rendertest::difference(wide, narrow), 5.0);
  // 60 has to equal the angle in the scene file, because the result must match the first frame
  // exactly.
  camera().setFieldOfView(60.f);
  EXPECT_EQ(rendertest::difference(wide, frame()), 0.0) << "the same view draws the same image";
}

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsAreNotDrawn) {
  REQUIRE_GL();
  load();
  const PixelImage all = frame();
  engine::Object& box = *world.find("BoxA");
  box.setActive(false);
  const PixelImage without = frame();
  EXPECT_GT(rendertest::difference(all, without), 0.5);
  box.setActive(true);
  // The object is active again and only its renderer is off. Matching the inactive case exactly
  // means that any shadow the box cast is gone as well.
  box.getComponentPtr<engine::MeshRenderer>()->setEnabled(false);
  EXPECT_EQ(rendertest::difference(without, frame()), 0.0);
  box.getComponentPtr<engine::MeshRenderer>()->setEnabled(true);
  EXPECT_EQ(rendertest::difference(all, frame()), 0.0);
}

TEST_F(RenderTest, CamerasDrawByDepthIntoTheirViewportRectangles) {
  REQUIRE_GL();
  load();
  // A second camera on the right half, drawn after the main one, looking at
  // the empty sky over a solid clear colour.
  engine::Object& o = world.createObject("Overlay");
  o.setPosition(glm::vec3(0.f, 50.f, 0.f));
  o.rotate(glm::vec3(-90.f, 0.f, 0.f));
  auto* overlay = o.addComponent<engine::Camera>();
  // Left, bottom, width and height as fractions of the screen: on 160 pixels this covers x from 80
  // to 159, so the sample at x = 120 is inside it and the one at x = 40 is outside.
  overlay->setViewport(glm::vec4(0.5f, 0.f, 0.5f, 1.f));
  overlay->setDepth(1.f);
  overlay->setClearFlags(engine::ClearFlags::Color);
  overlay->setClearColor(glm::vec4(0.f, 0.f, 1.f, 1.f));
  const PixelImage image = frame();
  EXPECT_EQ(renderer->lastFrame().cameras, 2);
  const std::uint8_t* right = rendertest::pixel(image, GlContext::kWidth * 3 / 4, GlContext::kHeight / 2);
  EXPECT_EQ(right[0], 0);
  EXPECT_EQ(right[2], 255);
  const std::uint8_t* left = rendertest::pixel(image, GlContext::kWidth / 4, GlContext::kHeight / 2);
  EXPECT_FALSE(left[0] == 0 && left[1] == 0 && left[2] == 255) << "the left half is the main camera's";

  overlay->setDepth(-1.f);  // drawn first, then the main camera covers the whole screen
  const PixelImage under = frame();
  right = rendertest::pixel(under, GlContext::kWidth * 3 / 4, GlContext::kHeight / 2);
  EXPECT_FALSE(right[0] == 0 && right[1] == 0 && right[2] == 255);
}

TEST_F(RenderTest, ACameraRendersIntoARenderTextureThatAMaterialShows) {
  REQUIRE_GL();
  load();
  // The mirror camera sees only its green clear colour; a quad right in
  // front of the main camera shows its texture.
  engine::Object& m = world.createObject("MirrorCam");
  m.setPosition(glm::vec3(0.f, 80.f, 0.f));
  m.rotate(glm::vec3(-90.f, 0.f, 0.f));
  auto* mirror = m.addComponent<engine::Camera>();
  mirror->setTargetTexture(engine::RenderTexture::findByName("test_mirror"));
  // Puts this camera ahead of the main one, so the texture is filled before the quad samples it.
  mirror->setDepth(-1.f);
  mirror->setClearFlags(engine::ClearFlags::Color);
  mirror->setClearColor(glm::vec4(0.f, 1.f, 0.f, 1.f));
  engine::Object& cam = *world.find("Cam");
  engine::Object& quad = add("MirrorQuad", cam.position() + cam.forward() * 1.f, "quad",
                             engine::Material::findByName("test_mirror"));
  // Turned with the camera so that the quad squarely covers the centre pixel sampled below.
  quad.setRotation(cam.rotation());

  // The only frame this test draws: green on the quad can only come from a mirror image made
  // within the same step.
  const PixelImage screen = frame();
  const PixelImage texture = renderer->readPixels(*engine::RenderTexture::findByName("test_mirror"));
  ASSERT_EQ(texture.width, engine::RenderTexture::kDefaultWidth);
  const std::uint8_t* t = rendertest::pixel(texture, texture.width / 2, texture.height / 2);
  EXPECT_EQ(t[1], 255);
  const std::uint8_t* s = rendertest::pixel(screen, GlContext::kWidth / 2, GlContext::kHeight / 2);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 255) << "this frame's mirror image, not last frame's";
  EXPECT_EQ(s[2], 0);
}

// An image effect that inverts, copies or leaves the camera's image.
class TestEffect : public engine::Behaviour {
 public:
  // Invert and Hexagon take the same path in onRenderImage; the material set by the test makes the
  // difference.
  enum class Mode { Invert, Copy, Skip, Hexagon };
  Mode mode = Mode::Skip;
  std::shared_ptr<engine::Material> material;
  int calls = 0;
  // The return value says whether dst was drawn. On false the camera's own image stays on the
  // screen, as the Skip case checks. Invert and Hexagon need the material set beforehand.
  bool onRenderImage(engine::RenderTarget& src, engine::RenderTarget& dst) override {
    ++calls;
    EXPECT_EQ(src.width(), dst.width());
    EXPECT_EQ(src.height(), dst.height());
    switch (mode) {
      case Mode::Skip:
        return false;
      case Mode::Copy:
        engine::Graphics::blit(src, dst);
        return true;
      case Mode::Invert:
      case Mode::Hexagon:
        engine::Graphics::blit(src, dst, material);
        return true;
    }
    // Reached only by a value outside the enum; the cases above all return.
    return false;
  }
};

TEST_F(RenderTest, ImageEffectsDrawTheCamerasImageThroughAMaterial) {
  REQUIRE_GL();
  load();
  const PixelImage plain = frame();
  auto* effect = world.find("Cam")->addComponent<TestEffect>();

  effect->mode = TestEffect::Mode::Skip;
  EXPECT_EQ(rendertest::difference(plain, frame()), 0.0);
  EXPECT_EQ(effect->calls, 1);

  effect->mode = TestEffect::Mode::Copy;
  EXPECT_EQ(rendertest::difference(plain, frame()), 0.0) << "a plain copy reproduces the source";

  // Started before the effect shaders are first drawn with, so that a compile error from either is
  // caught by the check further down.
  engine::log::Capture log;
  effect->mode = TestEffect::Mode::Invert;
  effect->material = engine::Material::findByName("invert");
  const PixelImage inverted = frame();
  // Steps over whole RGBA pixels and leaves alpha out. A channel of 200 must come back as 55, give
  // or take 1 for rounding.
  for (std::size_t i = 0; i < plain.rgba.size(); i += 4)
    for (std::size_t k = 0; k < 3; ++k)
      ASSERT_NEAR(int(inverted.rgba[i + k]), 255 - int(plain.rgba[i + k]), 1) << "pixel " << i / 4;

  effect->mode = TestEffect::Mode::Hexagon;
  effect->material = std::make_shared<engine::Material>(engine::Shader::findByName("Super_Hexagon"));
  effect->material->setFloat("_AlphaHexa", 1.f);
  effect->material->setFloat("_Value", 1.f);
  effect->material->setColor("_BorderColor", glm::vec4(0.75f, 0.75f, 1.f, 1.f));
  effect->material->setColor("_HexaColor", glm::vec4(0.f, 0.5f, 1.f, 1.f));
  effect->material->setFloat("_Radius", 0.1f);
  effect->material->setVector("_ScreenResolution",
                              glm::vec4(GlContext::kWidth, GlContext::kHeight, 0.f, 0.f));
  const PixelImage hexed = frame();
  EXPECT_GT(rendertest::difference(plain, hexed), 2.0);
  EXPECT_FALSE(log.contains("does not compile")) << "Super_Hexagon compiles";

  // The mode is still Hexagon, so an unchanged image shows the effect was passed over and not
  // merely idle.
  effect->setEnabled(false);
  EXPECT_EQ(rendertest::difference(plain, frame()), 0.0) << "a disabled effect is not run";
  EXPECT_TRUE(engine::RenderSystem::supportsImageEffects());
}

TEST_F(RenderTest, ImageEffectsWorkOnRenderTextureCamerasToo) {
  REQUIRE_GL();
  load();
  engine::Object& m = world.createObject("MirrorCam");
  m.setPosition(glm::vec3(0.f, 80.f, 0.f));
  m.rotate(glm::vec3(-90.f, 0.f, 0.f));
  auto* mirror = m.addComponent<engine::Camera>();
  auto target = engine::RenderTexture::findByName("effect_target");
  // A size unlike the window's, so the effect's source and destination must follow the camera's
  // target and not the screen.
  target->resize(64, 32);
  mirror->setTargetTexture(target);
  mirror->setClearFlags(engine::ClearFlags::Color);
  mirror->setClearColor(glm::vec4(0.f, 1.f, 0.f, 1.f));
  auto* effect = m.addComponent<TestEffect>();
  effect->mode = TestEffect::Mode::Invert;
  effect->material = engine::Material::findByName("invert");
  frame();
  const PixelImage image = renderer->readPixels(*target);
  // Stops the test on a wrong width, since pixel() works out its index from the width without a
  // bounds check.
  ASSERT_EQ(image.width, 64);
  const std::uint8_t* p = rendertest::pixel(image, 10, 10);
  // The clear colour (0, 255, 0) inverted is (255, 0, 255).
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 255);
}

TEST_F(RenderTest, ABrokenShaderIsReportedOnceAndDrawsMagenta) {
  REQUIRE_GL();
  // Capturing starts before the scene loads, so messages logged while loading count too.
  engine::log::Capture log;
  load();
  engine::Object& cam = *world.find("Cam");
  engine::Object& panel =
      add("Panel", cam.position() + cam.forward() * 2.f, "quad", engine::Material::findByName("broken"));
  panel.setRotation(cam.rotation());
  add("Plain", glm::vec3(-2.f, 0.5f, 2.f), "box", engine::Material::findByName("missing_texture"));
  const PixelImage image = frame();
  // A second frame with the broken material still in view; the count of 1 below would be 2 if the
  // error were logged per frame.
  frame();
  EXPECT_EQ(log.count("shader 'broken' (render/shaders/broken.glsl) does not compile"), 1u);
  const std::uint8_t* p = rendertest::pixel(image, GlContext::kWidth / 2, GlContext::kHeight / 2);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 255);
  EXPECT_TRUE(log.contains("no texture named \"no_such_texture\""));
}

TEST_F(RenderTest, ScreenshotsAndDebugLines) {
  REQUIRE_GL();
  load(R"({"objects": [{"name": "Cam", "tag": "MainCamera", "position": [0, 0, -5],
           "components": [{"type": "Camera", "clearFlags": "color", "clearColor": "#000000"}]}]})");
  // The line lies five units in front of the camera at its own height, so it crosses the middle of
  // the image.
  renderer->debugLines().push_back(
      {glm::vec3(-10.f, 0.f, 0.f), glm::vec3(10.f, 0.f, 0.f), glm::vec4(0, 1, 0, 1)});
  const PixelImage lined = frame();
  const std::uint8_t* p = rendertest::pixel(lined, GlContext::kWidth / 2, GlContext::kHeight / 2);
  // With 120 rows the centre falls on the edge between rows 59 and 60, and the line may land in
  // either.
  const std::uint8_t* q = rendertest::pixel(lined, GlContext::kWidth / 2, GlContext::kHeight / 2 - 1);
  EXPECT_TRUE(p[1] > 200 || q[1] > 200) << "a green line across the middle";
  EXPECT_TRUE(renderer->debugLines().empty()) << "lines last one frame";
  EXPECT_EQ(rendertest::brightness(frame()), 0.0);

  testtmp::TempDir tmp("screenshot");
  const auto file = tmp / "screen.png";
  // Added again because the earlier frame used up the first line; without it the picture would be
  // plain black and could not show whether the file is upside down or altered.
  renderer->debugLines().push_back(
      {glm::vec3(-10.f, 0.f, 0.f), glm::vec3(10.f, 0.f, 0.f), glm::vec4(0, 1, 0, 1)});
  const PixelImage shown = frame();
  ASSERT_TRUE(renderer->screenshot(file));
  auto read = engine::ImageFile::read(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, shown.width);
  EXPECT_EQ(read->rgba, shown.rgba) << "the file holds what is on the screen, the right way up";
  std::filesystem::remove(file);
}

}  // namespace
