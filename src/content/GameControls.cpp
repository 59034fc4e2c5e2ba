/*
 * Holds the default binding table and keeps the player's own bindings in step between an InputMap
 * and the preferences store. The list of rebindable actions drives it: loading and resetting walk
 * that list for both devices, and storing looks an action up in it. Each pair of action and device
 * has one store entry with a single code, so a stored choice stands in for the default inputs of
 * that pair. registerAll supplies the defaults and must run before applyStored or restoreDefaults,
 * which fall back on them.
 */
#include "content/GameControls.h"

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/input/InputCodes.h"

namespace content {

namespace {

using engine::Action;

// Every action the game knows, and what sets it off. The first key and the
// first controller input of an action are the ones hints name. Plain data
// (no constructor), as it is read during static initialisation.
constexpr engine::InputMap::Line kDefaults[] = {
    {Action::Gas, "w"},
    {Action::Gas, "up"},
    {Action::Gas, "pad righttrigger"},
    {Action::Brake, "s"},
    {Action::Brake, "down"},
    {Action::Brake, "space"},
    {Action::Brake, "pad lefttrigger"},
    {Action::SteerLeft, "a"},
    {Action::SteerLeft, "left"},
    {Action::SteerLeft, "pad leftx-"},
    {Action::SteerRight, "d"},
    {Action::SteerRight, "right"},
    {Action::SteerRight, "pad leftx+"},
    {Action::Gear, "x"},
    {Action::Gear, "pad y"},
    {Action::Camera, "c"},
    {Action::Camera, "pad x"},
    {Action::Pause, "pad start"},
    // Escape, the phone's back key and the pad's B: the open panel closes,
    // else the screen goes back (in play: the pause panel).
    {Action::Back, "escape"},
    {Action::Back, "ac back"},
    {Action::Back, "pad b"},
    {Action::Back, "pad back"},
    {Action::Confirm, "return"},
    {Action::Confirm, "keypad enter"},
    {Action::Confirm, "pad a"},
    {Action::MenuUp, "up"},
    {Action::MenuUp, "pad dpup"},
    {Action::MenuDown, "down"},
    {Action::MenuDown, "pad dpdown"},
    {Action::MenuLeft, "left"},
    {Action::MenuLeft, "pad dpleft"},
    {Action::MenuRight, "right"},
    {Action::MenuRight, "pad dpright"},
    {Action::FocusNext, "tab"},
    {Action::FocusPrevious, "shift+tab"},
    {Action::SliderUp, "pageup"},
    {Action::SliderDown, "pagedown"},
    {Action::Fullscreen, "f11"},
    {Action::Screenshot, "f12"},
    {Action::DebugView, "f1"},
    {Action::DebugPause, "p"},
    {Action::DebugResume, "shift+p"},
};

constexpr const char* kKeyPrefix = "Key";
constexpr const char* kPadPrefix = "Pad";

// Points into the static list of rebindable(), so the pointer stays valid. Null for actions
// outside that list, such as Back or Confirm.
const GameControls::Rebindable* rebindableEntry(Action action) {
  for (const auto& r : GameControls::rebindable())
    if (r.action == action) return &r;
  return nullptr;
}

}  // namespace

const std::vector<GameControls::Rebindable>& GameControls::rebindable() {
  static const std::vector<Rebindable> list = {
      {Action::Gas, "GAS", "Gas"},         {Action::Brake, "BRAKE", "Brake"},
      {Action::SteerLeft, "LEFT", "Left"}, {Action::SteerRight, "RIGHT", "Right"},
      {Action::Gear, "GEAR", "Gear"},      {Action::Camera, "CAMERA", "Camera"},
      {Action::Pause, "PAUSE", "Pause"},
  };
  return list;
}

void GameControls::registerAll() {
  engine::InputMap::setDefaults({std::begin(kDefaults), std::end(kDefaults)});
}

// Gear on the keyboard gives "KeyGear"; a device other than the keyboard gets the "Pad" prefix. An
// action that can't be rebound gives an empty key, so check before storing under it.
std::string GameControls::storeKey(Action action, engine::Device device) {
  const Rebindable* r = rebindableEntry(action);
  if (r == nullptr) return {};
  return std::string(device == engine::Device::Keyboard ? kKeyPrefix : kPadPrefix) +
         std::string(r->storeName);
}

void GameControls::applyStored(engine::InputMap& map) {
  for (const Rebindable& r : rebindable())
    for (engine::Device device : {engine::Device::Keyboard, engine::Device::Controller}) {
      const std::string key = storeKey(r.action, device);
      const int code = engine::Prefs::getInt(key);
      // Restoring comes before the tests, so a missing or unusable code leaves the default rather
      // than a binding from an earlier call, and the warning below describes that default.
      map.restoreDefault(r.action, device);
      if (code == 0) continue;
      auto source = engine::input_codes::source(code);
      // The device must match too: a controller code stored under "KeyGas" is refused like an
      // unknown one.
      if (source && source->device() == device) {
        map.rebind(r.action, *source);
      } else {
        engine::log::warning("stored binding " + key + " = " + std::to_string(code) +
                             " names no key or button; using the default (" +
                             describe(map, r.action, device) + ")");
      }
    }
}

bool GameControls::rebind(engine::InputMap& map, Action action, const engine::InputSource& source) {
  const int code = engine::input_codes::code(source);
  // Both tests come before the map or the store is touched, which is what lets false mean that
  // nothing changed.
  if (code == 0 || rebindableEntry(action) == nullptr) return false;
  map.rebind(action, source);
  // The source's own device picks the entry, so rebinding Gas to a pad button writes "PadGas" and
  // leaves "KeyGas" alone.
  engine::Prefs::setInt(storeKey(action, source.device()), code);
  return true;
}

void GameControls::restoreDefaults(engine::InputMap& map) {
  for (const Rebindable& r : rebindable())
    for (engine::Device device : {engine::Device::Keyboard, engine::Device::Controller}) {
      map.restoreDefault(r.action, device);
      // Writing 0 is enough, as applyStored reads it as "use the default".
      engine::Prefs::setInt(storeKey(r.action, device), 0);
    }
}

std::string GameControls::describe(const engine::InputMap& map, Action action, engine::Device device) {
  std::string out;
  for (const engine::InputSource& s : map.bindingsOf(action, device)) {
    if (!out.empty()) out += ", ";
    out += s.label();
  }
  // The dash keeps an action without bindings from showing as blank text.
  return out.empty() ? "-" : out;
}

}  // namespace content
