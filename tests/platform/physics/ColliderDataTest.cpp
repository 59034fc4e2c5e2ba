// Bad physics data in a scene file is a load error naming the file and the
// JSON path, never a crash or a NaN in the solver.

#include "PhysicsTestKit.h"
#include "platform/engine/Fields.h"

using physicstest::PhysicsTest;

namespace {

// Wraps one faulty component at a time into a scene with a single object and checks that loading
// it throws a DataError with the right path and words. The rows of the table supply the component
// text and both expected fragments. A further test loads valid meshes and built-in shapes and
// measures them with rays cast straight down.
struct BadData {
  const char* name;
  const char* component;
  const char* path;     // expected JSON path in the message
  const char* message;  // expected words
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from PhysicsTest.
class ColliderDataTest : public PhysicsTest, public ::testing::WithParamInterface<BadData> {};

TEST_P(ColliderDataTest, IsALoadErrorNamingFileAndPath) {
  // The component is the only one of the only object, which is why the expected paths start with
  // $.objects[0].components[0].
  const std::string scene =
      std::string(R"({"objects": [{"name": "A", "components": [)") + GetParam().component + "]}]}";
  try {
    world.loadSceneFromText(scene, "fixture.json");
    FAIL() << "loaded";
  } catch (const engine::DataError& e) {
    const std::string what = e.what();
    // The path is joined to the file name before the search, so it has to follow "fixture.json: "
    // directly.
    EXPECT_NE(what.find(std::string("fixture.json: ") + GetParam().path), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
  }
}

// 1e39 is above the largest float, about 3.4e38, so it is refused as not finite and the path names
// the element, size[1]. Zero and negative sizes are reported for the field as a whole. In the mesh
// rows, two indices do not fill a triangle, and index 3 is one past the end of three vertices. The
// names go to gtest unchanged, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Fields, ColliderDataTest,
    ::testing::Values(
        BadData{"ZeroBox", R"({"type": "BoxCollider", "size": [1, 0, 1]})", "$.objects[0].components[0].size",
                "greater than 0"},
        BadData{"NegativeBox", R"({"type": "BoxCollider", "size": [-1, 1, 1]})",
                "$.objects[0].components[0].size", "greater than 0"},
        BadData{"InfiniteBox", R"({"type": "BoxCollider", "size": [1, 1e39, 1]})",
                "$.objects[0].components[0].size[1]", "not finite"},
        BadData{"ZeroRadius", R"({"type": "SphereCollider", "radius": 0})",
                "$.objects[0].components[0].radius", "greater than 0"},
        BadData{"BadAxis", R"({"type": "CapsuleCollider", "direction": 3})",
                "$.objects[0].components[0].direction", "axis"},
        BadData{"ZeroMass", R"({"type": "Rigidbody", "mass": 0})", "$.objects[0].components[0].mass",
                "greater than 0"},
        BadData{"NegativeDrag", R"({"type": "Rigidbody", "drag": -1})", "$.objects[0].components[0].drag",
                "0 or more"},
        BadData{"SteepSlope", R"({"type": "CharacterController", "slopeLimit": 120})",
                "$.objects[0].components[0].slopeLimit", "90"},
        BadData{"BrokenTriangle",
                R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1]})",
                "$.objects[0].components[0].indices", "whole triangles"},
        BadData{"IndexPastTheEnd",
                R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 3]})",
                "$.objects[0].components[0].indices", "3 vertices"},
        BadData{"NegativeIndex",
                R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, -1, 2]})",
                "$.objects[0].components[0].indices", "negative"},
        BadData{"UnknownShape", R"({"type": "MeshCollider", "shape": "cone"})",
                "$.objects[0].components[0].shape", "cone"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ValidMeshAndBuiltInShapesCollide) {
  load(R"([
    {"name": "Floor", "scale": [10, 1, 10], "components": [{"type": "MeshCollider", "shape": "plane"}]},
    {"name": "Ramp", "position": [0, 0, 30], "components": [{"type": "MeshCollider",
      "vertices": [[-5, 0, -5], [5, 0, -5], [-5, 5, 5], [5, 5, 5]], "indices": [0, 2, 1, 1, 2, 3]}]},
    {"name": "Crate", "position": [0, 0, 60], "scale": 2, "components": [{"type": "MeshCollider", "shape": "box"}]}
  ])");
  engine::RaycastHit hit;
  // The ray comes down 1 m inside the corner of the scaled plane and meets y = 0 after 10 m.
  ASSERT_TRUE(physics.raycast({49, 10, 49}, {0, -1, 0}, hit));  // the scaled plane reaches 50 m
  EXPECT_EQ(hit.object.get(), &object("Floor"));
  EXPECT_NEAR(hit.distance, 10.f, 1e-3f);
  // The ramp climbs from y = 0 at z = 25 to y = 5 at z = 35, so at z = 30 its height is 2.5 and
  // the distance 10 - 2.5 = 7.5. The ray meets the edge shared by the two triangles, so a gap
  // between them would show here.
  ASSERT_TRUE(physics.raycast({0, 10, 30}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object.get(), &object("Ramp"));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
  // At scale 2 the top of the box is at y = 1, which leaves 10 - 1 = 9.
  ASSERT_TRUE(physics.raycast({0, 10, 60}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.object.get(), &object("Crate"));
  EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
}

}  // namespace
