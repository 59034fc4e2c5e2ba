#pragma once
// The component types of audio, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {

class TypeRegistry;

void registerAudioTypes(TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerAudioListener(TypeRegistry& registry);
void registerAudioSource(TypeRegistry& registry);

}  // namespace engine
