/*
 * Builds the world that the gameplay tests run in and finds objects in it. makeWorld has to come
 * before loadGamePlay, which loads the scene by its name in the build list. Lookups that fail in
 * find and colliderOf throw with the name asked for, so a wrong fixture path ends the test with a
 * clear message.
 */
#include "GameplayTestKit.h"

#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsSystem.h"

namespace gameplaytest {

void GameplayTest::makeWorld() {
  engine::World::Settings s;
  s.assetRoot = fixtureDir();
  world = std::make_unique<engine::World>(s);
  world->setBuildList(engine::BuildList::load(fixtureDir() + "/build_list.json"));
  world->addSystem(std::make_unique<engine::PhysicsSystem>());
  world->addSystem(std::make_unique<engine::AudioSystem>(true));
}

void GameplayTest::loadGamePlay(bool runFirstFrame) {
  world->loadSceneNow("GamePlay");
  if (runFirstFrame) world->step(1.f / 60);
}

engine::Object& GameplayTest::find(const std::string& path) const {
  // "Name" or "Name/Child/...": the first part by name (active objects), the
  // rest as a path below it; else a full path from a root.
  auto slash = path.find('/');
  // Without a slash the position is npos, and substr then yields the whole path as the name.
  engine::Ref<engine::Object> o = world->find(path.substr(0, slash));
  if (o && slash != std::string::npos) o = o->findChild(path.substr(slash + 1));
  if (!o) o = world->findPath(path);
  if (!o) throw std::runtime_error("fixture has no object '" + path + "'");
  return *o;
}

engine::Collider& GameplayTest::colliderOf(const std::string& pathOrName) const {
  auto* c = find(pathOrName).getComponentPtr<engine::Collider>();
  if (c == nullptr) throw std::runtime_error("'" + pathOrName + "' has no collider");
  return *c;
}

int GameplayTest::openPoint() const {
  engine::Ref<engine::Object> group = world->find("TotalParkings");
  int open = -1;
  for (std::size_t i = 0; i < group->childCount(); ++i)
    if (group->child(i)->activeSelf()) {
      // A separate negative value, so a test expecting one particular point also fails when two
      // are open.
      if (open >= 0) return -2;  // more than one
      open = static_cast<int>(i);
    }
  return open;
}

engine::Collision GameplayTest::collisionWith(engine::Object& other) const {
  engine::Collision c;
  c.collider = other.getComponentPtr<engine::Collider>();
  c.gameObject = engine::Ref<engine::Object>(&other);
  // One made-up contact, half a unit above the other object's origin with its normal along
  // negative z.
  c.contacts.push_back({other.position() + glm::vec3(0, 0.5f, 0), glm::vec3(0, 0, -1)});
  return c;
}

}  // namespace gameplaytest
