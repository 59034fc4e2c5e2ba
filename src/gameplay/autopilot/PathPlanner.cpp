/*
 * Runs a weighted A* over driven arcs. plan() first fills m_walk with walking distances to the
 * goal, then keeps taking the most promising node and grows it by up to ten arcs, five bends each
 * way, keeping those that are clear and cheaper than what their bin already had. Nodes refer to
 * their parents by index into m_nodes, which trace() follows back to build the path. For an exact
 * goal, closeWithManoeuvre() tries to finish from nodes near enough. Each plan() overwrites the
 * nodes and distances of the one before.
 */
#include "gameplay/autopilot/PathPlanner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <unordered_map>

#include "gameplay/autopilot/ReedsShepp.h"

namespace autopilot {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kHeadingBins = 72;
constexpr float kBinSize = 0.5f;      // metres, for telling states apart
constexpr float kSampleStep = 0.25f;  // metres between the points of a path
// Above 1 the search leans towards the goal and tends to expand fewer nodes, but the path found
// may not be the cheapest.
constexpr float kHeuristicWeight = 1.3f;

std::uint64_t keyOf(const Pose& p, int direction) {
  const auto ix = std::uint64_t(std::int64_t(std::floor(p.x / kBinSize)) + (1 << 20)) & 0x1fffff;
  const auto iy = std::uint64_t(std::int64_t(std::floor(p.y / kBinSize)) + (1 << 20)) & 0x1fffff;
  // Adding 0.5 centres the 5-degree bins, so -2 and 2 degrees share bin 0. The modulo below folds
  // negative bins: -5 degrees gives -1, then 71.
  int ih = int(std::floor(wrapAngle(p.heading) / (6.28318530718f / kHeadingBins) + 0.5f));
  ih = ((ih % kHeadingBins) + kHeadingBins) % kHeadingBins;
  return (ix << 43) | (iy << 22) | (std::uint64_t(ih) << 2) | std::uint64_t(direction > 0 ? 1 : 0);
}

}  // namespace

PathPlanner::PathPlanner(const OccupancyGrid& grid, const BusFootprint& bus, Settings settings)
    : m_grid(grid), m_bus(bus), m_settings(settings) {}

// Dijkstra outwards from the goal, so one run serves every pose of the search. Cells it can't
// reach stay infinite, and all of them do when the target is off the grid.
void PathPlanner::buildHeuristic(glm::vec2 target) {
  m_walkColumns = std::max(1, int(std::ceil((m_grid.max().x - m_grid.min().x) / m_walkCell)));
  m_walkRows = std::max(1, int(std::ceil((m_grid.max().y - m_grid.min().y) / m_walkCell)));
  m_walk.assign(std::size_t(m_walkColumns) * m_walkRows, kInf);
  // A rear axle always has at least the body's half width of room around it.
  const float passable = m_bus.halfWidth * 0.8f;
  std::vector<unsigned char> open(m_walk.size());
  for (int j = 0; j < m_walkRows; ++j)
    for (int i = 0; i < m_walkColumns; ++i) {
      const glm::vec2 c = m_grid.min() + (glm::vec2(i, j) + 0.5f) * m_walkCell;
      open[std::size_t(j) * m_walkColumns + i] = m_grid.clearance(c) >= passable ? 1 : 0;
    }
  const int ti = int((target.x - m_grid.min().x) / m_walkCell),
            tj = int((target.y - m_grid.min().y) / m_walkCell);
  if (ti < 0 || tj < 0 || ti >= m_walkColumns || tj >= m_walkRows) return;
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  const int start = tj * m_walkColumns + ti;
  // The goal's own cell is not tested for being open, so a goal close to an obstacle can still
  // spread to its neighbours.
  m_walk[std::size_t(start)] = 0.f;
  queue.push({0.f, start});
  static const int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!queue.empty()) {
    auto [d, k] = queue.top();
    queue.pop();
    // A cell is queued again when a shorter way to it turns up; this skips the outdated entry.
    if (d > m_walk[std::size_t(k)]) continue;
    const int i = k % m_walkColumns, j = k / m_walkColumns;
    for (int n = 0; n < 8; ++n) {
      const int ni = i + kDx[n], nj = j + kDy[n];
      if (ni < 0 || nj < 0 || ni >= m_walkColumns || nj >= m_walkRows) continue;
      const int nk = nj * m_walkColumns + ni;
      if (!open[std::size_t(nk)]) continue;
      const float nd = d + m_walkCell * (n < 4 ? 1.f : 1.41421356f);
      if (nd < m_walk[std::size_t(nk)]) {
        m_walk[std::size_t(nk)] = nd;
        queue.push({nd, nk});
      }
    }
  }
}

