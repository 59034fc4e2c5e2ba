#pragma once
// The paint shop: six colour schemes previewed on the bus on show, the locked
// ones bought with cash, then play through a 5-second loading screen with a
// random hint. A colour is applied by changing two shared materials (the body's
// main colour, the wheels' "_EmissionColor"), so the bus in play shows the
// last one applied; the choice itself is not stored and each visit starts
// from colour 0. `instance` is the live shop for the ad code.

#include <array>
#include <cstdint>
#include <memory>

#include "ads/RewardReceiver.h"
#include "busgame/SharedValues.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace engine {
class Material;
class Sprite;
class Text;
}  // namespace engine

class BodyShop : public engine::Behaviour, public RewardReceiver {
 public:
  using ObjectRef = engine::Ref<engine::Object>;

  struct Rgba8 {
    std::uint8_t r, g, b, a;
  };
  struct ColorScheme {
    Rgba8 body;    // PlayerCar's main colour
    Rgba8 wheels;  // CarWheels' "_EmissionColor"
  };
  static constexpr int kColorCount = shared::kColourCount;
  // Alpha as given: most colours carry 0, green and yellow 255. The body is
  // opaque, so alpha changes nothing drawn.
  static constexpr std::array<ColorScheme, kColorCount> kColorSchemes{{
      {{0, 255, 0, 255}, {255, 235, 4, 255}},
      {{14, 14, 14, 0}, {0, 255, 198, 0}},
      {{255, 198, 0, 0}, {0, 255, 0, 0}},
      {{245, 0, 0, 0}, {255, 86, 4, 0}},
      {{255, 0, 255, 0}, {0, 255, 198, 0}},
      {{0, 0, 245, 0}, {255, 235, 4, 255}},
  }};
  static constexpr int kHintCount = shared::kShopHintCount;
  static constexpr float kLoadingSeconds = shared::kShopLoadingSeconds;
  static constexpr float kEffectSeconds = 1.f;
  static constexpr int kVideoCash = shared::kVideoCash;
  // What the price tag reads, whatever the swatch's price (the shipped
  // swatches all cost this).
  static constexpr int kPriceTag = shared::kColourPrice;

  static glm::vec4 toColor(Rgba8 c);

  ObjectRef MainCanvas;
  ObjectRef Loading;
  ObjectRef LoadingHints;
  std::shared_ptr<engine::Sprite> PlayNotReady;
  std::shared_ptr<engine::Sprite> PlayReady;
  ObjectRef CAR;
  std::shared_ptr<engine::Material> PlayerCar;
  std::shared_ptr<engine::Material> CarWheels;
  ObjectRef ColorPanel;
  ObjectRef Playbtn;
  ObjectRef buybutton;
  engine::Ref<engine::Text> TotalCoins;
  ObjectRef DonthaveEnoughCash;
  ObjectRef VideoPanel;
  ObjectRef PriceImage;
  static engine::Ref<BodyShop> instance;

 private:
  int HintNumber = 0;
  int activeColor = 0;

 public:
  ObjectRef VideoNotPanel;
  ObjectRef VideoPaneltru;
  ObjectRef VideoPaneltru1;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // What the ad code calls back.
  void receiveReward() override { RewardeResult(); }
  void receiveVideoNotAvailable() override { VideoAdNotAvailable(); }
  void showVideoNotPanel() override { VideoAdNotAvailable(); }
  // The second network's cash: the label shows it and the offer closes.
  void balanceChanged() override;

  void Change_CarColor(int index);
  void buyColorLogic();
  void CarEffects();
  void PlayLevels();
  void loadLevels();
  void back();
  void ShowVideoPanel();
  void ShowRewardedVideo();
  // The second network's cash video (+100), offered beside the first's.
  void ShowVideoGiveCash();
  void RewardeResult();
  void VideoAdNotAvailable();

  int hintNumber() const { return HintNumber; }
  int selectedLockedColor() const { return activeColor; }

 private:
  void applyScheme(int index);
  void allowPlay(bool allowed);
  void showCoins();
};
