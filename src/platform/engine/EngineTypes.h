#pragma once
// The component types of the engine, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {

class TypeRegistry;

void registerEngineTypes(TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerActiveSwitch(TypeRegistry& registry);
void registerLifetime(TypeRegistry& registry);

}  // namespace engine
