#pragma once
// The game's controls: the default binding of every action to keys, game
// controller buttons and stick or trigger halves (one table, in
// GameControls.cpp), the actions a player may rebind in the settings, and
// the player's own bindings in the store.
//
// A stored binding is the whole number of engine::input_codes under "Key"
// or "Pad" and the action's store name ("KeyGas", "PadGear"); absent or 0
// means the default. One that names no key or button is left in the store
// (a later build may know it), and the default is used, with one warning.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/InputMap.h"

namespace content {

class GameControls {
 public:
  struct Rebindable {
    engine::Action action;
    std::string_view label;      // shown in the settings ("GAS")
    std::string_view storeName;  // "Gas": the keys "KeyGas" and "PadGas"
  };
  static const std::vector<Rebindable>& rebindable();

  // Hands the default table to the engine's InputMap (once, at start-up).
  static void registerAll();

  static std::string storeKey(engine::Action action, engine::Device device);
  // The player's stored bindings onto `map`, over its defaults.
  static void applyStored(engine::InputMap& map);
  // Binds `source` and stores it (rebinding in the settings screen). False,
  // and nothing changed, when the source is no real key or button or the
  // action cannot be rebound.
  static bool rebind(engine::InputMap& map, engine::Action action, const engine::InputSource& source);
  // Every rebindable action back to its defaults, in the map and the store.
  static void restoreDefaults(engine::InputMap& map);
  // "W, Up" or "RT": what the action is bound to on a device, for the screen.
  static std::string describe(const engine::InputMap& map, engine::Action action, engine::Device device);
};

}  // namespace content
