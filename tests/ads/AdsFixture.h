#pragma once
// The set-up every ads test shares: an in-memory store, the default
// settings, a world with the synchronous fake networks installed, and a
// quiet log capture.

#include <gtest/gtest.h>

#include <string>

#include "AdsTestKit.h"
#include "FakeNetworks.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Settings.h"
#include "platform/engine/World.h"

namespace adstest {

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::openInMemory();
    engine::Settings::instance().load(app::Config().toJson());
    fakes.install(world);
  }
  void TearDown() override { engine::Settings::instance().clear(); }

  // Loads an ad scene (see loadAdScene) and runs its first frame, the start
  // steps included.
  FixtureScreen* enter(const std::string& scene, bool withScreen = true) {
    FixtureScreen* screen = loadAdScene(world, scene, withScreen);
    world.step(1.f / 60);
    return screen;
  }

  engine::World world;
  FakeNetworks fakes;
  engine::log::Capture log{true};
};

}  // namespace adstest
