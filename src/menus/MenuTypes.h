#pragma once
// The component types of the menus, added to the type registry by an explicit
// call at start-up (the app, the test program and the benchmarks), never by
// static initialisers: a static library keeps only what is referenced.

namespace engine {
class TypeRegistry;
}

void registerMenuTypes(engine::TypeRegistry& registry);

// One per class, defined in the class's .cpp next to its description.
void registerDeviceHint(engine::TypeRegistry& registry);
void registerGameSetting(engine::TypeRegistry& registry);
void registerKeyBindings(engine::TypeRegistry& registry);
void registerLevelSelection(engine::TypeRegistry& registry);
void registerMainMenu(engine::TypeRegistry& registry);
void registerMenuNavigation(engine::TypeRegistry& registry);
void registerPrivacyPolicy(engine::TypeRegistry& registry);
void registerQualitySetting(engine::TypeRegistry& registry);
void registerSoundkiv(engine::TypeRegistry& registry);
void registerVersionLabel(engine::TypeRegistry& registry);
void registerSplash(engine::TypeRegistry& registry);
void registerTurnDeviceScreen(engine::TypeRegistry& registry);
