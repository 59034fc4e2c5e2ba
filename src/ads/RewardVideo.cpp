#include "ads/RewardVideo.h"

#include "ads/RewardReceiver.h"
#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

engine::Ref<RewardVideo> RewardVideo::instance;

void RewardVideo::awake() { instance = engine::Ref<RewardVideo>(this); }

void RewardVideo::start() { RequestRewardBasedVideo(); }

void RewardVideo::RequestRewardBasedVideo() { adUnitId = ID; }

void RewardVideo::ShowAd() {
  // No video network is wired in yet: every show finds no video loaded.
  engine::log::info("Video is not loaded");
  if (!ck) {
    if (RewardReceiver* screen = RewardReceiver::live(world())) screen->receiveVideoNotAvailable();
  }
  RequestRewardBasedVideo();
}

namespace {
void describe(engine::TypeBuilder<RewardVideo>& t) {
  t.field("ID", &RewardVideo::ID);
  t.method("ShowAd", &RewardVideo::ShowAd);
}
}  // namespace
ENGINE_COMPONENT(RewardVideo, "RewardVideo", describe)
