/*
 * Marks shapes into one byte a cell, from which finish() works out a distance for each cell that
 * clearance() then reads back. One-way stretches and roundabouts never touch the cells: they are
 * kept as shapes and tested one by one in way(). Point queries on cells go through index(), whose
 * -1 is what makes everything outside taken and without room.
 */
#include "gameplay/autopilot/OccupancyGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace autopilot {
namespace {

// Larger than the squared distances met on a grid, yet finite: the difference of two of them is 0,
// where two infinities would give NaN.
constexpr double kFar = 1e10;

// One line of the exact squared distance transform (the lower envelope of
// parabolas): f holds 0 for taken cells and kFar elsewhere on entry.
void transformRow(const std::vector<double>& f, int n, std::vector<double>& d, std::vector<int>& v,
                  std::vector<double>& z) {
  // v lists the cells whose parabolas form the envelope, and v[k] is the lowest between z[k] and
  // z[k + 1], which is why z needs n + 1 entries.
  int k = 0;
  v[0] = 0;
  z[0] = -std::numeric_limits<double>::infinity();
  z[1] = std::numeric_limits<double>::infinity();
  for (int q = 1; q < n; ++q) {
    double s = 0.0;
    while (true) {
      const int p = v[k];
      // Where the parabolas of p and q cross: taken cells at 0 and 4 give 16 / 8 = 2, halfway. A
      // crossing at or before z[k] means p is lowest nowhere and is dropped; z[0] at minus
      // infinity ends the loop.
      s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
      if (s > z[k]) break;
      --k;
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = std::numeric_limits<double>::infinity();
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < double(q)) ++k;
    const double dq = double(q - v[k]);
    d[q] = dq * dq + f[v[k]];
  }
}

}  // namespace

OccupancyGrid::OccupancyGrid(glm::vec2 min, glm::vec2 max, float cell)
    : m_min(min),
      m_cell(cell),
      m_nx(std::max(1, int(std::ceil((max.x - min.x) / cell)))),
      m_nz(std::max(1, int(std::ceil((max.y - min.y) / cell)))),
      m_taken(std::size_t(m_nx) * m_nz, 0),
      m_distance(std::size_t(m_nx) * m_nz, 0.f) {}

void OccupancyGrid::addBox(glm::vec2 centre, glm::vec2 halfX, glm::vec2 halfZ) {
  // A cell is taken when the box reaches into it: the box grown by half a
  // cell contains the cell's centre.
  const float lx = glm::length(halfX), lz = glm::length(halfZ);
  const glm::vec2 ux = lx > 1e-6f ? halfX / lx : glm::vec2(1, 0);
  const glm::vec2 uz = lz > 1e-6f ? halfZ / lz : glm::vec2(0, 1);
  const float gx = lx + m_cell * 0.5f, gz = lz + m_cell * 0.5f;
  // Half size of the upright rectangle round the turned box, so that only cells near it are
  // tested. The clamps below leave an empty range for a box wholly off the grid.
  const glm::vec2 reach = glm::abs(ux) * gx + glm::abs(uz) * gz;
  const int x0 = std::max(0, int(std::floor((centre.x - reach.x - m_min.x) / m_cell)));
  const int x1 = std::min(m_nx - 1, int(std::floor((centre.x + reach.x - m_min.x) / m_cell)));
  const int z0 = std::max(0, int(std::floor((centre.y - reach.y - m_min.y) / m_cell)));
  const int z1 = std::min(m_nz - 1, int(std::floor((centre.y + reach.y - m_min.y) / m_cell)));
  for (int j = z0; j <= z1; ++j)
    for (int i = x0; i <= x1; ++i) {
      glm::vec2 p = m_min + (glm::vec2(i, j) + 0.5f) * m_cell - centre;
      if (std::abs(glm::dot(p, ux)) <= gx && std::abs(glm::dot(p, uz)) <= gz)
        m_taken[std::size_t(j) * m_nx + i] = 1;
    }
}