float PathPlanner::heuristic(const Pose& p) const {
  const int i = int((p.x - m_grid.min().x) / m_walkCell), j = int((p.y - m_grid.min().y) / m_walkCell);
  if (i < 0 || j < 0 || i >= m_walkColumns || j >= m_walkRows) return 1e6f;
  const float w = m_walk[std::size_t(j) * m_walkColumns + i];
  // A pose that walking can't reach goes far back in the queue but is not ruled out.
  return std::isfinite(w) ? w : 1e6f;
}

bool PathPlanner::reached(const Pose& p, const Goal& goal) const {
  if (goal.exact)
    return glm::distance(p.position(), goal.axle.position()) < 0.1f &&
           std::abs(wrapAngle(p.heading - goal.axle.heading)) < 0.02f;
  // Only the body's centre counts here, so the bus may arrive at any heading.
  return glm::distance(m_bus.bodyCentre(p), m_bus.bodyCentre(goal.axle)) <= goal.radius;
}

// The pose `from` itself is not tested, so a start that is already tight can still be driven out
// of. On failure `least` covers only the part checked so far.
bool PathPlanner::arcClear(const Pose& from, float curvature, float length, float& least) const {
  const int n = std::max(1, int(std::ceil(std::abs(length) / kSampleStep)));
  least = kInf;
  for (int i = 1; i <= n; ++i) {
    const Pose p = advance(from, curvature, length * float(i) / float(n));
    const float room = m_bus.clearance(m_grid, p, m_settings.minClearance, m_settings.softClearance);
    least = std::min(least, room);
    if (room < m_settings.minClearance) return false;
  }
  return true;
}

std::optional<Path> PathPlanner::closeWithManoeuvre(const Node& node, const Goal& goal) const {
  const auto parts = ReedsShepp::shortest(node.pose, goal.axle, m_settings.turnRadius);
  if (!parts) return std::nullopt;
  // Short shuffles back and forth are more than a bus driver would do, and
  // more than the tracker can follow.
  int direction = node.direction;
  // The metres already driven to the node count towards the first run: with minRun 2, a node 1 m
  // into a forward run can't be closed by a manoeuvre that begins in reverse.
  float run = node.run;
  for (const auto& part : *parts) {
    const int d = part.length < 0.f ? -1 : 1;
    if (direction != 0 && d != direction) {
      if (run < m_settings.minRun) return std::nullopt;
      run = 0.f;
    }
    direction = d;
    run += std::abs(part.length);
  }
  // The loop checks a run only when the next one begins, so the last run is checked here. A
  // manoeuvre of a single part passes however short it is.
  if (run < 1.f && parts->size() > 1) return std::nullopt;
  Path path = ReedsShepp::sample(node.pose, *parts, m_settings.turnRadius, kSampleStep);
  for (const auto& p : path)
    if (m_bus.clearance(m_grid, p.pose, m_settings.minClearance, m_settings.softClearance) <
        m_settings.minClearance)
      return std::nullopt;
  return path;
}

// Rebuilds each arc with the same step count as arcClear(), so the points returned are the very
// poses that were checked.
Path PathPlanner::trace(int index) const {
  std::vector<int> chain;
  for (int i = index; i >= 0; i = m_nodes[std::size_t(i)].parent) chain.push_back(i);
  std::reverse(chain.begin(), chain.end());
  Path path;
  const Node& first = m_nodes[std::size_t(chain.front())];
  // The start has no arc of its own and borrows the first arc's direction, so no change of
  // direction shows up at the path's first point.
  path.push_back({first.pose, chain.size() > 1 ? m_nodes[std::size_t(chain[1])].direction : 1, 0.f});
  for (std::size_t c = 1; c < chain.size(); ++c) {
    const Node& from = m_nodes[std::size_t(chain[c - 1])];
    const Node& to = m_nodes[std::size_t(chain[c])];
    const int n = std::max(1, int(std::ceil(m_settings.step / kSampleStep)));
    const float length = m_settings.step * float(to.direction);
    for (int i = 1; i <= n; ++i)
      path.push_back(
          {advance(from.pose, to.curvature, length * float(i) / float(n)), to.direction, to.curvature});
  }
  return path;
}

