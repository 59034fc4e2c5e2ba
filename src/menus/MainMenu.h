#pragma once
// The main menu: writes the first-run defaults, and offers play, the choice
// of control layout, rating the game and the two outbound pages. Back here
// opens the quit panel (MenuNavigation's onBack); its QUIT ends the game.

#include "busgame/SharedValues.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class MainMenu : public engine::Behaviour {
 public:
  // Reaching the level selection after the play press, in seconds.
  static constexpr float kSelectDelay = shared::kMenuSelectSeconds;
  static constexpr float kFirstRunVolume = 1.f;

  void start() override;

  void Select();
  void SelectedLevel(int ui);
  void RateUS();
  void MoreGames();
  void FB();
  void Quit();

 private:
  friend void describeMainMenu(engine::TypeBuilder<MainMenu>& t);
  void loadlevelsection();
};
