#pragma once
// Small lookups the gameplay code shares.

#include <string_view>

#include "platform/engine/Object.h"

namespace gameplay {

// The first descendant (depth first, inactive ones included) with that name,
// or null.
engine::Object* findDescendant(engine::Object& root, std::string_view name);
// As findDescendant, but a missing one ends the calling step.
engine::Object& requireDescendant(engine::Object& root, std::string_view name);

}  // namespace gameplay
