#include "platform/render/MeshPrimitives.h"

#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace engine {

namespace {

constexpr float kPi = glm::pi<float>();

struct Builder {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;

  std::uint32_t add(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    vertices.push_back(MeshVertex{p, n, uv});
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }

  // Triangles are emitted in any order and turned here so that they are
  // counter-clockwise on screen seen from the side their normals face (in a
  // left-handed world that is cross(b - a, c - a) pointing away from the
  // normal). Degenerate ones (sphere poles) are dropped.
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const glm::vec3& pa = vertices[a].position;
    glm::vec3 face = glm::cross(vertices[b].position - pa, vertices[c].position - pa);
    if (glm::dot(face, face) < 1e-14f) return;
    glm::vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    if (glm::dot(face, n) > 0.f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }

  // A (cols + 1) x (rows + 1) grid of vertices from surface(u, v), u and v in 0..1.
  void grid(int cols, int rows, const std::function<MeshVertex(float, float)>& surface) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= cols; ++c) {
        vertices.push_back(surface(float(c) / float(cols), float(r) / float(rows)));
      }
    auto at = [&](int c, int r) { return base + static_cast<std::uint32_t>(r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        triangle(at(c, r), at(c + 1, r), at(c + 1, r + 1));
        triangle(at(c, r), at(c + 1, r + 1), at(c, r + 1));
      }
  }

  // A flat disc at height y facing `up` (+1 or -1 along Y).
  void disc(float y, float radius, float up, int segments) {
    glm::vec3 n(0.f, up, 0.f);
    std::uint32_t centre = add({0.f, y, 0.f}, n, {0.5f, 0.5f});
    auto first = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i <= segments; ++i) {
      float a = 2.f * kPi * float(i) / float(segments);
      float cx = std::cos(a), cz = std::sin(a);
      add({cx * radius, y, cz * radius}, n, {0.5f + 0.5f * cx, 0.5f + 0.5f * cz});
    }
    for (int i = 0; i < segments; ++i)
      triangle(centre, first + std::uint32_t(i), first + std::uint32_t(i) + 1);
  }

  std::shared_ptr<Mesh> finish(std::string name) {
    return std::make_shared<Mesh>(std::move(name), std::move(vertices), std::move(indices));
  }
};

// Around Y: angle 0 at +X, turning towards +Z.
glm::vec3 around(float u, float radius, float y) {
  float a = 2.f * kPi * u;
  return {std::cos(a) * radius, y, std::sin(a) * radius};
}

std::shared_ptr<Mesh> box() {
  Builder b;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& n : normals) {
    // Two axes across the face, chosen so that uv (0,0) is lower left seen from outside.
    glm::vec3 up = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y > 0 ? 1.f : -1.f) : glm::vec3(0, 1, 0);
    glm::vec3 right = glm::cross(n, up);  // screen right for a viewer looking at the face
    b.grid(1, 1, [&](float u, float v) {
      glm::vec3 p = n * 0.5f + right * (u - 0.5f) + up * (v - 0.5f);
      return MeshVertex{p, n, {u, v}};
    });
  }
  return b.finish("box");
}

// `band`: segments across each rounded band of a face.
std::shared_ptr<Mesh> roundedBox(const char* name, int band) {
  constexpr float kRadius = 0.1f;
  // Face coordinates packed near the edges so the rounding reads as round.
  std::vector<float> coords;
  for (int k = band; k >= 0; --k)
    coords.push_back(-0.5f + kRadius - kRadius * std::tan(0.25f * kPi * float(k) / float(band)));
  for (int k = 0; k <= band; ++k)
    coords.push_back(0.5f - kRadius + kRadius * std::tan(0.25f * kPi * float(k) / float(band)));
  const int cells = static_cast<int>(coords.size()) - 1;
  Builder b;
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const glm::vec3 inner(0.5f - kRadius);
  for (const auto& n : normals) {
    glm::vec3 up = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y > 0 ? 1.f : -1.f) : glm::vec3(0, 1, 0);
    glm::vec3 right = glm::cross(n, up);
    b.grid(cells, cells, [&](float u, float v) {
      float cu = coords[static_cast<std::size_t>(std::lround(u * float(cells)))];
      float cv = coords[static_cast<std::size_t>(std::lround(v * float(cells)))];
      glm::vec3 p = n * 0.5f + right * cu + up * cv;
      glm::vec3 core = glm::clamp(p, -inner, inner);
      glm::vec3 out = glm::normalize(p - core);
      return MeshVertex{core + out * kRadius, out, {cu + 0.5f, cv + 0.5f}};
    });
  }
  return b.finish(name);
}

