#pragma once
// One mesh of many flat boxes laid along straight strips: road surfaces,
// painted lines, kerbs. A level draws each kind of repeated ground geometry
// with one object instead of one object per stone or dash. The mesh is made
// when the object is created and handed to the object's MeshRenderer (which
// gives the material and shadows; its "mesh" stays unset in scene data).
//
//   {"type": "StripMesh", "width": 0.3, "height": 0.1, "y": 0.0,
//    "dash": 2.0, "gap": 2.0, "uvSize": 10.0,
//    "strips": [[x0, z0, x1, z1], [x0, z0, x1, z1, width], [x0, z0, x1, z1, width, y]]}
//
// Strips run in the object's local XZ plane from (x0, z0) to (x1, z1); each
// box spans `width` across the strip and `height` up from `y`. With a dash
// length, a strip is drawn as dashes of that length `gap` apart from its
// start, the last one cut at the strip's end. Top faces take UVs from the
// local position, one texture repeat per `uvSize` metres, so the grain of a
// textured material keeps its size whatever the strip.

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace engine {

class Mesh;
template <class T>
class TypeBuilder;

struct Strip {
  float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
  float width = -1;  // < 0: the component's width
  float y = -1e9f;   // below -1e8: the component's y
};

template <>
struct FieldTraits<Strip> {
  static const char* name() { return "strip"; }
  static void load(Strip& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(Strip& d, const Strip& s, const CloneMap&) { d = s; }
};

class StripMesh : public Behaviour {
 public:
  float width = 0.3f;
  float height = 0.02f;
  float y = 0.f;
  float dash = 0.f;  // 0: solid strips
  float gap = 0.f;
  float uvSize = 10.f;
  std::vector<Strip> strips;

  void awake() override;
  // The mesh of the strips as they stand (tests, tools).
  std::shared_ptr<Mesh> buildMesh() const;

  static void describe(TypeBuilder<StripMesh>& t);
};

}  // namespace engine
