#pragma once
// The component types of the world props and traffic, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {
class TypeRegistry;
}

void registerWorldTypes(engine::TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerAiscene(engine::TypeRegistry& registry);
void registerDrawLine(engine::TypeRegistry& registry);
void registerHuman(engine::TypeRegistry& registry);
void registerLookattarget(engine::TypeRegistry& registry);
void registerPendulumrotate(engine::TypeRegistry& registry);
void registerRotate(engine::TypeRegistry& registry);
void registerSpriteSheet(engine::TypeRegistry& registry);
void registerTexture_Animate(engine::TypeRegistry& registry);
void registerTrafficCue(engine::TypeRegistry& registry);
void registerTraficAI(engine::TypeRegistry& registry);
