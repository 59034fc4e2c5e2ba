#pragma once
// Shared helpers for physics tests: a World with a PhysicsSystem, scenes
// from JSON text, and a behaviour that writes down every physics callback.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"

namespace physicstest {

// "<step>:<event>:<other object>" per callback, with the physics step count.
class Probe : public engine::Behaviour {
 public:
  std::vector<std::string> heard;
  std::vector<engine::Collision> collisions;

  void onCollisionEnter(const engine::Collision& c) override {
    note("collision", c.collider->object().name());
    collisions.push_back(c);
  }
  void onTriggerEnter(engine::Collider& other) override { note("enter", other.object().name()); }
  void onTriggerStay(engine::Collider& other) override { note("stay", other.object().name()); }
  void onTriggerExit(engine::Collider& other) override { note("exit", other.object().name()); }

 private:
  void note(const std::string& what, const std::string& other) {
    auto* physics = world().system<engine::PhysicsSystem>();
    heard.push_back(std::to_string(physics ? physics->stepCount() : -1) + ":" + what + ":" + other);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.f / 50.f;

  engine::World world;
  engine::PhysicsSystem& physics = world.addSystem(std::make_unique<engine::PhysicsSystem>());

  void load(const std::string& objects) {
    world.loadSceneFromText(R"({"objects": )" + objects + "}", "fixture.json");
  }
  engine::Object& object(const std::string& path) { return *world.findPath(path); }
  Probe& probe(const std::string& path) { return *object(path).getComponentPtr<Probe>(); }
  // One frame of one physics step.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step(kStep);
  }
};

}  // namespace physicstest
