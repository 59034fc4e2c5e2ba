#pragma once
// The one ads manager of the game: interstitials at screen changes and level
// ends, the alternating pause ad, and progression events for analytics. Its
// object lives across scene loads; screens reach it through `instance`.

#include <string>

#include "platform/analytics/Analytics.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class AdsManagerKiv : public engine::Behaviour {
 public:
  using ProgressionStatus = analytics::ProgressionStatus;

  static engine::Ref<AdsManagerKiv> instance;

  int counter = 0;

  void awake() override;

  void ShowInterstitial();
  void ShowAd();
  // Logs "Prog:: <Status>:<second>" and records the event.
  static void LogProgressionEvent(ProgressionStatus status, const std::string& first, const std::string& second);
};
