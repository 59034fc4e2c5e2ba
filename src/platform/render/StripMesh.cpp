/*
 * Turns the strips of a scene description into one mesh of boxes without bottoms. Loading marks an
 * omitted width or y with an out-of-range value, which buildMesh later replaces with the
 * component's own. buildMesh also cuts strips into dashes and has addBox append each piece to
 * shared vertex and index lists. awake builds once and hands the result to the MeshRenderer on the
 * same object, so fields changed afterwards do not show until a new mesh is built and set.
 */
#include "platform/render/StripMesh.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTypes.h"

namespace engine {

void FieldTraits<Strip>::load(Strip& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() < 4 || j.size() > 6)
    ctx.fail("expected [x0, z0, x1, z1], [x0, z0, x1, z1, width] or [x0, z0, x1, z1, width, y]");
  // The last two defaults mean "not given" and survive when the array is short: [0, 0, 10, 0, 0.5]
  // sets the width but leaves y at -1e9.
  float v[6] = {0, 0, 0, 0, -1, -1e9f};
  for (std::size_t i = 0; i < j.size(); ++i) {
    ctx.push(i);
    v[i] = loadFloat(j[i], ctx);
    if (i == 4 && v[i] <= 0.f) ctx.fail("a strip's width must be above 0");
    ctx.pop();
  }
  out = Strip{v[0], v[1], v[2], v[3], v[4], v[5]};
}

namespace {

// One box from a to b (XZ), `half` across, from y0 to y1; no bottom face.
void addBox(std::vector<MeshVertex>& vs, std::vector<std::uint32_t>& is, glm::vec2 a, glm::vec2 b, float half,
            float y0, float y1, float uvSize) {
  // a and b must differ, or normalize yields NaN; buildMesh skips strips that are too short.
  glm::vec2 along = glm::normalize(b - a);
  glm::vec2 across(along.y, -along.x);  // the right of `along`, seen from above
  // The corners run round the outline, so each neighbouring pair is one side. From (0, 0) to (0,
  // 10) with half 1 they are (-1, 0), (1, 0), (1, 10), (-1, 10).
  glm::vec2 c[4] = {a - across * half, a + across * half, b + across * half, b - across * half};
  auto quad = [&](glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 n, bool top) {
    // Each face gets four vertices of its own, since faces meeting at an edge need different
    // normals.
    auto base = static_cast<std::uint32_t>(vs.size());
    for (const glm::vec3& p : {p0, p1, p2, p3}) {
      glm::vec2 uv = top ? glm::vec2(p.x, p.z) / uvSize : glm::vec2(0.f);
      vs.push_back(MeshVertex{p, n, uv});
    }
    // Counter-clockwise seen from the side the normal faces (left-handed, +Y up).
    glm::vec3 face = glm::cross(p1 - p0, p2 - p0);
    // The winding is measured rather than assumed: when the cross product points along the normal,
    // the second and third corners swap places in the triangles.
    if (glm::dot(face, n) > 0.f) {
      is.insert(is.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    } else {
      is.insert(is.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  };
  auto at = [](glm::vec2 p, float h) { return glm::vec3(p.x, h, p.y); };
  quad(at(c[0], y1), at(c[1], y1), at(c[2], y1), at(c[3], y1), {0, 1, 0}, true);
  for (int k = 0; k < 4; ++k) {
    glm::vec2 p = c[k], q = c[(k + 1) % 4];
    // From the box's centre to the middle of this side, which points outwards whichever way the
    // strip runs.
    glm::vec2 mid = (p + q) * 0.5f - (a + b) * 0.5f;
    glm::vec3 n = glm::normalize(glm::vec3(mid.x, 0.f, mid.y));
    quad(at(p, y0), at(q, y0), at(q, y1), at(p, y1), n, false);
  }
}

}  // namespace

std::shared_ptr<Mesh> StripMesh::buildMesh() const {
  std::vector<MeshVertex> vs;
  std::vector<std::uint32_t> is;
  float uv = uvSize > 0.f ? uvSize : 10.f;
  for (const Strip& s : strips) {
    glm::vec2 a(s.x0, s.z0), b(s.x1, s.z1);
    float length = glm::length(b - a);
    if (length < 1e-4f) continue;
    float w = s.width > 0.f ? s.width : width;
    float base = s.y > -1e8f ? s.y : y;
    glm::vec2 dir = (b - a) / length;
    if (dash <= 0.f) {
      addBox(vs, is, a, b, w * 0.5f, base, base + height, uv);
      continue;
    }
    // A negative gap counts as none, so pitch is at least dash and the loop below moves forward.
    float pitch = dash + std::max(gap, 0.f);
    if (length / pitch > 10000.f) {
      log::error("StripMesh: dashes of " + std::to_string(dash) + " m over a " + std::to_string(length) +
                 " m strip are too many to draw; the strip is left out");
      continue;
    }
    // A 9 m strip with dash 2 and gap 2 gets dashes at 0, 4 and 8, the last cut to 1 m. The small
    // margin avoids a sliver at the end when rounding leaves `at` just short of it.
    for (float at = 0.f; at < length - 1e-4f; at += pitch)
      addBox(vs, is, a + dir * at, a + dir * std::min(at + dash, length), w * 0.5f, base, base + height, uv);
  }
  return std::make_shared<Mesh>("strips", std::move(vs), std::move(is));
}

void StripMesh::awake() {
  auto* renderer = object().getComponentPtr<MeshRenderer>();
  if (renderer == nullptr) {
    log::error("StripMesh on '" + object().name() + "' has no MeshRenderer to draw with");
    return;
  }
  renderer->setMesh(buildMesh());
}

void StripMesh::describe(TypeBuilder<StripMesh>& t) {
  // These strings are the keys used in scene data; each entry of "strips" is read by
  // FieldTraits<Strip>::load.
  t.field("width", &StripMesh::width);
  t.field("height", &StripMesh::height);
  t.field("y", &StripMesh::y);
  t.field("dash", &StripMesh::dash);
  t.field("gap", &StripMesh::gap);
  t.field("uvSize", &StripMesh::uvSize);
  t.field("strips", &StripMesh::strips);
}

}  // namespace engine

void engine::registerStripMesh(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::StripMesh>(registry, "StripMesh", engine::StripMesh::describe);
}
