/*
 * Gives a menu test its own world and drives it by object path and key name. SetUp puts the save
 * store and the link settings in a known state before a scene is loaded; a test then calls load,
 * acts through click or key and reads the outcome. Paths are resolved by at, which throws on a
 * wrong one, so a misspelt path fails the test.
 */
#include "menus/MenuTestKit.h"

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace menustest {

void MenuTest::SetUp() {
  engine::Prefs::openInMemory();
  engine::World::Settings s;
  s.assetRoot = std::string(BUSGAME_SOURCE_DIR) + "/assets";
  world = std::make_unique<engine::World>(s);
  world->setBuildList(engine::BuildList::load(s.assetRoot / "build_list.json"));
  world->addSystem(std::make_unique<engine::AudioSystem>(true));
  world->addSystem(std::make_unique<engine::UiSystem>());
  engine::Settings::instance().clear();
  engine::Settings::instance().setString("links.storePage", "https://store.test/apps/details");
  engine::Settings::instance().setString("links.developerPage", "https://store.test/developer?id=maker");
  engine::Settings::instance().setString("links.socialPage", "https://social.test/maker");
  engine::Settings::instance().setString("links.privacyPolicy", "https://maker.test/privacy.html");
  engine::Application::setIdentifier("com.maker.bus");
}

void MenuTest::TearDown() {
  // Destroyed here rather than with the members, while the settings are still filled and the log
  // capture, which is declared after the world, still exists.
  world.reset();
  engine::Settings::instance().clear();
}

void MenuTest::load(const std::string& scene) {
  world->loadSceneNow(scene);
  frames(1);
}

engine::Object& MenuTest::at(const std::string& path) const {
  engine::Ref<engine::Object> o = world->findPath(path);
  if (!o) throw std::runtime_error("no object '" + path + "' in " + world->sceneName());
  return *o;
}

void MenuTest::click(const std::string& path) {
  auto& b = component<engine::Button>(path);
  // A failed assertion returns from click alone; the calling test carries on without the handlers
  // having run.
  ASSERT_TRUE(at(path).activeInHierarchy() && b.interactable()) << path << " cannot be pressed";
  b.runClickHandlers();
}

void MenuTest::key(const std::string& name) {
  // Press and release get a frame each, so two calls with the same name count as two presses.
  world->input().setKey(name, true);
  frames(1);
  world->input().setKey(name, false);
  frames(1);
}

std::string MenuTest::spriteOf(const std::string& path) const {
  const auto& s = component<engine::Image>(path).sprite();
  return s ? s->name() : std::string();
}

std::string MenuTest::textOf(const std::string& path) const { return component<engine::Text>(path).text(); }

}  // namespace menustest
