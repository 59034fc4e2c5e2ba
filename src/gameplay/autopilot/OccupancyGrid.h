#pragma once
// The level seen from above for the autopilot: square cells over the XZ plane,
// each free or taken, and for every cell the distance to the nearest taken one.
// Everything outside the grid counts as taken, so a plan never leaves it.
//
// Build it with add...() calls, then finish(); queries are valid only after
// finish() and until the next add. A cell is taken when a shape reaches into
// it, and distances are to the edge of the nearest taken cell less the cell
// the point lies in: the room read here is at most half a cell more than
// there is (off a corner) and at most a cell and a half less.
//
// The grid also knows which way traffic goes where a road is one way: a
// one-way stretch (a rectangle driven along its length) or a roundabout
// (driven round anticlockwise seen from above). Elsewhere either way is fine.

#include <glm/glm.hpp>
#include <vector>

namespace autopilot {

class OccupancyGrid {
 public:
  // Covers [min, max] (world X, Z) with cells of `cell` metres.
  OccupancyGrid(glm::vec2 min, glm::vec2 max, float cell);

  // A rectangle: centre and half-extent vectors (they need not be axis-aligned).
  void addBox(glm::vec2 centre, glm::vec2 halfX, glm::vec2 halfZ);
  void addCircle(glm::vec2 centre, float radius);
  // A one-way stretch: centre, the way driven (unit) and half its width and length.
  void addOneWay(glm::vec2 centre, glm::vec2 way, float halfWidth, float halfLength);
  void addRoundabout(glm::vec2 centre, float radius);
  void finish();

  float cell() const { return m_cell; }
  glm::vec2 min() const { return m_min; }
  glm::vec2 max() const { return m_min + glm::vec2(m_nx, m_nz) * m_cell; }
  int columns() const { return m_nx; }
  int rows() const { return m_nz; }
  bool inside(glm::vec2 p) const;
  bool taken(glm::vec2 p) const;
  // Metres from p to the nearest taken cell (0 inside one or outside the grid).
  float clearance(glm::vec2 p) const;
  // The way traffic goes at p (unit), or zero where it goes both ways.
  glm::vec2 way(glm::vec2 p) const;

 private:
  int index(glm::vec2 p) const;  // -1 outside

  glm::vec2 m_min;
  float m_cell;
  int m_nx, m_nz;
  std::vector<unsigned char> m_taken;
  std::vector<float> m_distance;
  struct OneWay {
    glm::vec2 centre, way;
    float halfWidth, halfLength;
  };
  struct Roundabout {
    glm::vec2 centre;
    float radius;
  };
  std::vector<OneWay> m_oneWays;
  std::vector<Roundabout> m_roundabouts;
};

}  // namespace autopilot
