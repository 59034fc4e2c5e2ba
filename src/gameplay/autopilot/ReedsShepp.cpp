/*
 * Solves for the shortest mix of arcs and straights between two poses and turns a solution into
 * points. shortest() moves the goal into the start's frame at radius 1, candidates() tries each
 * curve family there in its mirror images, and drive() replays a word that would beat the best so
 * far. Lengths are signed throughout, negative for reversing. No state is kept between calls, and
 * radius and step must be above zero because both are divisors.
 */
#include "gameplay/autopilot/ReedsShepp.h"

#include <array>
#include <cmath>
#include <limits>

namespace autopilot {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kZero = 1e-9;

// Wraps to -pi..pi rather than 0..2 pi: 1.5 pi becomes -0.5 pi. The solvers depend on this, as
// they read the sign as the direction driven.
double mod2pi(double x) {
  double v = std::fmod(x, 2 * kPi);
  if (v < -kPi) v += 2 * kPi;
  if (v > kPi) v -= 2 * kPi;
  return v;
}

void polar(double x, double y, double& r, double& theta) {
  r = std::sqrt(x * x + y * y);
  theta = std::atan2(y, x);
}

// A candidate on the unit circle: turns and lengths (radians or unit metres).
struct Word {
  std::array<int, 4> turn{};
  std::array<double, 4> length{};
  int parts = 0;
};

using Words = std::vector<Word>;

void add(Words& out, std::initializer_list<int> turns, std::initializer_list<double> lengths) {
  Word w;
  int i = 0;
  for (int t : turns) w.turn[i++] = t;
  i = 0;
  for (double l : lengths) w.length[i++] = l;
  w.parts = i;
  out.push_back(w);
}

// Joins the left-hand circles of start and goal, centred on (0, 1) and (x - sin phi, y + cos phi).
// The line between the centres gives the straight's length u and its heading t.
bool lsl(double x, double y, double phi, double& t, double& u, double& v) {
  polar(x - std::sin(phi), y - 1. + std::cos(phi), u, t);
  if (t >= -kZero) {
    v = mod2pi(phi - t);
    if (v >= -kZero) return true;
  }
  return false;
}

bool lsr(double x, double y, double phi, double& t, double& u, double& v) {
  double t1, u1;
  polar(x + std::sin(phi), y - 1. - std::cos(phi), u1, t1);
  u1 = u1 * u1;
  // The straight crosses over between two circles of radius 1, so their centres must be at least 2
  // apart. At 2.5 apart, u is sqrt(6.25 - 4) = 1.5.
  if (u1 < 4.) return false;
  u = std::sqrt(u1 - 4.);
  const double theta = std::atan2(2., u);
  t = mod2pi(t1 + theta);
  v = mod2pi(t - phi);
  return t >= -kZero && v >= -kZero;
}

bool lrl(double x, double y, double phi, double& t, double& u, double& v) {
  double u1, theta;
  polar(x - std::sin(phi), y - 1. + std::cos(phi), u1, theta);
  // The middle circle touches both outer ones, so their centres can be at most 4 apart. At 2
  // apart, u is -2 asin(0.5) = -pi/3, an arc driven in reverse.
  if (u1 > 4.) return false;
  u = -2. * std::asin(0.25 * u1);
  t = mod2pi(theta + 0.5 * u + kPi);
  v = mod2pi(phi - t + u);
  return t >= -kZero && u <= kZero;
}

bool lrsl(double x, double y, double phi, double& t, double& u, double& v) {
  double rho, theta;
  polar(x + std::sin(phi), y - 1. - std::cos(phi), rho, theta);
  if (rho < 2.) return false;
  const double r = std::sqrt(rho * rho - 4.);
  // The straight is reversed, so r must be at least 2 for u to pass the sign test. The quarter
  // turn before it is not returned; candidates() inserts it.
  u = 2. - r;
  t = mod2pi(theta + std::atan2(r, -2.));
  v = mod2pi(phi - 0.5 * kPi - t);
  return t >= -kZero && u <= kZero && v <= kZero;
}

bool lrsr(double x, double y, double phi, double& t, double& u, double& v) {
  const double xi = x + std::sin(phi), eta = y - 1. - std::cos(phi);
  double rho, theta;
  polar(-eta, xi, rho, theta);
  if (rho < 2.) return false;
  t = theta;
  u = 2. - rho;
  v = mod2pi(t + 0.5 * kPi - phi);
  return t >= -kZero && u <= kZero && v <= kZero;
}

using Family = bool (*)(double, double, double, double&, double&, double&);

// A family in its four mirror images: as is, driven backwards (timeflip),
// mirrored left-right (reflect), and both.
template <class Emit>
void mirrored(Family f, double x, double y, double phi, Emit emit) {
  double t, u, v;
  if (f(x, y, phi, t, u, v)) emit(1, 1, t, u, v);
  // A time flip negates the lengths, a reflection the turns. The emitter also gets the direction
  // sign because the fixed quarter turn is not among t, u and v and has to be flipped separately.
  if (f(-x, y, -phi, t, u, v)) emit(1, -1, -t, -u, -v);
  if (f(x, -y, -phi, t, u, v)) emit(-1, 1, t, u, v);
  if (f(-x, -y, phi, t, u, v)) emit(-1, -1, -t, -u, -v);
}

Words candidates(double x, double y, double phi) {
  Words out;
  // Curve, straight, curve.
  mirrored(lsl, x, y, phi, [&](int s, int, double t, double u, double v) { add(out, {s, 0, s}, {t, u, v}); });
  mirrored(lsr, x, y, phi, [&](int s, int, double t, double u, double v) {
    add(out, {s, 0, -s}, {t, u, v});
  });
  // Three curves, and the same read from the goal backwards.
  mirrored(lrl, x, y, phi, [&](int s, int, double t, double u, double v) {
    add(out, {s, -s, s}, {t, u, v});
  });
  // The goal as seen when the path is read from its end. Its solutions come out last part first,
  // so the calls below list both turns and lengths in reverse order.
  const double xb = x * std::cos(phi) + y * std::sin(phi), yb = x * std::sin(phi) - y * std::cos(phi);
  mirrored(lrl, xb, yb, phi, [&](int s, int, double t, double u, double v) {
    add(out, {s, -s, s}, {v, u, t});
  });
  // Two curves (the second a quarter turn), a straight and a curve; and reversed.
  mirrored(lrsl, x, y, phi, [&](int s, int dir, double t, double u, double v) {
    add(out, {s, -s, 0, s}, {t, -0.5 * kPi * dir, u, v});
  });
  mirrored(lrsr, x, y, phi, [&](int s, int dir, double t, double u, double v) {
    add(out, {s, -s, 0, -s}, {t, -0.5 * kPi * dir, u, v});
  });
  mirrored(lrsl, xb, yb, phi, [&](int s, int dir, double t, double u, double v) {
    add(out, {s, 0, -s, s}, {v, u, -0.5 * kPi * dir, t});
  });
  mirrored(lrsr, xb, yb, phi, [&](int s, int dir, double t, double u, double v) {
    add(out, {-s, 0, -s, s}, {v, u, -0.5 * kPi * dir, t});
  });
  return out;
}

Pose drive(Pose p, const ReedsShepp::Parts& parts, float radius) {
  for (const auto& part : parts) p = advance(p, float(part.turn) / radius, part.length);
  return p;
}

}  // namespace

