#pragma once
// How the built-in local ad networks behave: whether and how fast they fill,
// how long their ads show, and what a rewarded video pays. The app reads it
// from its config file ("ads.local"); the command line's --ads and
// --ad-load-seconds override the fill and the load time. These defaults are
// the config's defaults.

#include <cstdint>
#include <string>

#include "platform/ads/FillPolicy.h"

namespace ads {

struct LocalAdSettings {
  FillPolicy fill = FillPolicy::always();
  double loadSeconds = 1.0;          // from a request to its loaded or failed report
  double interstitialSeconds = 5.0;  // countdown before an interstitial can be closed
  double videoSeconds = 15.0;        // length of a rewarded video
  std::string rewardType = "coins";  // what a watched rewarded video reports
  double rewardAmount = 1.0;
  std::uint64_t seed = 0;  // the run's seed; each network mixes in its own salt

  // The longest load, countdown or video a setting may ask for.
  static constexpr double kMaxSeconds = 600.0;
};

}  // namespace ads
