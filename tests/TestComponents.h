#pragma once
// Component classes that exist only in the test program register themselves
// as it starts: every test object file is linked into the one test program,
// so nothing is dropped. The game's own types are registered by main()
// (tests/TestMain.cpp) through app::registerGame, as the game does.
//
//   TEST_COMPONENT(Probe, "TestProbe", describeProbe)

#include "platform/engine/TypeRegistry.h"

#define TEST_COMPONENT_CONCAT_INNER(a, b) a##b
#define TEST_COMPONENT_CONCAT(a, b) TEST_COMPONENT_CONCAT_INNER(a, b)
#define TEST_COMPONENT(Type, Name, Describe)                                                         \
  namespace {                                                                                        \
  [[maybe_unused]] const bool TEST_COMPONENT_CONCAT(kTestComponent, __COUNTER__) =                   \
      (::engine::registerComponent<Type>(::engine::TypeRegistry::instance(), Name, Describe), true); \
  }
