#pragma once
// Rewarded videos of the first ad network, paid out through the screen of the
// loaded scene. Each scene that offers a video has one; `instance` is the one
// created last.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class RewardVideo : public engine::Behaviour {
 public:
  static engine::Ref<RewardVideo> instance;

  std::string ID;
  std::string adUnitId;

  void awake() override;
  void start() override;

  void ShowAd();
  void RequestRewardBasedVideo();

 private:
  bool ck = false;
};
