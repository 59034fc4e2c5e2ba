// The scene animators: rotate, pendulumrotate, lookattarget and the two
// flipbooks, with the load errors that keep their grids and rates sound.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "world/SpriteSheet.h"
#include "world/Texture_Animate.h"
#include "world/rotate.h"

namespace {

// Builds small scenes from JSON text, steps the world by hand with chosen frame times and reads
// back rotations and texture offsets. The scene under test needs no assets of its own beyond the
// meshes and materials it names. Time passes only through world.step, so a test decides exactly
// when a frame falls and can tell per-frame motion from motion that follows the clock. The
// load-error cases at the end use a separate fixture with a world of their own, since their scenes
// must fail to load.
class SceneAnimatorTest : public ::testing::Test {
 protected:
  engine::World world;
  engine::log::Capture log{true};

  // Takes the objects as a comma-separated list without the surrounding brackets, which are added
  // here.
  void load(const std::string& objects) {
    world.loadSceneFromText(R"({"objects": [)" + objects + "]}", "fixture.json");
  }
  engine::Object& object(const std::string& path) { return *world.findPath(path); }
  // Asks the renderer each time, so the result follows the renderer when a flipbook swaps in its
  // private copy.
  engine::Material& materialOf(const std::string& path) {
    return *object(path).getComponentPtr<engine::MeshRenderer>()->sharedMaterial();
  }
  glm::vec2 offsetOf(const std::string& path) { return materialOf(path).getTextureOffset("_MainTex"); }
};

TEST_F(SceneAnimatorTest, RotateTurnsAQuarterPerFrameWhateverTheFrameTime) {
  load(R"({"name": "Fan", "components": [{"type": "rotate", "y": 90}]},
          {"name": "Still", "rotation": [0, 30, 0], "components": [{"type": "pendulumrotate"}]})");
  // Forward directions after each frame. Starting from +Z, quarter turns about Y lead to +X, -Z,
  // -X and back to +Z.
  const glm::vec3 expected[] = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
  const glm::quat still = object("Still").rotation();
  int frame = 0;
  // The frame times differ by up to 500 times, so a turn scaled by time would miss the expected
  // directions at once.
  for (float dt : {1.f / 60.f, 0.5f, 0.001f, 1.f / 30.f}) {
    world.step(dt);
    const glm::vec3 f = object("Fan").forward();
    EXPECT_NEAR(glm::distance(f, expected[frame]), 0.f, 1e-4f) << "frame " << frame;
    ++frame;
  }
  // A pendulumrotate with no fields set leaves the object's own 30 degrees exactly as loaded.
  EXPECT_EQ(object("Still").rotation(), still);
}

TEST_F(SceneAnimatorTest, LookAtTargetFacesTheObjectNamedPFoundOnce) {
  load(R"({"name": "P", "position": [10, 0, 0]},
          {"name": "Head", "components": [{"type": "lookattarget"}]})");
  world.step(1.f / 60);
  EXPECT_NEAR(object("Head").forward().x, 1.f, 1e-4f);
  // Moves P after it has been found: Head must follow the object itself, not the place where it
  // first stood.
  object("P").setPosition({0, 0, -10});
  world.step(1.f / 60);
  EXPECT_NEAR(object("Head").forward().z, -1.f, 1e-4f);
}

// A 5 x 5 sheet at 10 frames per second on its own material.
const char* kFlipbook = R"({"name": "Water", "components": [
  {"type": "MeshRenderer", "mesh": "plane", "material": "water_flipbook"},
  {"type": "Texture_Animate", "RunOnce": %s}]},
  {"name": "Plain", "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "water_flipbook"}]})";

std::string flipbook(bool runOnce) {
  char text[512];
  // The result must fit in 511 characters; snprintf would cut a longer template and leave broken
  // JSON.
  std::snprintf(text, sizeof text, kFlipbook, runOnce ? "true" : "false");
  return text;
}

TEST_F(SceneAnimatorTest, FlipbookRunsTheCellsFromTheTopRowForOnePass) {
  load(flipbook(true));
  auto& anim = *object("Water").getComponentPtr<Texture_Animate>();
  // 25 cells at 10 per second take 2.5 seconds.
  EXPECT_FLOAT_EQ(anim.RunTimeInSeconds(), 2.5f);
  world.step(0.f);  // the start step makes the private copy
  ASSERT_TRUE(anim.materialCopy);
  EXPECT_EQ(object("Water").getComponentPtr<engine::MeshRenderer>()->sharedMaterial(), anim.materialCopy);
  // Plain names the same material, so it shows whether the flipbook writes to the shared one or to
  // its copy.
  EXPECT_NE(&materialOf("Plain"), anim.materialCopy.get());
  EXPECT_EQ(materialOf("Water").getTextureScale("_MainTex"), glm::vec2(0.2f, 0.2f));
  // The first cell went to the loaded material before the copy; the copy starts from it.
  EXPECT_NEAR(offsetOf("Water").x, 0.f, 1e-6f);
  // Offsets count from the bottom of the texture, so the top row of five starts at 1 - 0.2 = 0.8.
  EXPECT_NEAR(offsetOf("Water").y, 0.8f, 1e-6f);

  // Holds one entry per change of cell, beginning with the cell already showing.
  std::vector<glm::vec2> seen{offsetOf("Water")};
  for (int i = 0; i < 400; ++i) {  // 4 s at 100 frames per second
    world.step(0.01f);
    if (offsetOf("Water") != seen.back()) seen.push_back(offsetOf("Water"));
  }
  // One entry per cell: the pass skips none, and in the 1.5 seconds left after it nothing starts
  // over. The indexing below relies on this size.
  ASSERT_EQ(seen.size(), 25u);
  EXPECT_NEAR(seen[1].x, 0.2f, 1e-6f);
  EXPECT_NEAR(seen[5].x, 0.f, 1e-6f);
  // Entry 5 is the first cell of the second row: back to column 0 and one row down, 0.8 - 0.2 =
  // 0.6.
  EXPECT_NEAR(seen[5].y, 0.6f, 1e-6f);
  EXPECT_NEAR(seen.back().x, 0.8f, 1e-6f);  // the bottom-right cell stays
  EXPECT_NEAR(seen.back().y, 0.f, 1e-6f);
  EXPECT_EQ(materialOf("Plain").getTextureScale("_MainTex"), glm::vec2(1.f, 1.f));
}

TEST_F(SceneAnimatorTest, LoopingFlipbookShowsTheTopLeftCellOneStepAfterTheLast) {
  load(flipbook(false));
  world.step(0.f);
  double lastAt = -1.0, firstAgainAt = -1.0;
  // At most 3 seconds, enough for the 2.5-second pass and the step back to the first cell.
  for (int i = 0; i < 300 && firstAgainAt < 0.0; ++i) {
    world.step(0.01f);
    const glm::vec2 o = offsetOf("Water");
    // Keeps the first sighting only. The cell stays for about ten steps, and moving lastAt along
    // with it would shrink the measured gap.
    if (std::abs(o.x - 0.8f) < 1e-6f && std::abs(o.y) < 1e-6f && lastAt < 0.0) lastAt = world.time().time;
    // The top-left cell also shows at the start, so it counts only once the last cell has been
    // seen.
    if (lastAt >= 0.0 && std::abs(o.x) < 1e-6f && std::abs(o.y - 0.8f) < 1e-6f)
      firstAgainAt = world.time().time;
  }
  ASSERT_GE(lastAt, 0.0);
  ASSERT_GE(firstAgainAt, 0.0);
  // One cell lasts 0.1 seconds. Both moments are seen only at steps of 0.01, hence a tolerance of
  // just over one step.
  EXPECT_NEAR(firstAgainAt - lastAt, 0.1, 0.011);
}

TEST_F(SceneAnimatorTest, SpriteSheetFollowsTheSceneClockAndWritesOnlyOnChange) {
  // Sign is the working 4 x 2 sheet; Single keeps the default grid, and Bare has no renderer to
  // write to.
  load(R"({"name": "Sign", "components": [
            {"type": "MeshRenderer", "mesh": "quad", "material": "billboard_sheet"},
            {"type": "SpriteSheet", "_uvTieX": 4, "_uvTieY": 2, "_fps": 10}]},
          {"name": "Single", "components": [
            {"type": "MeshRenderer", "mesh": "quad", "material": "billboard_sheet"},
            {"type": "SpriteSheet"}]},
          {"name": "Bare", "components": [{"type": "SpriteSheet"}]})");
  auto* sign = object("Sign").getComponentPtr<SpriteSheet>();
  struct Sample {
    double at;
    int index;
    glm::vec2 offset;
  };
  // At 0.45 seconds 4.5 cells have passed: index 4, the first of the lower row, at y 0. At 0.85 it
  // is cell 8, which wraps to 0 in the top row, at y 0.5. Both times fall midway through a cell,
  // so rounding cannot tip the index.
  const Sample samples[] = {{0.45, 4, {0.f, 0.f}}, {0.85, 0, {0.f, 0.5f}}};
  double t = 0.0;
  for (const auto& s : samples) {
    // The small margin absorbs rounding in the sum of 0.05 steps, which could otherwise add one
    // step too many.
    while (t < s.at - 1e-9) {
      world.step(0.05f);
      t += 0.05;
    }
    EXPECT_NEAR(world.time().timeSinceLevelLoad, s.at, 1e-4);
    EXPECT_EQ(sign->_lastIndex, s.index);
    const glm::vec2 o =
        object("Sign").getComponentPtr<engine::MeshRenderer>()->material()->getTextureOffset("_MainTex");
    EXPECT_NEAR(o.x, s.offset.x, 1e-6f);
    EXPECT_NEAR(o.y, s.offset.y, 1e-6f);
  }
  // 1 x 1: always cell 0 at (0, 0), scale (1, 1).
  auto single = object("Single").getComponentPtr<engine::MeshRenderer>()->material();
  EXPECT_EQ(single->getTextureOffset("_MainTex"), glm::vec2(0.f));
  EXPECT_EQ(single->getTextureScale("_MainTex"), glm::vec2(1.f));
  single->setTextureOffset("_MainTex", {0.3f, 0.3f});  // a write after the first would undo this
  world.step(0.05f);
  EXPECT_EQ(single->getTextureOffset("_MainTex"), glm::vec2(0.3f));
  // No renderer: off for good.
  EXPECT_FALSE(object("Bare").getComponentPtr<SpriteSheet>()->enabled());
}