void OccupancyGrid::addCircle(glm::vec2 centre, float radius) {
  const float r = radius + m_cell * 0.5f;
  const int x0 = std::max(0, int(std::floor((centre.x - r - m_min.x) / m_cell)));
  const int x1 = std::min(m_nx - 1, int(std::floor((centre.x + r - m_min.x) / m_cell)));
  const int z0 = std::max(0, int(std::floor((centre.y - r - m_min.y) / m_cell)));
  const int z1 = std::min(m_nz - 1, int(std::floor((centre.y + r - m_min.y) / m_cell)));
  for (int j = z0; j <= z1; ++j)
    for (int i = x0; i <= x1; ++i) {
      glm::vec2 p = m_min + (glm::vec2(i, j) + 0.5f) * m_cell - centre;
      if (glm::dot(p, p) <= r * r) m_taken[std::size_t(j) * m_nx + i] = 1;
    }
}

// Reads m_taken without changing it, so shapes may be added later and finish() run again.
void OccupancyGrid::finish() {
  // Separable exact distance transform: columns, then rows, in cell units.
  const int n = std::max(m_nx, m_nz) + 2;
  std::vector<double> f(n), d(n), z(n + 1);
  std::vector<int> v(n);
  std::vector<double> squared(m_taken.size());
  // The border counts as taken: pad each line with a taken cell at both ends.
  for (int i = 0; i < m_nx; ++i) {
    f[0] = 0.f;
    for (int j = 0; j < m_nz; ++j) f[j + 1] = m_taken[std::size_t(j) * m_nx + i] ? 0.f : kFar;
    f[m_nz + 1] = 0.f;
    transformRow(f, m_nz + 2, d, v, z);
    for (int j = 0; j < m_nz; ++j) squared[std::size_t(j) * m_nx + i] = d[j + 1];
  }
  // The squared column distances become the starting heights of the row parabolas: 3 cells along Z
  // and 4 along X give 9 + 16 = 25, so 5 cells.
  for (int j = 0; j < m_nz; ++j) {
    f[0] = 0.f;
    for (int i = 0; i < m_nx; ++i) f[i + 1] = squared[std::size_t(j) * m_nx + i];
    f[m_nx + 1] = 0.f;
    transformRow(f, m_nx + 2, d, v, z);
    // Distances run between cell centres and one cell comes off: three cells away at 0.1 m reads
    // 0.2 m, and a direct neighbour of a taken cell reads 0.
    for (int i = 0; i < m_nx; ++i)
      m_distance[std::size_t(j) * m_nx + i] = std::max(0.f, float(std::sqrt(d[i + 1]) - 1.0) * m_cell);
  }
}

// Needs floor, as a plain cast would round a point just below the minimum up into cell 0.
int OccupancyGrid::index(glm::vec2 p) const {
  const int i = int(std::floor((p.x - m_min.x) / m_cell));
  const int j = int(std::floor((p.y - m_min.y) / m_cell));
  if (i < 0 || j < 0 || i >= m_nx || j >= m_nz) return -1;
  return j * m_nx + i;
}

bool OccupancyGrid::inside(glm::vec2 p) const { return index(p) >= 0; }

bool OccupancyGrid::taken(glm::vec2 p) const {
  const int k = index(p);
  return k < 0 || m_taken[std::size_t(k)] != 0;
}

float OccupancyGrid::clearance(glm::vec2 p) const {
  const int k = index(p);
  if (k < 0 || m_taken[std::size_t(k)]) return 0.f;
  return m_distance[std::size_t(k)];
}

void OccupancyGrid::addOneWay(glm::vec2 centre, glm::vec2 way, float halfWidth, float halfLength) {
  m_oneWays.push_back({centre, glm::normalize(way), halfWidth, halfLength});
}

void OccupancyGrid::addRoundabout(glm::vec2 centre, float radius) {
  m_roundabouts.push_back({centre, radius});
}

// The first match wins, and roundabouts come first, so the ring's direction holds where a one-way
// road runs into it.
glm::vec2 OccupancyGrid::way(glm::vec2 p) const {
  for (const Roundabout& r : m_roundabouts) {
    const glm::vec2 d = p - r.centre;
    const float len = glm::length(d);
    // Anticlockwise seen from above, world X to the right and Z up the page.
    if (len > 1e-3f && len <= r.radius) return glm::vec2(-d.y, d.x) / len;
  }
  for (const OneWay& w : m_oneWays) {
    const glm::vec2 d = p - w.centre;
    const float along = glm::dot(d, w.way);
    const float across = w.way.x * d.y - w.way.y * d.x;
    if (std::abs(along) <= w.halfLength && std::abs(across) <= w.halfWidth) return w.way;
  }
  return glm::vec2(0.f);
}

}  // namespace autopilot
