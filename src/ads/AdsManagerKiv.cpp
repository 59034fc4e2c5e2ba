#include "ads/AdsManagerKiv.h"

#include "platform/engine/Log.h"
#include "platform/engine/TypeRegistry.h"

engine::Ref<AdsManagerKiv> AdsManagerKiv::instance;

void AdsManagerKiv::awake() { instance = engine::Ref<AdsManagerKiv>(this); }

void AdsManagerKiv::ShowInterstitial() {}

void AdsManagerKiv::ShowAd() {
  if (counter == 1) {
    counter = 0;
    ShowInterstitial();
  } else if (counter == 0) {
    counter = 1;
    ShowInterstitial();
  }
}

void AdsManagerKiv::LogProgressionEvent(ProgressionStatus status, const std::string& first,
                                        const std::string& second) {
  const char* name = status == ProgressionStatus::Start      ? "Start"
                     : status == ProgressionStatus::Complete ? "Complete"
                     : status == ProgressionStatus::Fail     ? "Fail"
                                                             : "Undefined";
  engine::log::info(std::string("Prog:: ") + name + ":" + second);
  analytics::Analytics::addProgressionEvent(status, first, second);
}

namespace {
void describe(engine::TypeBuilder<AdsManagerKiv>& t) {
  t.method("ShowInterstitial", &AdsManagerKiv::ShowInterstitial);
  t.method("ShowAd", &AdsManagerKiv::ShowAd);
}
}  // namespace
ENGINE_COMPONENT(AdsManagerKiv, "AdsManagerKiv", describe)
