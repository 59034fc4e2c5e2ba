/*
 * Keeps a list of reward screens for each World and finds the one a payout may reach. A lookup
 * checks its handle again through resolve(), so a screen that is gone or outside the loaded scene
 * is passed over. The search runs from the back, where add() puts the newest screen.
 */
#include "ads/RewardReceiver.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace {
// The screens registered in one World, registered last at the back.
struct Screens {
  std::vector<engine::Ref<engine::Component>> list;
};
}  // namespace

std::vector<engine::Ref<engine::Component>>& RewardReceiver::registry(const engine::World& world) {
  return world.runState<Screens>().list;
}

void RewardReceiver::add(engine::Component& screen) {
  assert(dynamic_cast<RewardReceiver*>(&screen) != nullptr &&
         "RewardReceiver::add: the screen must derive from RewardReceiver");
  // Removing first keeps a screen from being listed twice and makes it the newest again: A, B,
  // then A gives B, A.
  remove(screen);
  registry(screen.world()).emplace_back(&screen);
}

void RewardReceiver::remove(engine::Component& screen) {
  engine::Ref<engine::Component> ref(&screen);
  auto& screens = registry(screen.world());
  // Entries of screens already gone are dropped here too.
  std::erase_if(screens, [&](const engine::Ref<engine::Component>& r) { return r == ref || !r; });
}

RewardReceiver* RewardReceiver::resolve(const engine::Ref<engine::Component>& screen,
                                        const engine::World& world) {
  // The scene is taken from the root object, so a nested screen counts by where its root lives.
  engine::Component* c = screen.get();
  const engine::Scene* loaded = world.activeScene();
  if (c == nullptr || loaded == nullptr || &c->world() != &world || c->object().root().scene() != loaded)
    return nullptr;
  // Component and RewardReceiver are unrelated bases, so only a run-time cast gets from one to the
  // other.
  return dynamic_cast<RewardReceiver*>(c);
}

engine::Ref<engine::Component> RewardReceiver::liveHandle(const engine::World& world) {
  auto& screens = registry(world);
  for (auto it = screens.rbegin(); it != screens.rend(); ++it)
    if (resolve(*it, world) != nullptr) return *it;
  return {};
}

RewardReceiver* RewardReceiver::live(const engine::World& world) { return resolve(liveHandle(world), world); }

std::size_t RewardReceiver::count(const engine::World& world) {
  auto& screens = registry(world);
  // Handles of destroyed screens stay listed until the next add() or remove(), so they are skipped
  // here.
  return static_cast<std::size_t>(
      std::count_if(screens.begin(), screens.end(), [](const auto& r) { return bool(r); }));
}
