/*
 * Adds the ad components AdsManagerKiv and RewardVideo to the given registry.
 */
#include "ads/AdsTypes.h"

void registerAdsTypes(engine::TypeRegistry& registry) {
  registerAdsManagerKiv(registry);
  registerRewardVideo(registry);
}