std::optional<Path> PathPlanner::plan(const Pose& start, const Goal& goal) {
  m_nodes.clear();
  m_expansions = 0;
  buildHeuristic(goal.axle.position());
  const float kappa = 1.f / m_settings.turnRadius;
  const float curvatures[5] = {-kappa, -0.5f * kappa, 0.f, 0.5f * kappa, kappa};

  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  std::unordered_map<std::uint64_t, float> bestCost;
  std::unordered_map<std::uint64_t, bool> closed;
  // Direction 0 and a huge run let the start set off either way without a switch cost or waiting
  // for minRun.
  m_nodes.push_back({start, 0.f, 1e9f, 0, 0.f, -1});
  open.push({kHeuristicWeight * heuristic(start), 0});

  while (!open.empty() && m_expansions < m_settings.maxExpansions) {
    const int index = open.top().second;
    open.pop();
    // A copy, since the push_back below may move the storage of m_nodes.
    const Node node = m_nodes[std::size_t(index)];
    const std::uint64_t key = keyOf(node.pose, node.direction);
    // A bin can be queued several times; the first entry taken closes it and later ones are
    // dropped.
    if (closed[key]) continue;
    closed[key] = true;
    ++m_expansions;

    if (reached(node.pose, goal)) return trace(index);
    const float h = heuristic(node.pose);
    // Trying the manoeuvre means checking its whole length, so it is done for each node within 12
    // m of walking but only on every fourth expansion out to 45 m.
    if (goal.exact && (h < 12.f || (h < 45.f && m_expansions % 4 == 0))) {
      if (auto tail = closeWithManoeuvre(node, goal)) {
        Path path = trace(index);
        // The path already ends at this node's pose, so the tail's first point is left out.
        path.insert(path.end(), tail->begin() + 1, tail->end());
        return path;
      }
    }

    for (int direction : {1, -1}) {
      if (node.direction != 0 && direction != node.direction && node.run < m_settings.minRun) continue;
      for (float c : curvatures) {
        const float length = m_settings.step * float(direction);
        float least = 0.f;
        if (!arcClear(node.pose, c, length, least)) continue;
        Node next;
        next.pose = advance(node.pose, c, length);
        next.direction = direction;
        next.curvature = c;
        next.parent = index;
        const bool switched = node.direction != 0 && direction != node.direction;
        next.run = switched ? m_settings.step : node.run + m_settings.step;
        float cost = m_settings.step * (direction < 0 ? m_settings.reverseWeight : 1.f);
        if (direction < 0 && next.run > m_settings.longReverse)
          cost += m_settings.step * m_settings.reverseWeight;
        // With the defaults, an arc whose least room is 0.7 m costs 5 * (1.2 - 0.7) * 1 = 2.5
        // extra.
        cost +=
            m_settings.clearanceWeight * std::max(0.f, m_settings.softClearance - least) * m_settings.step;
        cost += 0.1f * std::abs(c) * m_settings.turnRadius * m_settings.step;
        // Curvature times turn radius is 1 at the tightest bend, so swinging from full one way to
        // full the other costs 0.3 * 2 = 0.6.
        cost += 0.3f * std::abs(c - node.curvature) * m_settings.turnRadius;
        if (switched) cost += m_settings.switchCost;
        // Keep with the traffic: where a road goes one way, the body moves that way.
        const glm::vec2 way = m_grid.way(m_bus.bodyCentre(next.pose));
        // Where traffic goes both ways `way` is zero, the dot is 0 and nothing is charged. The
        // -0.2 also lets the bus cross a one-way road at right angles for free.
        if (glm::dot(next.pose.forward() * float(direction), way) < -0.2f)
          cost += m_settings.againstWeight * m_settings.step;
        next.cost = node.cost + cost;
        const std::uint64_t nextKey = keyOf(next.pose, direction);
        if (closed.count(nextKey) && closed[nextKey]) continue;
        auto found = bestCost.find(nextKey);
        if (found != bestCost.end() && found->second <= next.cost) continue;
        bestCost[nextKey] = next.cost;
        m_nodes.push_back(next);
        open.push({next.cost + kHeuristicWeight * heuristic(next.pose), int(m_nodes.size()) - 1});
      }
    }
  }
  // Either the queue ran dry or the limit was spent; expansions() below maxExpansions means the
  // former.
  return std::nullopt;
}

}  // namespace autopilot
