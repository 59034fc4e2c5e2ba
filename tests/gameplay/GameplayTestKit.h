#pragma once
// A gameplay world on the fixture scene (tests/fixtures/gameplay): a level
// with a four-point "TotalParkings", a hurdle with a warning volume, a fail
// zone, a life pickup and a finish zone; physics on, sound silent; a fresh
// in-memory save store per test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gameplay/GamePlay.h"
#include "gameplay/Player.h"
#include "gameplay/parking.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace gameplaytest {

inline std::string fixtureDir() { return std::string(BUSGAME_TEST_DIR) + "/fixtures/gameplay"; }

class GameplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::openInMemory();
    makeWorld();
  }
  void TearDown() override { world.reset(); }

  void makeWorld();
  // Loads the fixture scene (as the build list's "GamePlay") and runs the
  // first frame, so every start step has run.
  void loadGamePlay(bool runFirstFrame = true);
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step(1.f / 60);
  }
  void seconds(float s) { world->simulate(s); }

  engine::Object& find(const std::string& path) const;
  bool active(const std::string& path) const { return find(path).activeInHierarchy(); }
  engine::Object& bus() const { return *world->find("PlayerCar(Clone)"); }
  Player& player() const { return *bus().getComponentPtr<Player>(); }
  parking& parkingBehaviour() const { return *world->find("parking")->getComponentPtr<parking>(); }
  engine::Collider& colliderOf(const std::string& pathOrName) const;
  // The index of the one open point of "TotalParkings", or -1.
  int openPoint() const;
  // A collision as physics reports it, against an object.
  engine::Collision collisionWith(engine::Object& other) const;

  std::unique_ptr<engine::World> world;
  engine::log::Capture log{true};
};

}  // namespace gameplaytest
