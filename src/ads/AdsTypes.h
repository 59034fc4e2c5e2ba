#pragma once
// The component types of the game's ad code, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {
class TypeRegistry;
}

void registerAdsTypes(engine::TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerAdsManagerKiv(engine::TypeRegistry& registry);
void registerRewardVideo(engine::TypeRegistry& registry);
