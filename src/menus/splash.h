#pragma once
// The splash screen: stays `time` seconds, then opens the main menu.

#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class splash : public engine::Behaviour {
 public:
  float time = 3.f;  // seconds (editor value)

  void start() override;

 private:
  friend void describeSplash(engine::TypeBuilder<splash>& t);
  void loadlevel();
};
