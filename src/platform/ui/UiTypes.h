#pragma once
// The component types of the UI, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {

class TypeRegistry;

void registerUiTypes(TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerButton(TypeRegistry& registry);
void registerImage(TypeRegistry& registry);
void registerRectTransform(TypeRegistry& registry);
void registerScrollView(TypeRegistry& registry);
void registerSlider(TypeRegistry& registry);
void registerText(TypeRegistry& registry);

}  // namespace engine
