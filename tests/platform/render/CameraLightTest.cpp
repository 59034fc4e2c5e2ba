/*
 * Loads small scenes from JSON text and checks what the cameras and lights in them make of their
 * fields. A value of the wrong kind stops the load with an error, while a number out of range is
 * logged and replaced, so that scene still loads. The later tests take loaded cameras further:
 * they compare projection matrices over several target shapes and follow the choice of the main
 * camera as cameras are switched off and on.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestNames.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace {

// Wraps one component in the smallest scene that holds it. The text is pasted in as it is, so it
// must be a complete JSON object.
std::string withComponent(const std::string& component) {
  return R"({"objects": [{"name": "Thing", "components": [)" + component + "]}]}";
}

// A component that must not load, and a piece of the error text that shows the right field or rule
// was reported.
struct BadField {
  const char* component;
  const char* message;
};

class BadFieldTest : public ::testing::TestWithParam<BadField> {};

TEST_P(BadFieldTest, IsALoadErrorNamingTheField) {
  engine::World world;
  try {
    world.loadSceneFromText(withComponent(GetParam().component), "bad.json");
    // Reached only if the load did not throw; FAIL also leaves the test at once.
    FAIL() << "must not load";
  } catch (const std::runtime_error& e) {  // a DataError
    EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, BadFieldTest,
    ::testing::Values(BadField{R"({"type": "Camera", "clearFlags": "skybox"})", "clearFlags"},
                      BadField{R"({"type": "Camera", "renderingPath": 2})",
                               "expected 0 (lit, with shadows) or 1"},
                      BadField{R"({"type": "Camera", "fieldOfView": "wide"})", "expected a number"},
                      BadField{R"({"type": "Light", "shadowStrength": "half"})", "shadowStrength"}),
    [](const ::testing::TestParamInfo<BadField>& info) {
      // gtest wants unique names made of letters, digits and underscores, which the raw JSON is
      // not, so the name is built from the text and the case's index.
      return testnames::readable(info.param.component, info.index);
    });

TEST(CameraLightTest, OutOfRangeValuesAreReportedAndReplaced) {
  engine::log::Capture log;
  engine::World world;
  world.loadSceneFromText(R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 0, "nearClip": 5, "farClip": 1}]},
      {"name": "Sun", "components": [{"type": "Light", "shadowStrength": 1.5, "intensity": -2}]}]})",
                          "ranges.json");
  auto* camera = world.find("Cam")->getComponentPtr<engine::Camera>();
  // A field of view of 0 is replaced by 60 and not by the nearest usable angle. The near plane of
  // 5 lies beyond the far plane of 1, and it comes back as 0.3.
  EXPECT_EQ(camera->fieldOfView(), 60.f);
  EXPECT_EQ(camera->nearClip(), 0.3f);
  EXPECT_TRUE(log.contains("Camera on 'Cam': fieldOfView"));
  EXPECT_TRUE(log.contains("Camera on 'Cam': nearClip"));
  auto* light = world.find("Sun")->getComponentPtr<engine::Light>();
  // The light's values go to the nearest bound instead: 1.5 comes down to 1 and the intensity of
  // -2 comes up to 0.
  EXPECT_EQ(light->shadowStrength(), 1.f);
  EXPECT_EQ(light->intensity(), 0.f);
  EXPECT_TRUE(log.contains("Light on 'Sun': shadowStrength 1.5"));

  // Setters clamp as the settings screen and the field-of-view slider expect.
  light->setShadowStrength(0.5f);
  EXPECT_EQ(light->shadowStrength(), 0.5f);
  light->setShadowStrength(-1.f);
  EXPECT_EQ(light->shadowStrength(), 0.f);
  camera->setFieldOfView(200.f);
  // The limit stays below 180 degrees, where the tangent of the half angle has no finite value and
  // the projection would break down.
  EXPECT_EQ(camera->fieldOfView(), 179.f);
  camera->setRenderingPath(engine::RenderingPath::VertexLit);
  EXPECT_EQ(camera->renderingPath(), engine::RenderingPath::VertexLit);
}

// A camera fitted to 16:9 keeps its width on narrower targets and its
// height on wider ones; without the fit the height stays on every target.
TEST(CameraLightTest, FitAspectKeepsTheWidthOnNarrowerTargets) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [
      {"name": "Fit", "components": [{"type": "Camera", "fieldOfView": 40, "fitAspect": 1.7777778}]},
      {"name": "Plain", "components": [{"type": "Camera", "fieldOfView": 40}]}]})",
                          "fit.json");
  auto* fit = world.find("Fit")->getComponentPtr<engine::Camera>();
  auto* plain = world.find("Plain")->getComponentPtr<engine::Camera>();
  const float wide = 16.f / 9.f;
  // All three are narrower than 16:9. At 4:3 the fitted camera has to open its vertical view from
  // 40 to about 51.8 degrees to keep the width.
  for (float aspect : {4.f / 3.f, 16.f / 10.f, 9.f / 16.f}) {
    // [0][0] is 1 / tan(half the horizontal view): equal means the same width.
    EXPECT_NEAR(fit->projectionMatrix(aspect)[0][0], plain->projectionMatrix(wide)[0][0], 1e-4f) << aspect;
    // Without the fit a narrower target raises this entry, at 4:3 from about 1.55 to 2.06, which
    // means less width in view.
    EXPECT_GT(plain->projectionMatrix(aspect)[0][0], plain->projectionMatrix(wide)[0][0])
        << aspect;  // narrower
  }
  // [1][1] is 1 / tan(half the vertical view), so equal values mean the same height. 16:9 itself
  // is the boundary, where the fit changes nothing.
  for (float aspect : {16.f / 9.f, 21.f / 9.f})
    EXPECT_NEAR(fit->projectionMatrix(aspect)[1][1], plain->projectionMatrix(aspect)[1][1], 1e-5f) << aspect;
}

TEST(CameraLightTest, MainCameraIsTheTaggedOneElseTheFirstEnabled) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [
      {"name": "Mirror", "components": [{"type": "Camera", "targetTexture": "main_test_mirror"}]},
      {"name": "Player", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})",
                          "cams.json");
  auto* mirror = world.find("Mirror")->getComponentPtr<engine::Camera>();
  auto* player = world.find("Player")->getComponentPtr<engine::Camera>();
  // Mirror comes first in the scene, so Player can win here only through its tag.
  EXPECT_EQ(engine::Camera::main(), player);
  player->setEnabled(false);
  // Drawing into a texture does not rule a camera out as the fallback.
  EXPECT_EQ(engine::Camera::main(), mirror);
  // This switches off the object and not the camera component, which must count just the same.
  // Player is still disabled, so no camera is left.
  mirror->object().setActive(false);
  EXPECT_EQ(engine::Camera::main(), nullptr);
  player->setEnabled(true);
  EXPECT_EQ(engine::Camera::main(), player);
}

}  // namespace
