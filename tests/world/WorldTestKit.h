#pragma once
// A world with real physics and silent sound for the world actors, scenes
// from JSON text, and the horn's play count. The yard: flat ground, a wall
// far to the east ("Wall"), a stand-in for the bus ("Bus", tagged "Player")
// that tests move into and out of the rays, and the horn object "horon".

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsSystem.h"

namespace worldtest {

inline const char* kYard = R"(
  {"name": "Ground", "components": [{"type": "BoxCollider", "size": [400, 1, 400], "center": [0, -0.5, 0]}]},
  {"name": "Wall", "position": [60, 2, 0], "components": [{"type": "BoxCollider", "size": [1, 4, 400]}]},
  {"name": "Bus", "tag": "Player", "position": [0, 0, -100],
   "components": [{"type": "BoxCollider", "size": [2.5, 2.8, 10], "center": [0, 1.9, 0]}]},
  {"name": "horon", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false}]})";

class WorldTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  engine::World world;
  engine::PhysicsSystem& physics = world.addSystem(std::make_unique<engine::PhysicsSystem>());
  engine::AudioSystem& audio = world.addSystem(std::make_unique<engine::AudioSystem>(true));
  engine::log::Capture log{true};

  // The yard plus these objects (a JSON list's inner text, starting with ",").
  void load(const std::string& moreObjects) {
    world.loadSceneFromText(std::string(R"({"objects": [)") + kYard + moreObjects + "]}", "fixture.json");
  }
  engine::Object& object(const std::string& path) { return *world.findPath(path); }
  template <class T>
  T& component(const std::string& path) {
    return *object(path).getComponentPtr<T>();
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  std::size_t horns() const { return audio.playCount("horn"); }
  // Put the bus's stand-in at a place (a teleport the next cast sees).
  void moveBus(const glm::vec3& p) { object("Bus").setPosition(p); }
};

}  // namespace worldtest
