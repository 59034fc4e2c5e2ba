#pragma once
// Every component type of the platform, folder by folder. The app calls it
// through app::registerGame; a program built on the platform alone (the
// thread tests, a tool) calls it directly.

namespace engine {

class TypeRegistry;

void registerPlatformTypes(TypeRegistry& registry);

}  // namespace engine
