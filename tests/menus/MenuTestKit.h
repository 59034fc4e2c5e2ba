#pragma once
// A world on the shipped assets (build list, menu scenes, the bus on show)
// with the UI and a silent audio system, a fresh in-memory save store per
// test, and no GL: what the menu screens do, not how they draw.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"

namespace menustest {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a scene of the build list and runs its first frame (start steps).
  void load(const std::string& scene);
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(1.f / 60);
  }
  void seconds(float s) { world->simulate(s); }
  // A full path from a root, inactive objects included; throws when missing.
  engine::Object& at(const std::string& path) const;
  bool active(const std::string& path) const { return at(path).activeInHierarchy(); }
  template <class T>
  T& component(const std::string& path) const {
    T* c = at(path).getComponentPtr<T>();
    if (c == nullptr) throw std::runtime_error("'" + path + "' has no such component");
    return *c;
  }
  // The click handlers of the button at `path`, as a tap runs them.
  void click(const std::string& path);
  void key(const std::string& name);
  std::string spriteOf(const std::string& path) const;
  std::string textOf(const std::string& path) const;

  std::unique_ptr<engine::World> world;
  engine::log::Capture log{true};
};

}  // namespace menustest
