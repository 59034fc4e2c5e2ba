/*
 * A component that, on starting, asks the world to destroy its own object after its seconds, plus
 * the registration that exposes that field by name.
 */
#include "platform/engine/Lifetime.h"

#include "platform/engine/EngineTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

void Lifetime::start() { world().destroy(object(), seconds); }

namespace {

void describe(TypeBuilder<Lifetime>& t) { t.field("seconds", &Lifetime::seconds); }

}  // namespace

}  // namespace engine

void engine::registerLifetime(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::Lifetime>(registry, "Lifetime", engine::describe);
}
