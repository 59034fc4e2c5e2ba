#include "menus/MainMenu.h"

#include "busgame/SharedValues.h"
#include "menus/MenuTypes.h"
#include "menus/OutboundLinks.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "state/Keys.h"

using engine::Prefs;

namespace {
constexpr int kLevelSelectionIndex = shared::kSceneLevelSelection;
}

// Runs before the settings screen's start step in the same scene (it comes
// first in the file), so a fresh install's slider shows the volume written here.
void MainMenu::start() {
  if (Prefs::getInt(keys::GameStart) == 0) {
    Prefs::setFloat(keys::AudioListenerValue, kFirstRunVolume);
    Prefs::setInt(keys::GameStart, 1);
  }
}

void MainMenu::Select() { invoke("loadlevelsection", kSelectDelay); }

void MainMenu::loadlevelsection() { world().loadScene(kLevelSelectionIndex); }

void MainMenu::SelectedLevel(int ui) {
  Prefs::setInt(keys::UIPattern, ui);
  world().loadScene(kLevelSelectionIndex);
}

// The flag is written before the page opens and stays written if it does not.
// The quit panel's QUIT: the app ends the run after this frame.
void MainMenu::Quit() { world().requestQuit(); }

void MainMenu::RateUS() {
  Prefs::setInt(keys::RateUS, 1);
  OutboundLinks::openStoreDetails();
}

void MainMenu::MoreGames() { OutboundLinks::openSetting(OutboundLinks::kDeveloperPage); }

void MainMenu::FB() { OutboundLinks::openSetting(OutboundLinks::kSocialPage); }

void describeMainMenu(engine::TypeBuilder<MainMenu>& t) {
  t.method("Select", &MainMenu::Select);
  t.method("loadlevelsection", &MainMenu::loadlevelsection);
  t.method("SelectedLevel", &MainMenu::SelectedLevel);
  t.method("RateUS", &MainMenu::RateUS);
  t.method("MoreGames", &MainMenu::MoreGames);
  t.method("FB", &MainMenu::FB);
  t.method("Quit", &MainMenu::Quit);
}
void registerMainMenu(engine::TypeRegistry& registry) {
  engine::registerComponent<MainMenu>(registry, "MainMenu", describeMainMenu);
}
