/*
 * Checks the built-in meshes found by name, the index checks in the Mesh constructor and the way
 * scene data refers to meshes. One parameterised test runs over a table of shapes, compares their
 * bounds with the table, then walks the triangles to see that winding, outward direction and
 * vertex normals agree. The other tests cover refusals: null for an unknown name, an exception for
 * bad indices and a load error for a scene that names an unknown mesh.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

using engine::Mesh;

struct PrimitiveCase {
  const char* name;
  glm::vec3 min;
  glm::vec3 max;
  // Closed bodies: every face points away from the centre. Flat ones: every
  // face points along `facing`.
  bool closed;
  // Read only when closed is false, so the closed shapes leave it empty in the table.
  glm::vec3 facing;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasTheDocumentedSizeAndFacesOutward) {
  const PrimitiveCase& c = GetParam();
  auto mesh = Mesh::findByName(c.name);
  ASSERT_TRUE(mesh) << c.name;
  EXPECT_EQ(mesh, Mesh::findByName(c.name)) << "one shared mesh per name";
  ASSERT_GT(mesh->triangleCount(), 0u);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(mesh->boundsMin()[axis], c.min[axis], 1e-4f) << c.name << " axis " << axis;
    EXPECT_NEAR(mesh->boundsMax()[axis], c.max[axis], 1e-4f) << c.name << " axis " << axis;
  }
  const auto& v = mesh->vertices();
  const auto& idx = mesh->indices();
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    const glm::vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, d = v[idx[t + 2]].position;
    // Counter-clockwise on screen seen from outside, in a left-handed world:
    // the right-handed cross product points inwards.
    const glm::vec3 front = -glm::cross(b - a, d - a);
    // A collapsed triangle has a zero vector here and would fail the next check as facing inwards,
    // so it is reported separately first.
    ASSERT_GT(glm::length(front), 0.f) << c.name << ": degenerate triangle " << t / 3;
    const glm::vec3 centroid = (a + b + d) / 3.f;
    // For a flat shape the centroid minus the centre lies in the surface itself, making the dot
    // product zero whichever way it faces; that is why those rows give a direction.
    const glm::vec3 out = c.closed ? centroid - mesh->boundsCenter() : c.facing;
    ASSERT_GT(glm::dot(front, out), 0.f) << c.name << ": triangle " << t / 3 << " faces inwards";
    // Smooth shapes have vertex normals that lean away from the face, so they only have to be on
    // its front side, not equal to it.
    for (std::uint32_t k : {idx[t], idx[t + 1], idx[t + 2]})
      ASSERT_GT(glm::dot(v[k].normal, front), 0.f) << c.name << ": normal disagrees with the winding";
  }
}

// The last argument names each case after its mesh. GoogleTest needs these names to be unique and
// made of letters, digits and underscores, so new rows must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Meshes, PrimitiveTest,
    ::testing::Values(PrimitiveCase{"box", glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
                      PrimitiveCase{"rounded_box", glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
                      PrimitiveCase{"rounded_box_low", glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
                      PrimitiveCase{"cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true, {}},
                      PrimitiveCase{"cylinder_low", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true, {}},
                      PrimitiveCase{"sphere", glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
                      PrimitiveCase{"sphere_low", glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
                      PrimitiveCase{"capsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true, {}},
                      PrimitiveCase{"cone", glm::vec3(-0.5f), glm::vec3(0.5f), true, {}},
                      PrimitiveCase{"plane", {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}, false, {0.f, 1.f, 0.f}},
                      PrimitiveCase{"quad", {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, false, {0.f, 0.f, -1.f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshTest, UnknownNamesAndBadIndicesAreRefused) {
  EXPECT_EQ(Mesh::findByName("teapot"), nullptr);
  std::vector<engine::MeshVertex> three(3);
  // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(Mesh("bad", three, {0, 1, 3}), std::invalid_argument);
  // Two indices do not make a whole triangle; the count has to be a multiple of three.
  EXPECT_THROW(Mesh("bad", three, {0, 1}), std::invalid_argument);
}

TEST(MeshTest, SceneDataNamesMeshesAndAnUnknownOneIsALoadError) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [{"name": "Pole", "components": [
      {"type": "MeshRenderer", "mesh": "cylinder", "material": null}]}]})",
                          "fixture.json");
  auto* renderer = world.find("Pole")->getComponentPtr<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->mesh(), Mesh::findByName("cylinder"));

  try {
    world.loadSceneFromText(R"({"objects": [{"name": "Pot", "components": [
        {"type": "MeshRenderer", "mesh": "teapot"}]}]})",
                            "teapot.json");
    FAIL() << "an unknown mesh must not load";
  } catch (const std::runtime_error& e) {  // a DataError
    // The message must name both the source passed to the load and the missing mesh, so that a
    // scene's author can find the entry.
    EXPECT_NE(std::string(e.what()).find("teapot.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("no mesh named 'teapot'"), std::string::npos) << e.what();
  }
}

}  // namespace
