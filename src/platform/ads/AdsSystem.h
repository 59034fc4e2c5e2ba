#pragma once
// The ad networks of a run, reachable by the game's ad code through
// world().system<ads::AdsSystem>(). By default the built-in local networks;
// tests hand in their own. Also the ad panel the local networks show.
//
// Its earlyUpdate counts the panel down, gives the input to an ad on screen
// (the Confirm or Back action presses its button; every other action is
// spent before any behaviour reads it, so neither the bus nor a menu moves
// under the ad, and a key held through the ad counts again only once pressed
// anew), and moves the networks' clocks, so reports due by now run at the
// World's main-thread event point that follows the systems' earlyUpdate.
// It is added after the UI system: a tap on the ad's button in this frame's
// UI step is reported in the same frame. The UI routes its focus keys
// before it, but never to a widget the ad's backdrop covers.

#include <functional>
#include <memory>

#include "platform/ads/LocalAdSettings.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/VideoAds.h"
#include "platform/engine/System.h"

namespace engine {
class World;
}

namespace ads {

class AdPanel;

class AdsSystem : public engine::System {
 public:
  // The built-in local networks, reporting into the world's main-thread queue.
  AdsSystem(engine::World& world, const LocalAdSettings& settings);
  // Networks made by the caller from the panel (fakes in tests). `advance`,
  // if given, is called once a frame with the unscaled clock.
  using Factory = std::function<std::pair<std::unique_ptr<MobileAds>, std::unique_ptr<VideoAds>>(AdPanel&)>;
  AdsSystem(engine::World& world, const Factory& make, std::function<void(double)> advance = {});
  ~AdsSystem() override;

  MobileAds& mobileAds() { return *m_mobileAds; }
  VideoAds& videoAds() { return *m_videoAds; }
  AdPanel& panel() { return *m_panel; }
  double clock() const { return m_clock; }

  void earlyUpdate(engine::World& world) override;

 private:
  std::unique_ptr<AdPanel> m_panel;  // first: the networks show on it
  std::unique_ptr<MobileAds> m_mobileAds;
  std::unique_ptr<VideoAds> m_videoAds;
  std::function<void(double)> m_advance;
  double m_clock = 0.0;
};

}  // namespace ads
