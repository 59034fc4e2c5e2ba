/*
 * Searches an object's subtree by name, in one form that returns null for a miss and one that
 * throws.
 */
#include "gameplay/SceneQueries.h"

#include <string>

namespace gameplay {

// Tests each child before its subtree, and that subtree before the next sibling. The root itself
// is never matched, and duplicates resolve to the first in this order.
engine::Object* findDescendant(engine::Object& root, std::string_view name) {
  for (std::size_t i = 0; i < root.childCount(); ++i) {
    engine::Object* c = root.childPtr(i);
    if (c->name() == name) return c;
    if (engine::Object* d = findDescendant(*c, name)) return d;
  }
  return nullptr;
}

engine::Object& requireDescendant(engine::Object& root, std::string_view name) {
  engine::Object* o = findDescendant(root, name);
  if (o == nullptr)
    throw engine::MissingReference("missing reference: no object named '" + std::string(name) + "' under '" +
                                   root.path() + "'");
  return *o;
}

}  // namespace gameplay