// Segments around: a multiple of four keeps the bounds exactly +-0.5.
std::shared_ptr<Mesh> cylinder(const char* name, int segments) {
  Builder b;
  b.grid(segments, 1, [](float u, float v) {
    glm::vec3 p = around(u, 0.5f, -1.f + 2.f * v);
    return MeshVertex{p, glm::normalize(glm::vec3(p.x, 0.f, p.z)), {u, v}};
  });
  b.disc(1.f, 0.5f, 1.f, segments);
  b.disc(-1.f, 0.5f, -1.f, segments);
  return b.finish(name);
}

// Segments around and rings from pole to pole: both multiples of four keep
// the bounds exactly +-0.5.
std::shared_ptr<Mesh> sphere(const char* name, int segments, int rings) {
  Builder b;
  b.grid(segments, rings, [](float u, float v) {
    float lat = kPi * (v - 0.5f);
    glm::vec3 n = around(u, std::cos(lat), std::sin(lat));
    return MeshVertex{n * 0.5f, n, {u, v}};
  });
  return b.finish(name);
}

std::shared_ptr<Mesh> capsule() {
  constexpr int kRings = 8;  // per hemisphere
  Builder b;
  // One grid from the bottom pole to the top one; the two middle rings sit
  // at the ends of the straight part.
  b.grid(24, 2 * kRings + 1, [](float u, float v) {
    int row = static_cast<int>(std::lround(v * float(2 * kRings + 1)));
    float centreY = row <= kRings ? -0.5f : 0.5f;
    int ring = row <= kRings ? row : row - 1;
    float lat = kPi * (float(ring) / float(2 * kRings) - 0.5f);
    glm::vec3 n = around(u, std::cos(lat), std::sin(lat));
    glm::vec3 p = n * 0.5f + glm::vec3(0.f, centreY, 0.f);
    return MeshVertex{p, n, {u, (p.y + 1.f) * 0.5f}};
  });
  return b.finish("capsule");
}

std::shared_ptr<Mesh> plane() {
  Builder b;
  b.grid(10, 10, [](float u, float v) {
    return MeshVertex{{(u - 0.5f) * 10.f, 0.f, (v - 0.5f) * 10.f}, {0, 1, 0}, {u, v}};
  });
  return b.finish("plane");
}

std::shared_ptr<Mesh> cone() {
  constexpr int kSegments = 24;
  Builder b;
  // Side normals lean up by the slope: radius 0.5 over height 1.
  b.grid(kSegments, 1, [](float u, float v) {
    glm::vec3 p = around(u, 0.5f * (1.f - v), v - 0.5f);
    glm::vec3 out = around(u, 1.f, 0.f);
    return MeshVertex{p, glm::normalize(glm::vec3(out.x, 0.5f, out.z)), {u, v}};
  });
  b.disc(-0.5f, 0.5f, -1.f, kSegments);
  return b.finish("cone");
}

std::shared_ptr<Mesh> quad() {
  Builder b;
  b.grid(1, 1, [](float u, float v) { return MeshVertex{{u - 0.5f, v - 0.5f, 0.f}, {0, 0, -1}, {u, v}}; });
  return b.finish("quad");
}

}  // namespace

std::shared_ptr<Mesh> MeshPrimitives::build(std::string_view name) {
  if (name == "box") return box();
  if (name == "rounded_box") return roundedBox("rounded_box", 3);
  if (name == "rounded_box_low") return roundedBox("rounded_box_low", 1);
  if (name == "cylinder") return cylinder("cylinder", 24);
  if (name == "cylinder_low") return cylinder("cylinder_low", 12);
  if (name == "sphere") return sphere("sphere", 24, 16);
  if (name == "sphere_low") return sphere("sphere_low", 12, 8);
  if (name == "capsule") return capsule();
  if (name == "plane") return plane();
  if (name == "cone") return cone();
  if (name == "quad") return quad();
  return nullptr;
}

}  // namespace engine
