// The line renderer's ribbon and the diagnostic lines of the F1 view.

#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/render/DiagnosticLines.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"

namespace {

TEST(LineRenderer, BuildsAFlatRibbonThroughItsPointsAndRebuildsOnChange) {
  engine::World world;
  world.loadSceneFromText(R"({"objects": [{"name": "Line", "components": [
      {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 0, 4], [4, 0, 4]], "width": 0.5}]}]})",
                          "fixture.json");
  auto* line = world.findPath("Line")->getComponentPtr<engine::LineRenderer>();
  engine::Mesh* mesh = line->drawMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->triangleCount(), 4u);  // two segments
  // The first segment runs along z at x = 0, so half the width of 0.5 puts the ribbon's edge at x
  // = -0.25. The second runs along x at z = 4, which puts its outer edge at z = 4.25.
  EXPECT_NEAR(mesh->boundsMin().x, -0.25f, 1e-5f);
  EXPECT_NEAR(mesh->boundsMax().z, 4.25f, 1e-5f);
  EXPECT_EQ(mesh->boundsMin().y, 0.f);
  EXPECT_EQ(mesh->boundsMax().y, 0.f);
  for (const auto& v : mesh->vertices()) EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));

  EXPECT_EQ(line->drawMesh(), mesh) << "not rebuilt while nothing changed";
  line->setLoop(true);
  // Closing the loop adds a segment from (4, 0, 4) back to the origin: three segments of two
  // triangles each.
  EXPECT_EQ(line->drawMesh()->triangleCount(), 6u);
  // A single point spans no segment, so the result is a null mesh rather than an empty one, and
  // callers have to check for it.
  line->setPositions({glm::vec3(0.f)});
  EXPECT_EQ(line->drawMesh(), nullptr);
}

TEST(DiagnosticLines, KeptOnlyWhileTheDevelopmentViewIsOnAndForgottenEachFrame) {
  engine::World world;
  engine::DiagnosticLines::drawRay(world, glm::vec3(0.f), glm::vec3(0, 0, 5));  // no system: nothing
  auto& lines = world.addSystem(std::make_unique<engine::DiagnosticLines>());
  engine::DiagnosticLines::drawRay(world, glm::vec3(0.f), glm::vec3(0, 0, 5));
  // The system exists now but visible is still off, so the ray is dropped when it is drawn, not
  // merely hidden.
  EXPECT_TRUE(lines.lines().empty());
  lines.visible = true;
  engine::DiagnosticLines::drawRay(world, glm::vec3(1, 0, 0), glm::vec3(0, 0, 5));
  ASSERT_EQ(lines.lines().size(), 1u);
  // The second vector is an offset from the start, not an end point: (1, 0, 0) + (0, 0, 5) = (1,
  // 0, 5).
  EXPECT_EQ(lines.lines()[0].to, glm::vec3(1, 0, 5));
  EXPECT_EQ(lines.lines()[0].color, engine::DiagnosticLines::kRed);
  world.step(1.f / 60);
  EXPECT_TRUE(lines.lines().empty());
}

}  // namespace
