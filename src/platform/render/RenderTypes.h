#pragma once
// The component types of rendering, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {

class TypeRegistry;

void registerRenderTypes(TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerAnimator(TypeRegistry& registry);
void registerCamera(TypeRegistry& registry);
void registerLight(TypeRegistry& registry);
void registerLineRenderer(TypeRegistry& registry);
void registerMeshRenderer(TypeRegistry& registry);
void registerRenderSettings(TypeRegistry& registry);
void registerStripMesh(TypeRegistry& registry);

}  // namespace engine
