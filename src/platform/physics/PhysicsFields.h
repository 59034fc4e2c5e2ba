#pragma once
// Field types only the physics components use; the generic checked types
// (sizes, positive floats, axes) are the engine's (engine/CheckedFields.h).

#include "platform/engine/CheckedFields.h"

namespace engine {

struct SlopeRule {
  static bool ok(float v) { return v >= 0.f && v <= 90.f; }
  static constexpr const char* kText = "must be between 0 and 90 degrees";
};
using SlopeAngle = CheckedFloat<SlopeRule>;

}  // namespace engine
