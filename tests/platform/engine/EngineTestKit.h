#pragma once
// Shared helpers for engine tests: a recording behaviour and a world rooted
// at the fixture folder.

#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace enginetest {

// Every hook appends "<object>:<hook>" to one shared journal.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Recorder : public engine::Behaviour {
 public:
  int counter = 0;
  engine::Ref<engine::Object> other;
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { ++updates; }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void Ping() { note("Ping"); }
  void PingWith(int v) { note("Ping" + std::to_string(v)); }
  // Touches `other`: throws MissingReference when it is gone.
  void UseOther() {
    other->setActive(true);
    note("used");
  }
  int updates = 0;

 private:
  void note(const std::string& what) { journal().push_back(object().name() + ":" + what); }
};

inline std::string fixtureDir() { return std::string(BUSGAME_TEST_DIR) + "/fixtures/engine"; }

inline engine::World::Settings fixtureSettings() {
  engine::World::Settings s;
  s.assetRoot = fixtureDir();
  return s;
}

}  // namespace enginetest