float ReedsShepp::length(const Parts& parts) {
  float sum = 0.f;
  for (const auto& p : parts) sum += std::abs(p.length);
  return sum;
}

std::optional<ReedsShepp::Parts> ReedsShepp::shortest(const Pose& from, const Pose& to, float radius) {
  // The goal in the start's frame, on the unit circle.
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double c = std::cos(from.heading), s = std::sin(from.heading);
  // With radius 10, a goal 20 m straight ahead becomes x = 2, y = 0, phi = 0. lsl gives t = 0, u =
  // 2, v = 0, and once the empty arcs are dropped one straight of 20 m remains.
  const double x = (c * dx + s * dy) / radius, y = (-s * dx + c * dy) / radius;
  const double phi = mod2pi(double(to.heading) - from.heading);
  std::optional<Parts> best;
  double bestLength = std::numeric_limits<double>::infinity();
  for (const Word& w : candidates(x, y, phi)) {
    double total = 0.;
    for (int i = 0; i < w.parts; ++i) total += std::abs(w.length[i]);
    if (total >= bestLength) continue;
    Parts parts;
    for (int i = 0; i < w.parts; ++i)
      if (std::abs(w.length[i]) > 1e-7) parts.push_back({w.turn[i], float(w.length[i] * radius)});
    // Only a word that really ends on the goal counts.
    const Pose end = drive(from, parts, radius);
    if (std::hypot(end.x - to.x, end.y - to.y) > 0.02f ||
        std::abs(wrapAngle(end.heading - to.heading)) > 0.005f)
      continue;
    // Updated only after the check, so a short word that misses the goal cannot shut out a longer
    // one that reaches it.
    bestLength = total;
    best = std::move(parts);
  }
  return best;
}

Path ReedsShepp::sample(const Pose& from, const Parts& parts, float radius, float step) {
  Path out;
  Pose p = from;
  for (const auto& part : parts) {
    const int dir = part.length < 0.f ? -1 : 1;
    const float curvature = float(part.turn) / radius;
    // Rounded up so that points lie no further apart than step: 5 m at a step of 2 gives 3 pieces
    // of about 1.67 m.
    const int n = std::max(1, int(std::ceil(std::abs(part.length) / step)));
    const float ds = part.length / float(n);
    // Later parts begin on the point already stored, so at a change of direction that point keeps
    // the direction and curvature of the part that ended there.
    if (out.empty()) out.push_back({p, dir, curvature});
    for (int i = 0; i < n; ++i) {
      p = advance(p, curvature, ds);
      out.push_back({p, dir, curvature});
    }
  }
  if (out.empty()) out.push_back({p, 1, 0.f});
  return out;
}

}  // namespace autopilot
