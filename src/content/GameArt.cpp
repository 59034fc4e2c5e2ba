/*
 * Paints the game's interface sprites from shapes in code and files them in an atlas under the
 * names they are looked up by. A shape is a function from a pixel to a signed distance, negative
 * inside, so std::min joins shapes, subtracting a number grows one and adding a number shrinks it.
 * Registered group functions receive the atlas, paint sprites on canvases of their own and add
 * them. Layers go on back to front: shadow, body, then rims and highlights, so the order of the
 * calls is part of the picture. Coordinates are canvas pixels with y growing downwards.
 */
#include "content/GameArt.h"

#include <array>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <string>
#include <vector>

#include "platform/ui/SdfPainter.h"
#include "platform/ui/SpriteAtlas.h"

namespace content {

namespace {

using engine::SdfPainter;
using engine::SpriteAtlas;
using P = SdfPainter;
using glm::vec2;
using glm::vec4;

// Splits a packed 0xRRGGBB number into channels from 0 to 1: 0x2f8ff0 gives 47, 143 and 240 over
// 255, about 0.18, 0.56 and 0.94. Alpha is a separate argument and not part of the number.
vec4 hex(unsigned rgb, float alpha = 1.f) {
  return {float((rgb >> 16) & 0xff) / 255.f, float((rgb >> 8) & 0xff) / 255.f, float(rgb & 0xff) / 255.f,
          alpha};
}

// Turns degrees into radians for the arcs. Because y grows downwards, angles run clockwise on the
// canvas: 0 is right, 90 is down and -90 is up.
constexpr float kDeg = glm::pi<float>() / 180.f;
const vec4 kWhite(1.f);
const vec4 kIconShadow(0.f, 0.f, 0.f, 0.38f);

// The colours of one pressable look: top and base are the two ends of the body's gradient, lip is
// the flat colour of the edge showing below it.
struct Palette {
  const char* name;
  unsigned top, base, lip;
};
// The names become the ends of sprite names in buttons(), such as "button_green" and
// "circle_green", so renaming an entry renames two sprites.
constexpr std::array<Palette, 7> kPalettes = {{{"green", 0x8be866, 0x3fbf3f, 0x2a8a2e},
                                               {"blue", 0x6fd0ff, 0x2f8ff0, 0x1c5cb0},
                                               {"orange", 0xffc866, 0xff961a, 0xc56300},
                                               {"red", 0xff8a8a, 0xef4444, 0xa82020},
                                               {"yellow", 0xffea8a, 0xffc51f, 0xc99300},
                                               {"purple", 0xd99af5, 0xa04fd6, 0x6a2899},
                                               {"gray", 0xe3e9ee, 0xa6b3bf, 0x6f7c88}}};

// A glossy body with a darker lip under it and a soft shadow: the look of
// every pressable thing in the game.
template <class Shape>
void glossy(P& t, Shape shape, const Palette& c, float top, float bottom, float lip) {
  // Asking the shape about a point further up moves the picture down. With a lip of 9, the pixel
  // at y = 139 asks about y = 130, the bottom edge of the square button's body. The canvas needs
  // room below the body for this and for the shadow.
  auto lipShape = [&](vec2 p) { return shape(p - vec2(0.f, lip)); };
  t.shadow(lipShape, vec4(0.f, 0.f, 0.f, 0.32f), 7.f, vec2(0.f, 4.f));
  t.fill(lipShape, hex(c.lip));
  t.gradient(shape, hex(c.top), hex(c.base), top, bottom);
  // Gloss over the upper half, fading out downwards.
  float mid = top + (bottom - top) * 0.5f;
  // Adding 5 keeps the gloss 5 pixels inside the edge, and the intersection cuts it off at mid.
  // For top 10 and bottom 130, mid is 70 and the alpha is 0.14 at y = 40 and 0 at y = 70. Bottom
  // must be greater than top, or the division by mid - top breaks down.
  t.paint(
      [&](vec2 p) { return P::intersect(shape(p) + 5.f, p.y - mid); },
      [&](vec2 p) { return vec4(1.f, 1.f, 1.f, 0.28f * std::clamp((mid - p.y) / (mid - top), 0.f, 1.f)); });
  t.stroke([&](vec2 p) { return shape(p) + 1.5f; }, 2.f, vec4(1.f, 1.f, 1.f, 0.18f));
}

template <class Shape>
void glyph(SpriteAtlas& atlas, const std::string& name, Shape shape, int size = 128) {
  // Shapes are written in canvas pixels, so another size gives a larger or smaller canvas without
  // scaling the shape.
  P t(size, size);
  t.shadow(shape, kIconShadow, 5.f, vec2(0.f, 4.f));
  t.fill(shape, kWhite);
  atlas.add(name, t);
}

// Letters for the gear buttons, built from strokes around a centre.
float letterD(vec2 p, vec2 c, float s) {
  float w = 8.f * s;
  vec2 tl = c + vec2(-16.f, -24.f) * s, bl = c + vec2(-16.f, 24.f) * s;
  float stem = P::segment(p, tl, bl, w);
  float bars = std::min(P::segment(p, tl, c + vec2(-2.f, -24.f) * s, w),
                        P::segment(p, bl, c + vec2(-2.f, 24.f) * s, w));
  // The half circle is centred on the x where the bars end, with a radius equal to their height
  // above and below the centre. Its ends therefore land at (-2, -24) and (-2, 24), exactly on the
  // ends of the bars.
  float bowl = P::arc(p, c + vec2(-2.f, 0.f) * s, 24.f * s, w, -90.f * kDeg, 90.f * kDeg);
  return std::min({stem, bars, bowl});
}

float letterR(vec2 p, vec2 c, float s) {
  float w = 8.f * s;
  vec2 tl = c + vec2(-16.f, -24.f) * s, bl = c + vec2(-16.f, 24.f) * s;
  vec2 midl = c + vec2(-16.f, 2.f) * s;
  float stem = P::segment(p, tl, bl, w);
  float bars = std::min(P::segment(p, tl, c + vec2(2.f, -24.f) * s, w),
                        P::segment(p, midl, c + vec2(2.f, 2.f) * s, w));
  // Centred halfway between the top bar at -24 and the middle bar at 2, so the centre is -11 and
  // the radius 13. Moving either bar means working out both numbers again.
  float bowl = P::arc(p, c + vec2(2.f, -11.f) * s, 13.f * s, w, -90.f * kDeg, 90.f * kDeg);
  float leg = P::segment(p, c + vec2(-2.f, 2.f) * s, c + vec2(18.f, 24.f) * s, w);
  return std::min({stem, bars, bowl, leg});
}

}  // namespace

// Since the groups may be painted side by side, a group must not rely on another having run, nor
// write to anything shared besides the atlas it is handed. They share only constants here.
void GameArt::registerAll() {
  // The groups are independent; the atlas paints them side by side.
  for (auto* group : {buttons, panels, drivingControls, gearButtons, glyphs, colouredIcons})
    SpriteAtlas::addPainter(group);
}

void GameArt::buttons(SpriteAtlas& atlas) {
  for (const Palette& c : kPalettes) {
    {
      // The body spans y 10 to 130 of 160. The space left below holds the 9-pixel lip and the soft
      // shadow under it.
      P t(160, 160);
      auto body = [](vec2 p) { return P::box(p, vec2(80.f, 70.f), vec2(68.f, 60.f), 34.f); };
      glossy(t, body, c, 10.f, 130.f, 9.f);
      atlas.add(std::string("button_") + c.name, t, vec4(52.f, 48.f, 52.f, 58.f));
    }
    {
      P t(160, 160);
      auto body = [](vec2 p) { return P::circle(p, vec2(80.f, 72.f), 62.f); };
      glossy(t, body, c, 10.f, 134.f, 9.f);
      atlas.add(std::string("circle_") + c.name, t);
    }
  }
}

void GameArt::panels(SpriteAtlas& atlas) {
  {
    P t(192, 192);
    auto body = [](vec2 p) { return P::box(p, vec2(96.f, 92.f), vec2(78.f, 76.f), 40.f); };
    t.shadow(body, vec4(0.f, 0.f, 0.f, 0.35f), 12.f, vec2(0.f, 8.f));
    t.gradient(body, hex(0xffffff), hex(0xe3eaf3), 16.f, 168.f);
    t.stroke([&](vec2 p) { return body(p) + 2.f; }, 3.f, hex(0xbfcddf));
    atlas.add("panel", t, vec4(64.f, 62.f, 64.f, 70.f));
  }
  {
    P t(192, 192);
    auto body = [](vec2 p) { return P::box(p, vec2(96.f, 92.f), vec2(78.f, 76.f), 36.f); };
    t.shadow(body, vec4(0.f, 0.f, 0.f, 0.4f), 12.f, vec2(0.f, 8.f));
    // The alpha stays below 1 at both ends, so a little of what is behind the panel shows through.
    t.gradient(body, hex(0x1d3250, 0.9f), hex(0x0f1a2b, 0.94f), 16.f, 168.f);
    t.stroke([&](vec2 p) { return body(p) + 2.f; }, 2.5f, vec4(1.f, 1.f, 1.f, 0.16f));
    atlas.add("panel_dark", t, vec4(60.f, 58.f, 60.f, 66.f));
  }
  {
    P t(96, 96);
    t.fill([](vec2 p) { return P::box(p, vec2(48.f), vec2(46.f), 28.f); }, kWhite);
    atlas.add("rounded_white", t, vec4(34.f));
  }
  {
    // The keyboard focus ring: a white outline (tinted when drawn) with a
    // dark halo, so it shows on light panels as well as dark ones.
    P t(96, 96);
    auto body = [](vec2 p) { return P::box(p, vec2(48.f), vec2(40.f), 24.f); };
    // The absolute value turns the filled box into a band reaching 4 pixels to either side of its
    // outline. At the centre the box gives -40, so the band gives 36, well outside, and the middle
    // stays clear.
    t.shadow([&](vec2 p) { return std::abs(body(p)) - 4.f; }, vec4(0.f, 0.f, 0.f, 0.4f), 3.f, vec2(0.f));
    t.stroke(body, 7.f, kWhite);
    atlas.add("focus_ring", t, vec4(34.f));
  }
  {
    P t(128, 128);
    t.fill([](vec2 p) { return P::circle(p, vec2(64.f), 62.f); }, kWhite);
    atlas.add("circle_white", t);
  }
  {
    P t(128, 128);
    t.paint([](vec2 p) { return P::circle(p, vec2(64.f), 63.f); },
            [](vec2 p) {
              // The alpha falls with the square of the distance left to the rim: 1 at the centre,
              // 0.25 halfway out and 0 at the edge, so the glow ends without a visible border.
              float d = std::clamp(glm::length(p - vec2(64.f)) / 63.f, 0.f, 1.f);
              return vec4(1.f, 1.f, 1.f, (1.f - d) * (1.f - d));
            });
    atlas.add("glow", t);
  }
  {
    P t(96, 96);
    // The centre sits 3 pixels above the middle of the canvas to leave room for the shadow, which
    // falls downwards. The gradient's 9 and 81 are the knob's top and bottom, 45 minus and plus
    // 36.
    auto knob = [](vec2 p) { return P::circle(p, vec2(48.f, 45.f), 36.f); };
    t.shadow(knob, vec4(0.f, 0.f, 0.f, 0.35f), 6.f, vec2(0.f, 4.f));
    t.gradient(knob, hex(0xffffff), hex(0xd6dfe9), 9.f, 81.f);
    t.stroke([&](vec2 p) { return knob(p) + 1.f; }, 2.f, hex(0xaebdd0));
    t.fill([](vec2 p) { return P::circle(p, vec2(48.f, 45.f), 11.f); }, hex(0x2f8ff0, 0.9f));
    atlas.add("knob", t);
  }
}

void GameArt::drivingControls(SpriteAtlas& atlas) {
  // Pedals: a metal plate with a rubber pad and ridges, rimmed in the
  // colour of what they do.
  auto pedal = [&](const char* name, int w, int h, unsigned rim, int ridges) {
    P t(w, h);
    // The plate is derived from the canvas size and raised by 4 pixels. For the 128 x 200 pedal
    // the centre is (64, 96) and the half size (50, 82), so the plate spans y 14 to 178 and leaves
    // 22 pixels for the edge and shadow below.
    vec2 c(w * 0.5f, h * 0.5f - 4.f);
    vec2 half(w * 0.5f - 14.f, h * 0.5f - 18.f);
    auto plate = [&](vec2 p) { return P::box(p, c, half, 22.f); };
    t.shadow(plate, vec4(0.f, 0.f, 0.f, 0.4f), 8.f, vec2(0.f, 7.f));
    t.fill([&](vec2 p) { return plate(p - vec2(0.f, 6.f)); }, hex(0x1b2024));
    t.gradient(plate, hex(0x6b7780), hex(0x343c43), c.y - half.y, c.y + half.y);
    t.stroke([&](vec2 p) { return plate(p) + 3.f; }, 5.f, hex(rim));
    auto pad = [&](vec2 p) { return P::box(p, c, half - vec2(12.f), 14.f); };
    t.gradient(pad, hex(0x3d454c), hex(0x262c31), c.y - half.y, c.y + half.y);
    for (int i = 0; i < ridges; ++i) {
      // Spreads the ridges evenly from 24 pixels below the plate's top to 24 above its bottom. Six
      // ridges on the 200-pixel pedal run from y = 38 to 154 in steps of 23.2. At least two ridges
      // are needed, because the step divides by ridges - 1.
      float y = c.y - half.y + 24.f + float(i) * (2.f * half.y - 48.f) / float(ridges - 1);
      auto ridge = [&](vec2 p) {
        return P::segment(p, vec2(c.x - half.x + 26.f, y), vec2(c.x + half.x - 26.f, y), 4.f);
      };
      // A dark copy 2 pixels lower goes on first, so the lighter ridge seems to stand out from the
      // pad.
      t.fill([&](vec2 p) { return ridge(p - vec2(0.f, 2.f)); }, hex(0x14181b, 0.8f));
      t.fill(ridge, hex(0x6f7b84));
    }
    t.stroke([&](vec2 p) { return plate(p) + 9.f; }, 1.5f, vec4(1.f, 1.f, 1.f, 0.2f));
    atlas.add(name, t);
  };
  pedal("pedal_gas", 128, 200, 0x5bd44a, 6);
  pedal("pedal_brake", 192, 136, 0xf04343, 4);

  // Chunky steering arrows.
  auto arrow = [](vec2 p, float dir) {
    // A dir of 1 leaves the point alone and -1 mirrors it about x = 64, so x = 24 becomes 104. One
    // left-pointing drawing thus serves both arrows.
    vec2 q(64.f + (p.x - 64.f) * dir, p.y);
    // Subtracting 5 grows the triangle by 5 pixels and rounds its corners, so the drawn head is
    // larger than the three points suggest.
    float head = P::triangle(q, vec2(24.f, 64.f), vec2(66.f, 24.f), vec2(66.f, 104.f)) - 5.f;
    float shaft = P::box(q, vec2(84.f, 64.f), vec2(24.f, 17.f), 6.f);
    return std::min(head, shaft);
  };
  glyph(atlas, "arrow_left", [&](vec2 p) { return arrow(p, 1.f); });
  glyph(atlas, "arrow_right", [&](vec2 p) { return arrow(p, -1.f); });
  // The HUD's guide: points up (straight ahead) until the game turns it.
  glyph(atlas, "arrow_guide", [](vec2 p) {
    float head = P::triangle(p, vec2(64.f, 20.f), vec2(24.f, 64.f), vec2(104.f, 64.f)) - 5.f;
    float shaft = P::box(p, vec2(64.f, 84.f), vec2(16.f, 24.f), 6.f);
    return std::min(head, shaft);
  });

  // The steering wheel: a rim with grips, three spokes, a hub.
  {
    P t(256, 256);
    vec2 c(128.f, 126.f);
    auto rim = [&](vec2 p) { return P::ring(p, c, 104.f, 17.f); };
    auto spokes = [&](vec2 p) {
      return std::min({P::segment(p, c, c + vec2(-96.f, 8.f), 13.f),
                       P::segment(p, c, c + vec2(96.f, 8.f), 13.f),
                       P::segment(p, c, c + vec2(0.f, 96.f), 15.f)});
    };
    // The joined outline is used for a single shadow. Shadowing the parts one by one would darken
    // the places where they overlap.
    auto all = [&](vec2 p) { return std::min({rim(p), spokes(p), P::circle(p, c, 34.f)}); };
    t.shadow(all, vec4(0.f, 0.f, 0.f, 0.45f), 9.f, vec2(0.f, 7.f));
    // The spokes come first: the rim then covers their outer ends, and the hub painted further
    // down covers the point where they meet.
    t.gradient(spokes, hex(0x6d7780), hex(0x3b4349), c.y - 20.f, c.y + 100.f);
    t.gradient(rim, hex(0x59636b), hex(0x1e2428), 5.f, 247.f);
    t.fill([&](vec2 p) { return P::arc(p, c, 112.f, 3.f, 200.f * kDeg, 340.f * kDeg); },
           vec4(1.f, 1.f, 1.f, 0.22f));
    // Grips where the hands go, and the straight-ahead mark.
    for (float a : {150.f, 30.f})
      t.fill([&](vec2 p) { return P::arc(p, c, 104.f, 15.f, (a - 22.f) * kDeg, (a + 22.f) * kDeg); },
             hex(0x2a3035));
    t.fill([&](vec2 p) { return P::arc(p, c, 104.f, 15.f, -98.f * kDeg, -82.f * kDeg); }, hex(0xff8a1f));
    t.gradient([&](vec2 p) { return P::circle(p, c, 34.f); }, hex(0x7c868e), hex(0x3a4247), c.y - 34.f,
               c.y + 34.f);
    t.fill([&](vec2 p) { return P::circle(p, c, 16.f); }, hex(0xff8a1f));
    t.fill([&](vec2 p) { return P::circle(p, c + vec2(-5.f, -5.f), 6.f); }, vec4(1.f, 1.f, 1.f, 0.35f));
    atlas.add("steering_wheel", t);
  }
}

void GameArt::gearButtons(SpriteAtlas& atlas) {
  // Only the colours of these palettes are used here. The sprite names are put together below from
  // the letter and the lit state, giving "gear_d_on", "gear_d_off", "gear_r_on" and "gear_r_off".
  const Palette on[2] = {{"d", 0x8be866, 0x3fbf3f, 0x2a8a2e}, {"r", 0xff8a8a, 0xef4444, 0xa82020}};
  const Palette off = {"off", 0x66757f, 0x3e4a52, 0x232b30};
  for (int letter = 0; letter < 2; ++letter)
    for (int lit = 0; lit < 2; ++lit) {
      P t(128, 128);
      auto body = [](vec2 p) { return P::box(p, vec2(64.f, 58.f), vec2(52.f, 50.f), 24.f); };
      // Both letters share the gray palette when unlit, so only the lit button carries the gear's
      // own colour. The body is the same in all four, and swapping sprites does not move the
      // button.
      glossy(t, body, lit ? on[letter] : off, 8.f, 108.f, 8.f);
      auto glyphShape = [&](vec2 p) {
        return letter == 0 ? letterD(p, vec2(64.f, 58.f), 1.f) : letterR(p, vec2(64.f, 58.f), 1.f);
      };
      // The letter's own shadow is a faint copy 3 pixels lower and has to be filled before the
      // letter.
      t.fill([&](vec2 p) { return glyphShape(p - vec2(0.f, 3.f)); }, vec4(0.f, 0.f, 0.f, 0.25f));
      t.fill(glyphShape, lit ? kWhite : hex(0x93a3ae));
      std::string name = std::string("gear_") + (letter == 0 ? "d" : "r") + (lit ? "_on" : "_off");
      atlas.add(name, t);
    }
}

// These icons are single white silhouettes painted through glyph(). With just one colour to work
// with, inner details such as a door or a lens have to be holes or gaps in the shape.
void GameArt::glyphs(SpriteAtlas& atlas) {
  glyph(atlas, "icon_pause", [](vec2 p) {
    return std::min(P::box(p, vec2(45.f, 64.f), vec2(12.f, 36.f), 6.f),
                    P::box(p, vec2(83.f, 64.f), vec2(12.f, 36.f), 6.f));
  });
  // The three points describe a smaller triangle; subtracting 8 grows it to the final size with
  // rounded corners, so its left side lies at x = 38 and not 46.
  glyph(atlas, "icon_play",
        [](vec2 p) { return P::triangle(p, vec2(46.f, 34.f), vec2(46.f, 94.f), vec2(96.f, 64.f)) - 8.f; });
  glyph(atlas, "icon_next", [](vec2 p) {
    return std::min(P::triangle(p, vec2(34.f, 38.f), vec2(34.f, 90.f), vec2(76.f, 64.f)) - 7.f,
                    P::box(p, vec2(92.f, 64.f), vec2(9.f, 32.f), 4.f));
  });
  glyph(atlas, "icon_restart", [](vec2 p) {
    vec2 c(64.f, 66.f);
    // The ring runs clockwise from -20 to 250 degrees, which leaves a gap of 90 degrees for the
    // arrow head. Both the arc and the head are computed from this angle, so they stay joined when
    // it changes.
    float end = 250.f * kDeg;
    float ring = P::arc(p, c, 33.f, 9.f, -20.f * kDeg, end);
    vec2 e = c + 33.f * vec2(std::cos(end), std::sin(end));
    // The tangent points the way the angle grows, so the head's tip lies 24 pixels ahead of the
    // arc's end, inside the gap. The normal spreads the head's base 22 pixels to either side of
    // the ring's line.
    vec2 tangent(-std::sin(end), std::cos(end)), normal(std::cos(end), std::sin(end));
    float head = P::triangle(p, e + tangent * 24.f, e + normal * 22.f - tangent * 2.f,
                             e - normal * 22.f - tangent * 2.f) -
                 2.f;
    return std::min(ring, head);
  });
  glyph(atlas, "icon_home", [](vec2 p) {
    float roof = P::triangle(p, vec2(64.f, 22.f), vec2(18.f, 64.f), vec2(110.f, 64.f)) - 3.f;
    float chimney = P::box(p, vec2(90.f, 38.f), vec2(7.f, 14.f), 2.f);
    float house = P::box(p, vec2(64.f, 82.f), vec2(30.f, 26.f), 5.f);
    float door = P::box(p, vec2(64.f, 96.f), vec2(10.f, 16.f), 3.f);
    // The door is cut after the other parts are joined. It reaches y = 112 while the house ends at
    // 108, so the opening goes through the bottom edge and leaves no sill.
    return P::subtract(std::min({roof, chimney, house}), door);
  });
  glyph(atlas, "icon_settings", [](vec2 p) {
    return P::subtract(P::gear(p, vec2(64.f), 36.f, 52.f, 8), P::circle(p, vec2(64.f), 16.f));
  });
  glyph(atlas, "icon_camera", [](vec2 p) {
    vec2 c(64.f, 70.f);
    float body =
        std::min(P::box(p, c, vec2(48.f, 32.f), 10.f), P::box(p, vec2(64.f, 36.f), vec2(17.f, 9.f), 4.f));
    // The hole is cut before the inner disc is joined on, or the cut would remove the disc too.
    // Radii of 22 and 14 leave a clear ring 8 pixels wide.
    return std::min(P::subtract(body, P::circle(p, c, 22.f)), P::circle(p, c, 14.f));
  });
  // Shared by the two sound icons, so the speaker stays in place when one replaces the other.
  auto speaker = [](vec2 p) {
    glm::vec2 cone[4] = {vec2(42.f, 50.f), vec2(66.f, 28.f), vec2(66.f, 100.f), vec2(42.f, 78.f)};
    return std::min(P::box(p, vec2(32.f, 64.f), vec2(12.f, 15.f), 3.f), P::polygon(p, cone, 4) - 2.f);
  };
  glyph(atlas, "icon_sound", [&](vec2 p) {
    return std::min({speaker(p), P::arc(p, vec2(66.f, 64.f), 20.f, 5.f, -50.f * kDeg, 50.f * kDeg),
                     P::arc(p, vec2(66.f, 64.f), 36.f, 5.f, -52.f * kDeg, 52.f * kDeg)});
  });
  glyph(atlas, "icon_sound_off", [&](vec2 p) {
    return std::min({speaker(p), P::segment(p, vec2(80.f, 50.f), vec2(106.f, 78.f), 6.f),
                     P::segment(p, vec2(106.f, 50.f), vec2(80.f, 78.f), 6.f)});
  });
  glyph(atlas, "icon_check", [](vec2 p) {
    return std::min(P::segment(p, vec2(30.f, 66.f), vec2(54.f, 90.f), 11.f),
                    P::segment(p, vec2(54.f, 90.f), vec2(100.f, 40.f), 11.f));
  });
  glyph(atlas, "icon_close", [](vec2 p) {
    return std::min(P::segment(p, vec2(38.f, 38.f), vec2(90.f, 90.f), 10.f),
                    P::segment(p, vec2(90.f, 38.f), vec2(38.f, 90.f), 10.f));
  });
  // The level selection: a grid of level tiles (the star is the rating's).
  glyph(atlas, "icon_levels", [](vec2 p) {
    // Starts far outside any tile so that the first std::min always takes the tile's distance. The
    // tile centres fall at 34, 64 and 94 on both axes, and tiles 22 pixels wide leave gaps of 8.
    float d = 1e9f;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        d = std::min(d, P::box(p, vec2(34.f + 30.f * col, 34.f + 30.f * row), vec2(11.f, 11.f), 4.f));
    return d;
  });
  glyph(atlas, "icon_video", [](vec2 p) {
    return std::min(P::box(p, vec2(52.f, 64.f), vec2(34.f, 26.f), 8.f),
                    P::triangle(p, vec2(82.f, 64.f), vec2(108.f, 44.f), vec2(108.f, 84.f)) - 4.f);
  });
  // This and "page_right" mirror each other about x = 64: 46 here is 128 - 46 = 82 there. A change
  // to one needs the mirrored change in the other to keep the pair matching.
  glyph(atlas, "page_left", [](vec2 p) {
    return std::min(P::segment(p, vec2(76.f, 32.f), vec2(46.f, 64.f), 11.f),
                    P::segment(p, vec2(46.f, 64.f), vec2(76.f, 96.f), 11.f));
  });
  glyph(atlas, "page_right", [](vec2 p) {
    return std::min(P::segment(p, vec2(52.f, 32.f), vec2(82.f, 64.f), 11.f),
                    P::segment(p, vec2(82.f, 64.f), vec2(52.f, 96.f), 11.f));
  });
}

// Unlike the white glyphs, these sprites carry their own colours, so they are built layer by layer
// instead of through glyph().
void GameArt::colouredIcons(SpriteAtlas& atlas) {
  {
    P t(128, 128);
    // The arc from 180 to 360 degrees is the upper half of a circle, ending at x = 42 and 86,
    // where the straight legs take over. The legs run down to y = 66, past the body's top at 56,
    // so the body painted later hides their ends.
    auto shackle = [](vec2 p) {
      return std::min({P::arc(p, vec2(64.f, 50.f), 22.f, 7.f, 180.f * kDeg, 360.f * kDeg),
                       P::segment(p, vec2(42.f, 50.f), vec2(42.f, 66.f), 7.f),
                       P::segment(p, vec2(86.f, 50.f), vec2(86.f, 66.f), 7.f)});
    };
    auto body = [](vec2 p) { return P::box(p, vec2(64.f, 84.f), vec2(36.f, 28.f), 10.f); };
    auto all = [&](vec2 p) { return std::min(shackle(p), body(p)); };
    t.shadow(all, kIconShadow, 5.f, vec2(0.f, 4.f));
    t.gradient(shackle, hex(0xf2f5f7), hex(0x8fa1ad), 20.f, 70.f);
    t.gradient(body, hex(0xffdc5e), hex(0xeb9b06), 56.f, 112.f);
    t.stroke([&](vec2 p) { return body(p) + 1.5f; }, 3.f, hex(0xfff2b0, 0.7f));
    t.fill(
        [](vec2 p) {
          return std::min(P::circle(p, vec2(64.f, 80.f), 8.f),
                          P::box(p, vec2(64.f, 92.f), vec2(3.5f, 10.f), 2.f));
        },
        hex(0x6b4700));
    atlas.add("icon_lock", t);
  }
  {
    P t(128, 128);
    vec2 c(64.f, 62.f);
    auto coin = [&](vec2 p) { return P::circle(p, c, 52.f); };
    t.shadow(coin, kIconShadow, 5.f, vec2(0.f, 4.f));
    // A darker disc 5 pixels lower shows below the face as the coin's thickness.
    t.fill([&](vec2 p) { return P::circle(p, c + vec2(0.f, 5.f), 52.f); }, hex(0xc27c00));
    t.gradient(coin, hex(0xffe680), hex(0xf5b000), 10.f, 114.f);
    // The gradient runs from dark to light, the reverse of the face around it, which makes the
    // inner disc look sunken.
    t.gradient([&](vec2 p) { return P::circle(p, c, 37.f); }, hex(0xf0a800), hex(0xffe27a), 25.f, 99.f);
    t.fill([&](vec2 p) { return P::star(p, c, 24.f, 0.5f) - 2.f; }, hex(0xfff4b8));
    // Taking away a copy shifted by (8, 10) leaves a crescent along the upper left, the coin's
    // highlight.
    t.paint(
        [&](vec2 p) { return P::subtract(P::circle(p, c, 46.f), P::circle(p, c + vec2(8.f, 10.f), 46.f)); },
        [](vec2) { return vec4(1.f, 1.f, 1.f, 0.45f); });
    atlas.add("icon_coin", t);
  }
  auto starTile = [&](const char* name, unsigned top, unsigned bottom, unsigned edge) {
    P t(128, 128);
    vec2 c(64.f, 68.f);
    // Subtracting 4 grows the star and rounds its points. The later layers use this same shape, so
    // the rim and the highlight follow the rounded outline.
    auto s = [&](vec2 p) { return P::star(p, c, 58.f, 0.5f) - 4.f; };
    t.shadow(s, kIconShadow, 5.f, vec2(0.f, 4.f));
    t.gradient(s, hex(top), hex(bottom), 10.f, 118.f);
    t.stroke([&](vec2 p) { return s(p) + 2.f; }, 4.f, hex(edge));
    // The highlight keeps 9 pixels inside the star's edge and stops at y = 58, so only the upper
    // part is lightened.
    t.paint([&](vec2 p) { return P::intersect(s(p) + 9.f, p.y - 58.f); },
            [](vec2) { return vec4(1.f, 1.f, 1.f, 0.3f); });
    atlas.add(name, t);
  };
  starTile("icon_star", 0xffe36b, 0xffa800, 0xd98200);
  starTile("icon_star_empty", 0xd5dde2, 0x8e9ea8, 0x6d7c86);
  {
    P t(128, 128);
    auto h = [](vec2 p) { return P::heart(p, vec2(64.f, 30.f), 84.f); };
    t.shadow(h, kIconShadow, 5.f, vec2(0.f, 4.f));
    t.gradient(h, hex(0xff7a8e), hex(0xdc1f3c), 20.f, 110.f);
    t.stroke([&](vec2 p) { return h(p) + 2.f; }, 3.f, hex(0xffb3bf, 0.6f));
    t.fill([](vec2 p) { return P::circle(p, vec2(40.f, 36.f), 9.f); }, vec4(1.f, 1.f, 1.f, 0.5f));
    atlas.add("icon_heart", t);
  }
  {
    P t(128, 128);
    auto body = [](vec2 p) { return P::box(p, vec2(64.f, 60.f), vec2(54.f, 30.f), 12.f); };
    auto wheels = [](vec2 p) {
      return std::min(P::circle(p, vec2(34.f, 90.f), 12.f), P::circle(p, vec2(94.f, 90.f), 12.f));
    };
    auto all = [&](vec2 p) { return std::min(body(p), wheels(p)); };
    t.shadow(all, kIconShadow, 5.f, vec2(0.f, 4.f));
    // The colours of the body, windows, stripe and wheels repeat those that paintAppIcon() uses
    // for its bus, so a change of colour has to be made in both places.
    t.gradient(body, hex(0xffdd55), hex(0xf5a800), 30.f, 90.f);
    for (int i = 0; i < 4; ++i)
      t.fill([&](vec2 p) { return P::box(p, vec2(26.f + 21.f * float(i), 52.f), vec2(8.f, 10.f), 3.f); },
             hex(0x2b4c6f));
    t.fill([](vec2 p) { return P::box(p, vec2(64.f, 74.f), vec2(54.f, 3.f), 1.f); }, hex(0xd9480f));
    t.fill(
        [](vec2 p) {
          // The hubs are cut out and not painted, so the layers beneath the wheels show through
          // them.
          return P::subtract(
              std::min(P::circle(p, vec2(34.f, 90.f), 12.f), P::circle(p, vec2(94.f, 90.f), 12.f)),
              std::min(P::circle(p, vec2(34.f, 90.f), 4.f), P::circle(p, vec2(94.f, 90.f), 4.f)));
        },
        hex(0x263238));
    atlas.add("icon_bus", t);
  }
  // Takes the painter because the ball is two layers and not one shape. Both shadow icons call it
  // after drawing the ellipse, so the ball covers the part behind it.
  auto ball = [](P& t) {
    auto b = [](vec2 p) { return P::circle(p, vec2(58.f, 50.f), 28.f); };
    t.gradient(b, hex(0xffffff), hex(0xc9d3dc), 22.f, 78.f);
    t.fill([](vec2 p) { return P::circle(p, vec2(48.f, 40.f), 8.f); }, vec4(1.f, 1.f, 1.f, 0.8f));
  };
  auto ellipse = [](vec2 p) {
    // Scales the ellipse to a unit circle, then multiplies by its smaller radius to get back to
    // pixels. One pixel below the bottom, at (66, 111), q.y is 13 / 12 and the result is 1. Along
    // the wide axis it is an approximation: (107, 98) gives 0.3.
    vec2 q = (p - vec2(66.f, 98.f)) / vec2(40.f, 12.f);
    return (glm::length(q) - 1.f) * 12.f;
  };
  {
    P t(128, 128);
    t.shadow(ellipse, vec4(0.f, 0.f, 0.f, 0.7f), 6.f, vec2(0.f));
    ball(t);
    atlas.add("icon_shadow_on", t);
  }
  {
    P t(128, 128);
    // The same ellipse is only outlined here, so the two icons differ in the ground shadow and the
    // slash while the ball stays put.
    t.stroke(ellipse, 3.f, vec4(1.f, 1.f, 1.f, 0.45f));
    ball(t);
    // The slash gets a shadow of its own, painted over the ball, to set it apart from what it
    // crosses.
    t.shadow([](vec2 p) { return P::segment(p, vec2(24.f, 24.f), vec2(104.f, 104.f), 6.f); }, kIconShadow,
             4.f, vec2(0.f, 3.f));
    t.fill([](vec2 p) { return P::segment(p, vec2(24.f, 24.f), vec2(104.f, 104.f), 6.f); }, hex(0xff5252));
    atlas.add("icon_shadow_off", t);
  }
  {
    P t(128, 128);
    auto hand = [](vec2 p) {
      return std::min({P::box(p, vec2(66.f, 88.f), vec2(26.f, 26.f), 14.f),
                       P::segment(p, vec2(56.f, 22.f), vec2(56.f, 74.f), 10.f),
                       P::segment(p, vec2(73.f, 60.f), vec2(73.f, 78.f), 9.f),
                       P::segment(p, vec2(88.f, 64.f), vec2(88.f, 82.f), 8.f),
                       P::segment(p, vec2(44.f, 84.f), vec2(30.f, 66.f), 9.f)});
    };
    t.shadow(hand, kIconShadow, 5.f, vec2(0.f, 4.f));
    // A dark copy grown by 3 pixels lies under the white hand and remains visible as its outline.
    t.fill([&](vec2 p) { return hand(p) - 3.f; }, hex(0x33475b));
    t.fill(hand, kWhite);
    // Joining the parts with std::min loses the edges between them, so the outlines of the two
    // shorter fingers are drawn again on top.
    t.stroke([](vec2 p) { return P::segment(p, vec2(73.f, 60.f), vec2(73.f, 78.f), 9.f); }, 2.f,
             hex(0xb0bec5));
    t.stroke([](vec2 p) { return P::segment(p, vec2(88.f, 64.f), vec2(88.f, 82.f), 8.f); }, 2.f,
             hex(0xb0bec5));
    atlas.add("icon_hand", t);
  }
  {
    P t(48, 48);
    auto d = [](vec2 p) { return P::circle(p, vec2(24.f, 23.f), 15.f); };
    // With a green colour and no offset, the shadow works as a glow around the dot.
    t.shadow(d, vec4(0.2f, 0.9f, 0.3f, 0.5f), 6.f, vec2(0.f));
    t.gradient(d, hex(0x9bf07a), hex(0x36b83a), 8.f, 38.f);
    t.fill([](vec2 p) { return P::circle(p, vec2(19.f, 18.f), 4.f); }, vec4(1.f, 1.f, 1.f, 0.6f));
    atlas.add("dot_on", t);
  }
  {
    P t(48, 48);
    // The centre is the same as in "dot_on" and only the radius drops from 15 to 11, so a dot that
    // changes state does not shift.
    auto d = [](vec2 p) { return P::circle(p, vec2(24.f, 23.f), 11.f); };
    t.shadow(d, kIconShadow, 3.f, vec2(0.f, 2.f));
    t.fill(d, hex(0xb6c2cc));
    atlas.add("dot_off", t);
  }
}

}  // namespace content
