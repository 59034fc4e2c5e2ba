#include "content/AppIcon.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/SdfPainter.h"

namespace content {
namespace {

using P = engine::SdfPainter;
using glm::vec2;
using glm::vec4;

vec4 hex(unsigned rgb, float alpha = 1.f) {
  return {float((rgb >> 16) & 0xff) / 255.f, float((rgb >> 8) & 0xff) / 255.f, float(rgb & 0xff) / 255.f,
          alpha};
}

}  // namespace

std::vector<std::uint8_t> paintAppIcon(int size) {
  // Drawn on a 128-unit grid; each shape is scaled to the size asked for, so
  // the edges stay sharp at 16 and at 512 pixels.
  const float k = float(size) / 128.f;
  auto at = [k](auto shape) { return [shape, k](vec2 p) { return shape(p / k) * k; }; };
  P t(size, size);

  auto tile = at([](vec2 p) { return P::box(p, vec2(64.f, 64.f), vec2(58.f, 58.f), 22.f); });
  t.shadow(tile, vec4(0.f, 0.f, 0.f, 0.35f), 4.f * k, vec2(0.f, 2.f * k));
  t.gradient(tile, hex(0x25446b), hex(0x13233b), 6.f * k, 122.f * k);
  t.stroke(at([](vec2 p) { return P::box(p, vec2(64.f, 64.f), vec2(56.f, 56.f), 20.f); }), 2.f * k,
           vec4(1.f, 1.f, 1.f, 0.16f));

  // The bay: two white lines and a kerb the bus backs up to.
  const vec4 line = vec4(1.f, 1.f, 1.f, 0.85f);
  t.fill(at([](vec2 p) { return P::box(p, vec2(64.f, 104.f), vec2(46.f, 3.f), 1.5f); }), line);
  t.fill(at([](vec2 p) { return P::box(p, vec2(18.f, 92.f), vec2(3.f, 12.f), 1.5f); }), line);
  t.fill(at([](vec2 p) { return P::box(p, vec2(110.f, 92.f), vec2(3.f, 12.f), 1.5f); }), line);

  // The bus, side on: body, windows, stripe, wheels.
  auto body = at([](vec2 p) { return P::box(p, vec2(64.f, 62.f), vec2(44.f, 24.f), 10.f); });
  auto wheels = at([](vec2 p) {
    return std::min(P::circle(p, vec2(40.f, 88.f), 10.f), P::circle(p, vec2(88.f, 88.f), 10.f));
  });
  t.shadow([&](vec2 p) { return std::min(body(p), wheels(p)); }, vec4(0.f, 0.f, 0.f, 0.4f), 4.f * k,
           vec2(0.f, 3.f * k));
  t.gradient(body, hex(0xffdd55), hex(0xf5a800), 38.f * k, 86.f * k);
  for (int i = 0; i < 4; ++i) {
    const float x = 38.f + 17.5f * float(i);
    t.fill(at([x](vec2 p) { return P::box(p, vec2(x, 54.f), vec2(6.5f, 8.f), 2.5f); }), hex(0x2b4c6f));
  }
  t.fill(at([](vec2 p) { return P::box(p, vec2(64.f, 72.f), vec2(44.f, 2.5f), 1.f); }), hex(0xd9480f));
  t.fill(at([](vec2 p) {
           return P::subtract(
               std::min(P::circle(p, vec2(40.f, 88.f), 10.f), P::circle(p, vec2(88.f, 88.f), 10.f)),
               std::min(P::circle(p, vec2(40.f, 88.f), 3.5f), P::circle(p, vec2(88.f, 88.f), 3.5f)));
         }),
         hex(0x263238));

  // The painter keeps premultiplied floats; PNGs and SDL take straight alpha.
  std::vector<std::uint8_t> out(std::size_t(size) * std::size_t(size) * 4);
  const auto& px = t.pixels();
  for (std::size_t i = 0; i < px.size(); ++i) {
    const vec4 c = px[i];
    const float a = std::clamp(c.a, 0.f, 1.f);
    const vec4 straight = a > 0.f ? vec4(glm::vec3(c) / a, a) : vec4(0.f);
    for (int ch = 0; ch < 4; ++ch)
      out[i * 4 + std::size_t(ch)] =
          static_cast<std::uint8_t>(std::lround(std::clamp(straight[ch], 0.f, 1.f) * 255.f));
  }
  return out;
}

}  // namespace content