// The name is the field the error must mention and also serves as the test's name, so it has to be
// unique among the cases.
struct BadGrid {
  const char* name;
  const char* component;
};

// GoogleTest calls this to show a parameter; without it the struct would be printed as raw bytes.
void PrintTo(const BadGrid& b, std::ostream* os) { *os << b.component; }

class FlipbookLoadErrors : public ::testing::TestWithParam<BadGrid> {};

TEST_P(FlipbookLoadErrors, NameTheFileAndTheField) {
  engine::World world;
  const std::string text =
      std::string(R"({"objects": [{"name": "Sign", "components": [)") + GetParam().component + "]}]}";
  try {
    world.loadSceneFromText(text, "levels/level_07.json");
    // Reached only when the bad scene loads. FAIL returns from the test and does not throw, so the
    // handler below does not catch it.
    FAIL() << "loaded";
  } catch (const engine::DataError& e) {
    const std::string what = e.what();
    // A search limited to position 0 that finds the path there means the message begins with it.
    EXPECT_EQ(what.rfind("levels/level_07.json", 0), 0u) << what;
    EXPECT_NE(what.find(GetParam().name), std::string::npos) << what;
  }
}

// Each case spoils a single field, with zero or a negative number, so the field named in the error
// can only be that one.
INSTANTIATE_TEST_SUITE_P(Cases, FlipbookLoadErrors,
                         ::testing::Values(BadGrid{"Columns", R"({"type": "Texture_Animate", "Columns": 0})"},
                                           BadGrid{"Rows", R"({"type": "Texture_Animate", "Rows": -2})"},
                                           BadGrid{"FramesPerSecond",
                                                   R"({"type": "Texture_Animate", "FramesPerSecond": 0})"},
                                           BadGrid{"_uvTieX", R"({"type": "SpriteSheet", "_uvTieX": 0})"},
                                           BadGrid{"_uvTieY", R"({"type": "SpriteSheet", "_uvTieY": 0})"},
                                           BadGrid{"_fps", R"({"type": "SpriteSheet", "_fps": -1})"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
