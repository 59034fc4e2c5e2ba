#include "platform/ads/AdsSystem.h"

#include "platform/ads/AdPanel.h"
#include "platform/ads/LocalMobileAds.h"
#include "platform/ads/LocalVideoAds.h"
#include "platform/engine/Input.h"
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
    // The ad has the keyboard: Return or Escape presses its button, and
    // nothing below (driving keys, menu keys, the UI's focus) sees a key.
    engine::Input& input = world.input();
    if (input.keyDown(kPressKey) || input.keyDown(kBackKey)) m_panel->press();
    input.dropKeys();
  }
  m_clock += static_cast<double>(dt);
  if (m_advance) m_advance(m_clock);
}

}  // namespace ads
