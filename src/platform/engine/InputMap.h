#pragma once
// What the player asks for, whatever said it: the actions of the game
// (steer, gas, brake, gear, camera, pause, back, confirm, menu moves and the
// app's own keys), each bound to keyboard keys, game controller buttons and
// halves of its sticks and triggers, with the on-screen touch controls
// adding their values. Every consumer asks here, never for a key by name.
//
// The World owns one map and reads the frame's raw input into it first
// thing in World::step (frame step 1), so every later step of the frame sees
// the same actions. The bindings start as the game's default table
// (setDefaults, registered once at start-up by the game's content); the
// player's changes come on top (rebind).
//
// Handling: the first consumer that acts on a press takes it (take()), and
// later ones see it no more that frame. A full-screen layer that owns every
// input (an ad) spends them all (spendAll): a held key or stick then counts
// again only once it has been let go and pressed again.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Input;

enum class Action : std::uint8_t {
  Gas,
  Brake,
  SteerLeft,
  SteerRight,
  Gear,
  Camera,
  Pause,
  Back,
  Confirm,
  MenuUp,
  MenuDown,
  MenuLeft,
  MenuRight,
  FocusNext,
  FocusPrevious,
  SliderUp,
  SliderDown,
  Fullscreen,
  Screenshot,
  DebugView,
  DebugPause,
  DebugResume,
};
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::DebugResume) + 1;

// The scene-data and table name of an action ("gas", "steer-left", "back").
std::string_view actionName(Action action);
std::optional<Action> actionNamed(std::string_view name);

// The kind of device a player used last; hints name its buttons.
enum class Device : std::uint8_t { Keyboard, Controller, Touch };

// One physical input an action can be bound to.
struct InputSource {
  enum class Kind : std::uint8_t { None, Key, PadButton, PadAxis };
  Kind kind = Kind::None;
  // Keys: the lower-case scancode name ("w", "space", "left shift"). Pad:
  // the controller's button or axis name ("a", "start", "dpleft", "leftx",
  // "righttrigger").
  std::string name;
  // Axes: the half that counts, -1 or +1 (triggers only move to +1).
  int direction = 0;
  // Keys: only with Shift held; the same key's binding without Shift then
  // stays quiet while Shift is held.
  bool shift = false;

  // The table form: "w", "shift+p", "pad a", "pad leftx-", "pad righttrigger".
  // Only the form is checked here; whether the name is a real key is
  // InputCodes' (platform/input, which knows the device library's names).
  static std::optional<InputSource> parse(std::string_view text);
  std::string text() const;
  // What a player reads on screen: "W", "Space", "Shift+P", "A", "RT", "Left stick".
  std::string label() const;
  Device device() const { return kind == Kind::Key ? Device::Keyboard : Device::Controller; }
  bool operator==(const InputSource&) const = default;
};

class InputMap {
 public:
  struct Binding {
    Action action;
    InputSource source;
    // Worked out when bound: the name the raw input reports it under, and
    // whether a Shift binding of the same key silences this plain one.
    std::string inputName;
    bool shadowed = false;
  };
  // The game's default table. A line that does not parse is a programming
  // error in the table: it throws std::invalid_argument naming the line.
  struct Line {
    Action action;
    const char* source;
  };
  static void setDefaults(const std::vector<Line>& table);
  static const std::vector<Binding>& defaults();

  InputMap();
  const std::vector<Binding>& bindings() const { return m_bindings; }
  std::vector<InputSource> bindingsOf(Action action, Device device) const;
  // Every binding of `action` on the source's device becomes this one source.
  void rebind(Action action, const InputSource& source);
  // The default bindings of `action` on `device` come back.
  void restoreDefault(Action action, Device device);
  void restoreDefaults();

  // ---- the frame ----
  // Reads the frame's input (World::step calls it first).
  void update(const Input& input);
  // 0..1: how far the action is pressed (keys and buttons 1, stick and
  // trigger halves their travel, plus the touch controls), 0 once spent.
  float value(Action action) const;
  bool held(Action action) const { return value(action) >= kPressLevel; }
  // Went down this frame and nobody has taken it yet.
  bool pressed(Action action) const;
  // pressed(), and then nobody else sees the press this frame.
  bool take(Action action);
  // Every action held or pressed now is spent until it is let go.
  void spendAll();
  // The on-screen controls' share of an action this frame, 0..1 (the on-screen
  // input sets it before it reads the actions).
  void setTouch(Action action, float value);

  // The device of the last key, button, stick move or touch; a mouse counts as the keyboard.
  Device lastDevice() const { return m_lastDevice; }
  void setLastDevice(Device device) { m_lastDevice = device; }
  // The first key, pad button or stick half that went down this frame (to
  // bind it to an action), Shift never by itself; nothing when none did.
  std::optional<InputSource> firstPressed() const { return m_firstPressed; }

  static constexpr float kPressLevel = 0.5f;

 private:
  struct State {
    float raw = 0.f;  // from the bound keys, buttons and axes
    float touch = 0.f;
    bool pressed = false;
    bool taken = false;
    bool spent = false;
  };
  static Binding bound(Action action, const InputSource& source);
  void refreshShadows();
  static bool quiet(const Binding& b, bool shiftHeld);
  static float bindingValue(const Input& input, const Binding& b, bool shiftHeld);
  void noteDevice(const Input& input);

  std::vector<Binding> m_bindings;
  std::unordered_map<std::string, float> m_axisLevels;  // last frame's, for stick presses
  std::array<State, kActionCount> m_state{};
  Device m_lastDevice = Device::Touch;
  std::optional<InputSource> m_firstPressed;
};

}  // namespace engine
