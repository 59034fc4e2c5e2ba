#pragma once
// The component types of the paint shop, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {
class TypeRegistry;
}

void registerShopTypes(engine::TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerBodyShop(engine::TypeRegistry& registry);
void registerBuycolor(engine::TypeRegistry& registry);
void registerShowcaseTurn(engine::TypeRegistry& registry);
void registerTimedFill(engine::TypeRegistry& registry);
