// The hexagon overlay on a real camera: the time it sends, the properties in
// full, the plain copy without the shader, and the material's life.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "effects/Camera_SuperHexagon.h"
#include "platform/engine/World.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTestKit.h"

namespace {

class HexagonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_GL();
    std::ifstream in(rendertest::fixtureDir() + "/yard.json");
    renderer = &world.addSystem(std::make_unique<engine::RenderSystem>());
    world.loadSceneFromText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                            "yard.json");
    // Taken before the effect is added: the picture that the pass-through and switched-off tests
    // compare against.
    plain = frame();
    effect = world.find("Cam")->addComponent<Camera_SuperHexagon>();
  }
  engine::PixelImage frame(float dt = 1.f / 60.f) {
    world.step(dt);
    return renderer->readPixels();
  }
  // Reads what the shader was given and not the component's own TimeX, so it needs a live
  // material.
  float sentTime() const { return effect->SCMaterial->getFloat("_TimeX"); }

  // The world owns the renderer and the effect that the raw pointers below refer to. Members are
  // destroyed in reverse, so the assets outlast the world.
  rendertest::FixtureAssets assets;
  engine::World world;
  engine::RenderSystem* renderer = nullptr;
  engine::PixelImage plain;
  Camera_SuperHexagon* effect = nullptr;
};

TEST_F(HexagonTest, SendsEveryPropertyAndTheTimeThatWrapsAbove100) {
  effect->HexaSize = 3.f;
  effect->center = {0.3f, 0.6f};
  const engine::PixelImage hexed = frame(0.02f);
  ASSERT_TRUE(effect->SCShader);
  ASSERT_TRUE(effect->SCMaterial);
  EXPECT_EQ(effect->SCMaterial->hideFlags(), 61);
  EXPECT_FLOAT_EQ(sentTime(), 1.02f);  // starts from 1.0
  const engine::Material& m = *effect->SCMaterial;
  EXPECT_FLOAT_EQ(m.getFloat("_Value"), 3.f);
  EXPECT_FLOAT_EQ(m.getFloat("_PositionX"), 0.3f);
  EXPECT_FLOAT_EQ(m.getFloat("_PositionY"), 0.6f);
  EXPECT_FLOAT_EQ(m.getFloat("_Radius"), 0.25f);
  EXPECT_FLOAT_EQ(m.getFloat("_BorderSize"), 1.f);
  EXPECT_EQ(m.getColor("_BorderColor"), glm::vec4(0.75f, 0.75f, 1.f, 1.f));
  EXPECT_EQ(m.getColor("_HexaColor"), glm::vec4(0.f, 0.5f, 1.f, 1.f));
  EXPECT_FLOAT_EQ(m.getFloat("_AlphaHexa"), 1.f);
  EXPECT_FLOAT_EQ(m.getFloat("_SpotSize"), 2.5f);
  EXPECT_EQ(m.getVector("_ScreenResolution"),
            glm::vec4(rendertest::GlContext::kWidth, rendertest::GlContext::kHeight, 0.f, 0.f));
  EXPECT_GT(rendertest::difference(plain, hexed), 2.0);

  struct Step {
    float dt;
    float sent;
  };
  // Walks the clock across its limit: 99.95 stays while no time passes, 0.04 brings 99.99, and
  // 0.02 more would be 100.01, above 100, so 0 is sent and not the remainder 0.01. The next 0.5
  // counts on from 0.
  effect->TimeX = 99.95f;
  for (const Step& s :
       {Step{0.f, 99.95f}, Step{0.f, 99.95f}, Step{0.04f, 99.99f}, Step{0.02f, 0.f}, Step{0.5f, 0.5f}}) {
    frame(s.dt);
    EXPECT_NEAR(sentTime(), s.sent, 1e-4f) << "after a frame of " << s.dt << " s";
  }
}

TEST_F(HexagonTest, WithoutTheShaderTheImagePassesThroughAndNoMaterialIsMade) {
  frame();
  effect->SCShader = nullptr;  // as when no shader of that name exists
  // The first frame left a material behind. Switching off and on drops it, so the effect has to
  // look for a shader again and cannot go on with the old material.
  effect->setEnabled(false);
  effect->setEnabled(true);
  EXPECT_FALSE(effect->SCMaterial);
  EXPECT_EQ(rendertest::difference(plain, frame()), 0.0);
  EXPECT_FALSE(effect->SCMaterial);
}

TEST_F(HexagonTest, DisablingDestroysTheMaterialAndEnablingMakesAFreshOne) {
  frame();
  // A weak pointer watches the material without keeping it alive; a shared one would itself
  // prevent the destruction being tested.
  std::weak_ptr<engine::Material> first = effect->SCMaterial;
  ASSERT_FALSE(first.expired());
  effect->setEnabled(false);
  EXPECT_TRUE(first.expired());  // at once, not at the end of the frame
  const engine::PixelImage off = frame();
  EXPECT_EQ(rendertest::difference(plain, off), 0.0);
  // Set while there is no material, so 0.4 can only arrive if the new material is sent the
  // properties afresh.
  effect->Radius = 0.4f;
  effect->setEnabled(true);
  frame();
  ASSERT_TRUE(effect->SCMaterial);
  EXPECT_FLOAT_EQ(effect->SCMaterial->getFloat("_Radius"), 0.4f);
  EXPECT_EQ(effect->SCMaterial->hideFlags(), 61);
}

}  // namespace
