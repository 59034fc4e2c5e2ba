#pragma once
// How a rewarded video reaches the screen that offered it, without the ad code
// knowing any screen's class.
//
// A screen that offers rewarded videos (the level selection, the gameplay
// scene, the paint shop) derives from RewardReceiver next to engine::Behaviour
// and registers itself in its creation step:
//
//   class LevelSelection : public engine::Behaviour, public RewardReceiver {
//     void awake() override { ...; RewardReceiver::add(*this); }
//     void onDestroy() override { RewardReceiver::remove(*this); }
//     void receiveReward() override { RewardSettings(); }
//     void receiveVideoNotAvailable() override { VideoAdNotAvailable(); }
//     void showVideoNotPanel() override { VideoNotPanel->setActive(true); }
//   };
//
// The ad code asks for live(world) when a payout or a "no video" is due, and
// keeps its own per-scene rules (by the loaded scene's name) on top. A
// receiver is found only while it exists and its object belongs to the loaded
// scene, so a payout that arrives after its screen is gone finds no one and
// does nothing. The static instance slots of the screens stay as they are;
// only the ad code goes through this registry.
//
// Main thread only, like every engine call.

#include <vector>

#include "platform/engine/Handle.h"

namespace engine {
class Component;
class World;
}  // namespace engine

class RewardReceiver {
 public:
  // Pay the reward of a finished video: `RewardSettings` on the level
  // selection, `RewardeResult` on the gameplay scene and the paint shop.
  virtual void receiveReward() = 0;
  // `VideoAdNotAvailable`: the first network had no video to show.
  virtual void receiveVideoNotAvailable() = 0;
  // Show the screen's `VideoNotPanel`: the second network had no video ready.
  virtual void showVideoNotPanel() = 0;
  // The stored cash changed by a payout that is not the screen's own (the
  // second network's cash video): a screen that shows the balance shows it.
  virtual void balanceChanged() {}

  // Register a screen (a component that is also a RewardReceiver); the one
  // registered last wins within a scene. Registering twice is harmless.
  static void add(engine::Component& screen);
  static void remove(engine::Component& screen);
  // The receiver registered last among those that still exist and belong to
  // the loaded scene of `world`; null when there is none. Use it within the
  // step that asked: the screen may be destroyed at the end of the frame.
  static RewardReceiver* live(const engine::World& world);
  // The same screen as a handle, to keep across frames while a video shows;
  // resolve() gives it back only while it still exists in the loaded scene.
  static engine::Ref<engine::Component> liveHandle(const engine::World& world);
  static RewardReceiver* resolve(const engine::Ref<engine::Component>& screen, const engine::World& world);
  // Registered screens of `world` that still exist (tests).
  static std::size_t count(const engine::World& world);

 protected:
  RewardReceiver() = default;
  ~RewardReceiver() = default;

 private:
  // Each World keeps its own (World::runState).
  static std::vector<engine::Ref<engine::Component>>& registry(const engine::World& world);
};
