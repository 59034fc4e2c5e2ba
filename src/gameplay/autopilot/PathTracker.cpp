#include "gameplay/autopilot/PathTracker.h"

#include <algorithm>
#include <cmath>

namespace autopilot {
namespace {
float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

void PathTracker::setPath(const Path& path) {
  m_runs.clear();
  m_run = 0;
  m_closest = 0;
  m_integral = 0.f;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const PathPoint& p = path[i];
    if (m_runs.empty() || (i > 0 && p.direction != m_runs.back().points.back().direction)) {
      Run r;
      // A run starts where the last one ended.
      if (!m_runs.empty()) {
        PathPoint cusp = m_runs.back().points.back();
        cusp.direction = p.direction;
        r.points.push_back(cusp);
        r.along.push_back(0.f);
      }
      m_runs.push_back(std::move(r));
    }
    Run& r = m_runs.back();
    const float d =
        r.points.empty() ? 0.f : glm::distance(r.points.back().pose.position(), p.pose.position());
    r.along.push_back(r.along.empty() ? 0.f : r.along.back() + d);
    r.points.push_back(p);
  }
  // Drop runs too short to drive (a cusp point on its own).
  m_runs.erase(
      std::remove_if(m_runs.begin(), m_runs.end(), [](const Run& r) { return r.along.back() < 0.05f; }),
      m_runs.end());
}

const Path& PathTracker::run() const {
  static const Path kNone;
  return m_runs.empty() ? kNone : m_runs[std::size_t(m_run)].points;
}

float PathTracker::speedLimitAt(const Run& run, int index) const {
  const int dir = run.points[std::size_t(index)].direction;
  float v = dir > 0 ? m_settings.cruise : m_settings.reverseSpeed;
  // Slow where the body passes close to something: the closer, the slower.
  // Slow for the sharpest bend within the distance it takes to slow down.
  const float horizon = v * v / (2.f * m_settings.deceleration) + 3.f;
  for (std::size_t j = std::size_t(index); j < run.points.size(); ++j) {
    const float ahead = run.along[j] - run.along[std::size_t(index)];
    if (ahead > horizon) break;
    const float room = run.points[j].room;
    if (room < 1.5f) {
      const float careful = m_settings.tightSpeed + m_settings.speedPerRoom * std::max(0.f, room - 0.2f);
      v = std::min(v, std::sqrt(careful * careful + 2.f * m_settings.deceleration * ahead));
    }
    const float k = std::abs(run.points[j].curvature);
    if (k > 1e-4f) {
      const float bend = std::sqrt(m_settings.lateralAccel / k);
      v = std::min(v, std::sqrt(bend * bend + 2.f * m_settings.deceleration * ahead));
    }
  }
  return v;
}

PathTracker::Command PathTracker::step(const Pose& axle, float speed, float steerLimit, float wheelbase,
                                       float clearAhead, float dt) {
  Command cmd;
  if (m_runs.empty()) {
    cmd.finished = true;
    cmd.brake = 1.f;
    return cmd;
  }
  Run& run = m_runs[std::size_t(m_run)];
  const int dir = run.points.front().direction;
  cmd.direction = dir;
  // The closest point, searched forwards only (a path may cross itself).
  const glm::vec2 at = axle.position();
  int best = m_closest;
  float bestDistance = glm::distance(at, run.points[std::size_t(best)].pose.position());
  for (std::size_t j = std::size_t(m_closest) + 1; j < run.points.size(); ++j) {
    if (run.along[j] - run.along[std::size_t(m_closest)] > 12.f) break;
    const float d = glm::distance(at, run.points[j].pose.position());
    if (d < bestDistance) {
      bestDistance = d;
      best = int(j);
    }
  }
  m_closest = best;
  cmd.offPath = bestDistance;

  const PathPoint& end = run.points.back();
  const glm::vec2 endAxis = end.pose.forward() * float(dir);
  const float toEnd = glm::dot(end.pose.position() - at, endAxis);
  const float remaining = std::max(run.along.back() - run.along[std::size_t(best)], toEnd);
  const bool last = m_run + 1 == int(m_runs.size());
  if (toEnd <= m_settings.stopWithin && run.along.back() - run.along[std::size_t(best)] < 1.5f) {
    // At the run's end: stop, then go on with the next run.
    cmd.brake = 1.f;
    cmd.steer = 0.f;
    if (std::abs(speed) < 0.05f) {
      if (last) {
        cmd.finished = true;
      } else {
        ++m_run;
        m_closest = 0;
        m_integral = 0.f;
        cmd.direction = m_runs[std::size_t(m_run)].points.front().direction;
      }
    }
    return cmd;
  }

  // Steering: the path's own bend, read a little ahead to make up for the
  // time the steering takes to turn, corrected by how far the rear axle is
  // beside the path and how far it points away from it. The signs of the
  // correction make it settle whichever way the bus moves.
  const float v = std::abs(speed);
  const PathPoint& near = run.points[std::size_t(best)];
  const float leadDistance = std::max(0.5f, v * m_settings.steerLead);
  std::size_t lead = std::size_t(best);
  while (lead + 1 < run.points.size() && run.along[lead] - run.along[std::size_t(best)] < leadDistance)
    ++lead;
  const glm::vec2 pathForward = near.pose.forward();
  const float side =
      std::clamp(cross(pathForward, at - near.pose.position()), -2.f, 2.f);  // + left of the path
  const float headingError = wrapAngle(axle.heading - near.pose.heading);
  const float bend = run.points[lead].curvature - m_settings.sideGain * side -
                     float(dir) * m_settings.headingGain * headingError;
  const float angle = std::atan(bend * wheelbase);
  cmd.steer = std::clamp(-angle / std::max(steerLimit, 0.1f), -1.f, 1.f);

  // Speed: the bends ahead, the stop at the run's end, and the way ahead.
  float target_v = speedLimitAt(run, best);
  const float stopAt = std::max(0.f, remaining - m_settings.stopWithin * 0.5f);
  target_v = std::min(target_v, std::sqrt(m_settings.arriveSpeed * m_settings.arriveSpeed +
                                          2.f * m_settings.deceleration * stopAt));
  const float room = clearAhead - 2.f;
  if (room <= 0.f)
    target_v = 0.f;
  else
    target_v = std::min(target_v, std::sqrt(2.f * 1.5f * room));
  cmd.targetSpeed = target_v;
  const float along = speed * float(dir);  // + when moving the way the run goes
  const float error = target_v - along;
  if (target_v <= 0.f) {
    cmd.brake = 1.f;
    m_integral = 0.f;
  } else if (error > 0.f) {
    m_integral = std::clamp(m_integral + error * dt, 0.f, 2.f);
    cmd.gas = std::clamp(0.12f + 0.3f * error + 0.15f * m_integral, 0.f, 1.f);
  } else {
    m_integral = std::max(0.f, m_integral + error * dt);
    if (error < -0.25f) cmd.brake = std::clamp(-0.35f * error, 0.f, 1.f);
  }
  if (along < -0.2f) {  // rolling the wrong way: stop first
    cmd.gas = 0.f;
    cmd.brake = 1.f;
  }
  return cmd;
}

}  // namespace autopilot
