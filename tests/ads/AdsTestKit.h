#pragma once
// Shared pieces of the ads tests: a fixture screen that receives rewards and
// counts what reached it, and scenes named like the game's screens.

#include <string>
#include <vector>

#include "ads/RewardReceiver.h"
#include "platform/engine/Component.h"
#include "platform/engine/World.h"

namespace adstest {

// Stands in for a screen that offers rewarded videos.
class FixtureScreen : public engine::Behaviour, public RewardReceiver {
 public:
  int rewards = 0;
  int notAvailable = 0;
  int noVideoPanel = 0;
  void awake() override { RewardReceiver::add(*this); }
  void onDestroy() override { RewardReceiver::remove(*this); }
  void receiveReward() override { ++rewards; }
  void receiveVideoNotAvailable() override { ++notAvailable; }
  void showVideoNotPanel() override { ++noVideoPanel; }
};

// Loads a scene named `name` holding one object "Screen" with a FixtureScreen
// (withScreen) or nothing; returns the screen or null.
FixtureScreen* loadScreenScene(engine::World& world, const std::string& name, bool withScreen = true);

// A scene named `name` as a screen of the game sets it up for ads: the ads
// manager's object "Ads", a rewarded-video controller "rewardedvideo", and
// (withScreen) the fixture screen "Screen". Returns the screen or null.
FixtureScreen* loadAdScene(engine::World& world, const std::string& name, bool withScreen = true);

// The scene names the ad code knows, and one it does not.
inline const std::vector<std::string>& screenScenes() {
  static const std::vector<std::string> names{"LevelSelection", "BodyShop", "GamePlay", "MainMenu"};
  return names;
}

}  // namespace adstest
