#pragma once
// The built-in meshes, in local units, centred on the origin unless noted:
//   "box"          1 x 1 x 1 cube
//   "rounded_box"  1 x 1 x 1 cube with edges rounded to a 0.1 radius (588
//                  triangles)
//   "rounded_box_low"  the same with each rounded edge one bevel (108
//                  triangles): other people's cars, hedges
//   "cylinder"     radius 0.5, height 2 along Y, capped (96 triangles)
//   "cylinder_low" the same in 12 sides (48 triangles): trunks, posts and
//                  poles, wheels of anything but the player's bus
//   "sphere"       diameter 1 (720 triangles)
//   "sphere_low"   diameter 1 in 168 triangles: foliage, hills, small and
//                  far things, where a round outline matters less than the
//                  triangles a cheap phone has to draw
//   "capsule"      radius 0.5, height 2 along Y (hemispheres included)
//   "plane"        10 x 10 on XZ facing +Y, 10 x 10 cells, UV 0..1 over it
//   "cone"         base radius 0.5 at y = -0.5, apex at y = 0.5, capped
//   "quad"         1 x 1 on XY facing -Z (towards a camera looking along +Z)
// UVs run 0..1 over each face or around each body; v = 1 is up.

#include <memory>
#include <string_view>

namespace engine {

class Mesh;

class MeshPrimitives {
 public:
  // A new mesh for a primitive name, or null.
  static std::shared_ptr<Mesh> build(std::string_view name);
};

}  // namespace engine
