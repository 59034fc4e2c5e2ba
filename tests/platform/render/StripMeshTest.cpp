// The strip mesh a level draws its road, lines and kerbs with: dashes where
// they belong, faces that face outwards, bad strips a load error.

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/StripMesh.h"

namespace {

std::unique_ptr<engine::StripMesh> strips(std::vector<engine::Strip> s, float dash = 0.f, float gap = 0.f) {
  auto m = std::make_unique<engine::StripMesh>();
  m->width = 0.5f;
  m->height = 0.1f;
  m->dash = dash;
  m->gap = gap;
  m->strips = std::move(s);
  return m;
}

std::size_t boxes(const engine::Mesh& m) { return m.vertices().size() / 20; }  // 5 faces of 4 corners a box

TEST(StripMesh, SolidAndDashedStripsMakeTheirBoxes) {
  struct Case {
    const char* what;
    float length, dash, gap;
    std::size_t boxes;
    float lastEnd;  // where the last box ends along the strip
  };
  for (Case c :
       {Case{"solid", 10.f, 0.f, 0.f, 1, 10.f}, Case{"dashes ending on a dash", 10.f, 2.f, 2.f, 3, 10.f},
        Case{"last dash cut", 9.f, 2.f, 2.f, 3, 9.f}, Case{"ending in a gap", 7.f, 2.f, 2.f, 2, 6.f}}) {
    auto mesh = strips({engine::Strip{0, 0, 0, c.length}}, c.dash, c.gap)->buildMesh();
    EXPECT_EQ(boxes(*mesh), c.boxes) << c.what;
    EXPECT_NEAR(mesh->boundsMax().z, c.lastEnd, 1e-4f) << c.what;
    EXPECT_NEAR(mesh->boundsMin().z, 0.f, 1e-4f) << c.what;
    EXPECT_NEAR(mesh->boundsMax().x - mesh->boundsMin().x, 0.5f, 1e-4f) << c.what;
    EXPECT_NEAR(mesh->boundsMax().y, 0.1f, 1e-4f) << c.what;
  }
}

TEST(StripMesh, OwnWidthAndHeightAndFacesPointOutwards) {
  // A diagonal strip 2 m wide standing from y = 1: every triangle turns
  // counter-clockwise about its normal (left-handed, seen from outside) and
  // its normal points away from the box centre.
  auto mesh = strips({engine::Strip{0, 0, 3, 4, 2.f, 1.f}})->buildMesh();
  EXPECT_NEAR(mesh->boundsMin().y, 1.f, 1e-4f);
  EXPECT_NEAR(mesh->boundsMax().y, 1.1f, 1e-4f);
  glm::vec3 centre(1.5f, 1.05f, 2.f);
  const auto& v = mesh->vertices();
  const auto& idx = mesh->indices();
  ASSERT_EQ(idx.size() % 3, 0u);
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    const auto &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
    glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    EXPECT_LT(glm::dot(face, a.normal), 0.f)
        << "triangle " << t / 3;  // clockwise in a right-handed cross = CCW here
    EXPECT_GT(glm::dot(a.normal, (a.position + b.position + c.position) / 3.f - centre), 0.f)
        << "triangle " << t / 3;
  }
}

TEST(StripMesh, TopFacesTakeTheirUvFromThePosition) {
  auto m = strips({engine::Strip{0, 0, 0, 20}});
  m->uvSize = 10.f;
  auto mesh = m->buildMesh();
  for (const auto& v : mesh->vertices())
    if (v.normal.y > 0.5f) {
      EXPECT_NEAR(v.uv.x, v.position.x / 10.f, 1e-5f);
      EXPECT_NEAR(v.uv.y, v.position.z / 10.f, 1e-5f);
    }
}

TEST(StripMesh, TooManyDashesAreLeftOutWithALine) {
  engine::log::Capture log{true};
  auto mesh = strips({engine::Strip{0, 0, 0, 1000}, engine::Strip{0, 0, 0, 1}}, 0.001f, 0.f)->buildMesh();
  EXPECT_EQ(boxes(*mesh), 1000u);  // the short strip, in 1 mm dashes
  EXPECT_TRUE(log.contains("too many to draw"));
}

TEST(StripMesh, BadStripsAreLoadErrors) {
  struct Case {
    const char* strip;
    const char* expected;
  };
  for (Case c :
       {Case{"[1, 2, 3]", "$.objects[0].components[0].strips[0]: expected [x0, z0, x1, z1]"},
        Case{"[0, 0, 1, 1, 0]", "$.objects[0].components[0].strips[0][4]: a strip's width must be above 0"},
        Case{"[0, 0, 1, \"x\"]", "$.objects[0].components[0].strips[0][3]: expected a number"}}) {
    engine::World world;
    try {
      world.loadSceneFromText(
          std::string(R"({"objects": [{"name": "A", "components": [{"type": "StripMesh", "strips": [)") +
              c.strip + "]}]}]}",
          "strips.json");
      ADD_FAILURE() << "no error for " << c.strip;
    } catch (const engine::DataError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("strips.json: ") + c.expected), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
