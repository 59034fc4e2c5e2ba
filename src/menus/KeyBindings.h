#pragma once
// The settings' KEYS panel: a row for each action a player may rebind
// (content::GameControls::rebindable(), in that order), with its caption,
// its keyboard keys and its controller input. A click on a key or pad cell
// listens: the next key (or controller button or stick half) pressed is
// bound to the action and stored; Back, or a click anywhere, stops
// listening and binds nothing. DEFAULTS puts every binding back.
//
// It listens in the input step, so the press it binds is spent before any
// screen acts on it (a rebound arrow does not also move the focus).

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/InputMap.h"

namespace engine {
class Text;
}

class KeyBindings : public engine::Behaviour {
 public:
  // One of each per row, in the order of GameControls::rebindable().
  std::vector<engine::Ref<engine::Text>> captions;
  std::vector<engine::Ref<engine::Text>> keyLabels;
  std::vector<engine::Ref<engine::Text>> padLabels;

  KeyBindings();
  void start() override;
  void inputUpdate() override;

  void ListenKey(int row);
  void ListenPad(int row);
  void RestoreDefaults();

  bool listening() const { return m_row >= 0; }

 private:
  void listen(int row, engine::Device device);
  void stop();
  void refresh();

  int m_row = -1;
  engine::Device m_device = engine::Device::Keyboard;
  long long m_since = -1;  // the frame listening began: its own click binds nothing
};
