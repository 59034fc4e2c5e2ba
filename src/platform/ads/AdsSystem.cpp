#include "platform/ads/AdsSystem.h"

#include "platform/ads/AdPanel.h"
#include "platform/ads/LocalMobileAds.h"
#include "platform/ads/LocalVideoAds.h"
#include "platform/engine/InputMap.h"
#include "platform/engine/World.h"

namespace ads {

AdsSystem::AdsSystem(engine::World& world, const LocalAdSettings& settings)
    : m_panel(std::make_unique<AdPanel>(world)) {
  auto mobile = std::make_unique<LocalMobileAds>(world.mainThreadQueue(), *m_panel, settings);
  auto video = std::make_unique<LocalVideoAds>(world.mainThreadQueue(), *m_panel, settings);
  LocalMobileAds* m = mobile.get();
  LocalVideoAds* v = video.get();
  m_advance = [m, v](double now) {
    m->advance(now);
    v->advance(now);
  };
  m_mobileAds = std::move(mobile);
  m_videoAds = std::move(video);
}

AdsSystem::AdsSystem(engine::World& world, const Factory& make, std::function<void(double)> advance)
    : m_panel(std::make_unique<AdPanel>(world)), m_advance(std::move(advance)) {
  auto [mobile, video] = make(*m_panel);
  m_mobileAds = std::move(mobile);
  m_videoAds = std::move(video);
}

// The networks (and their threads) go before the panel they show on.
AdsSystem::~AdsSystem() {
  m_advance = nullptr;
  m_videoAds.reset();
  m_mobileAds.reset();
}

void AdsSystem::earlyUpdate(engine::World& world) {
  float dt = world.time().unscaledDeltaTime;
  m_panel->update(dt);
  if (m_panel->showing()) {
    // The ad owns the input: Confirm or Back presses its button, and nothing
    // after it (the bus, a menu) sees an action until it is pressed anew.
    engine::InputMap& actions = world.actions();
    const bool confirm = actions.take(engine::Action::Confirm);
    const bool back = actions.take(engine::Action::Back);
    if (confirm || back) m_panel->press();
    actions.spendAll();
  }
  m_clock += static_cast<double>(dt);
  if (m_advance) m_advance(m_clock);
}

}  // namespace ads
