/*
 * Turns a frame's raw keys, pad buttons, axes and pointers into a state per action, through a list
 * of bindings copied from shared defaults. update() notes the device in use, folds the bindings
 * into a raw level and a press flag per action, and clears the touch shares and taken marks, so
 * setTouch(), take() and the queries belong after it in the frame. Sources are parsed from text,
 * and the methods that change bindings end by working out again which plain keys a Shift binding
 * silences. The default table has to be set before a map is constructed, or the map starts with no
 * bindings.
 */
#include "platform/engine/InputMap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "platform/engine/Input.h"

namespace engine {

namespace {

// Indexed by the numeric value of Action, so the order must match the enum; swapping two entries
// would give two actions each other's name.
constexpr std::array<std::string_view, kActionCount> kActionNames = {
    "gas",        "brake",      "steer-left",     "steer-right", "gear",        "camera",
    "pause",      "back",       "confirm",        "menu-up",     "menu-down",   "menu-left",
    "menu-right", "focus-next", "focus-previous", "slider-up",   "slider-down", "fullscreen",
    "screenshot", "debug-view", "debug-pause",    "debug-resume"};

// The controller's analogue inputs; every other pad name is a button.
constexpr std::array<std::string_view, 6> kPadAxes = {"leftx",  "lefty",       "rightx",
                                                      "righty", "lefttrigger", "righttrigger"};

constexpr std::string_view kShiftPrefix = "shift+";

// parse(), text() and label() ask this because a trigger is written without a sign, while a stick
// needs one.
bool isTrigger(std::string_view axis) { return axis == "lefttrigger" || axis == "righttrigger"; }

std::string capitalised(std::string_view s) {
  std::string out(s);
  bool start = true;
  for (char& c : out) {
    // The cast matters: toupper is undefined for a negative char. "left shift" comes out as "Left
    // Shift".
    if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    start = c == ' ';
  }
  return out;
}

struct LabelEntry {
  std::string_view name;
  std::string_view label;
};

constexpr LabelEntry kKeyLabels[] = {
    {"return", "Enter"}, {"escape", "Esc"}, {"pageup", "Page Up"}, {"pagedown", "Page Down"}};

// Stick entries carry the sign of their half and trigger entries do not, matching the names
// label() builds.
constexpr LabelEntry kPadLabels[] = {{"leftshoulder", "LB"},
                                     {"rightshoulder", "RB"},
                                     {"leftstick", "LS"},
                                     {"rightstick", "RS"},
                                     {"dpup", "D-pad up"},
                                     {"dpdown", "D-pad down"},
                                     {"dpleft", "D-pad left"},
                                     {"dpright", "D-pad right"},
                                     {"lefttrigger", "LT"},
                                     {"righttrigger", "RT"},
                                     {"leftx-", "Left stick left"},
                                     {"leftx+", "Left stick right"},
                                     {"lefty-", "Left stick up"},
                                     {"lefty+", "Left stick down"},
                                     {"rightx-", "Right stick left"},
                                     {"rightx+", "Right stick right"},
                                     {"righty-", "Right stick up"},
                                     {"righty+", "Right stick down"}};

// A name without an entry is shown capitalised, so the tables hold just the exceptions: "return"
// gives "Enter", "space" gives "Space".
std::string lookup(const LabelEntry* begin, const LabelEntry* end, std::string_view name) {
  for (const LabelEntry* e = begin; e != end; ++e)
    if (e->name == name) return std::string(e->label);
  return capitalised(name);
}

bool shiftHeldIn(const Input& in) { return in.key("left shift") || in.key("right shift"); }

bool isShiftKey(std::string_view name) { return name == "left shift" || name == "right shift"; }

}  // namespace

std::string_view actionName(Action action) { return kActionNames[static_cast<std::size_t>(action)]; }

std::optional<Action> actionNamed(std::string_view name) {
  for (std::size_t i = 0; i < kActionCount; ++i)
    if (kActionNames[i] == name) return static_cast<Action>(i);
  return std::nullopt;
}

// ---------------------------------------------------------------- InputSource

std::optional<InputSource> InputSource::parse(std::string_view text) {
  InputSource s;
  const std::string_view pad = Input::kPadPrefix;
  if (text.starts_with(pad)) {
    std::string_view name = text.substr(pad.size());
    int direction = 0;
    // A trailing sign picks the half of an axis: "leftx-" becomes the name "leftx" with direction
    // -1. It comes off before the lookup, because kPadAxes holds bare names.
    if (!name.empty() && (name.back() == '-' || name.back() == '+')) {
      direction = name.back() == '-' ? -1 : 1;
      name.remove_suffix(1);
    }
    if (name.empty()) return std::nullopt;
    bool axis = std::find(kPadAxes.begin(), kPadAxes.end(), name) != kPadAxes.end();
    if (axis) {
      // A bare trigger means its +1 half, so "righttrigger" and "righttrigger+" parse to equal
      // sources.
      if (isTrigger(name) && direction == 0) direction = 1;
      // A stick needs its half; a trigger only moves one way.
      if (direction == 0 || (isTrigger(name) && direction < 0)) return std::nullopt;
      s.kind = Kind::PadAxis;
    } else {
      // Buttons have no halves, so "a+" is refused rather than read as the button "a".
      if (direction != 0) return std::nullopt;
      s.kind = Kind::PadButton;
    }
    s.name = std::string(name);
    s.direction = direction;
    return s;
  }
  // "shift+p" leaves the name "p" with shift set. The prefix goes first, so the check for
  // emptiness also refuses a bare "shift+".
  if (text.starts_with(kShiftPrefix)) {
    s.shift = true;
    text.remove_prefix(kShiftPrefix.size());
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (std::isupper(static_cast<unsigned char>(c))) return std::nullopt;  // names are lower case
  s.kind = Kind::Key;
  s.name = std::string(text);
  return s;
}

// Writes the form parse() reads back. A trigger goes without its sign, since parse() puts the +1
// back; a stick must keep its sign or it would not parse again.
std::string InputSource::text() const {
  switch (kind) {
    case Kind::Key:
      return (shift ? std::string(kShiftPrefix) : std::string()) + name;
    case Kind::PadButton:
      return Input::kPadPrefix + name;
    case Kind::PadAxis:
      if (isTrigger(name)) return Input::kPadPrefix + name;
      return Input::kPadPrefix + name + (direction < 0 ? "-" : "+");
    case Kind::None:
      break;
  }
  return {};
}

std::string InputSource::label() const {
  switch (kind) {
    case Kind::Key:
      return (shift ? "Shift+" : "") + lookup(std::begin(kKeyLabels), std::end(kKeyLabels), name);
    case Kind::PadButton:
      return lookup(std::begin(kPadLabels), std::end(kPadLabels), name);
    case Kind::PadAxis:
      return lookup(std::begin(kPadLabels), std::end(kPadLabels),
                    isTrigger(name) ? name : name + (direction < 0 ? "-" : "+"));
    case Kind::None:
      break;
  }
  return {};
}

// ---------------------------------------------------------------- the table

namespace {
// A function-local static, so the table is constructed on first use, whatever order other static
// objects start in.
std::vector<InputMap::Binding>& defaultTable() {
  static std::vector<InputMap::Binding> table;
  return table;
}
}  // namespace

void InputMap::setDefaults(const std::vector<Line>& table) {
  // Built aside first: when a line throws, the table in force stays as it was. Maps that already
  // exist keep their own copy until something is restored.
  std::vector<Binding> out;
  for (const Line& line : table) {
    auto source = InputSource::parse(line.source);
    if (!source)
      throw std::invalid_argument("input table: '" + std::string(line.source) + "' for " +
                                  std::string(actionName(line.action)) + " is no key, button or axis");
    out.push_back(bound(line.action, *source));
  }
  defaultTable() = std::move(out);
}

const std::vector<InputMap::Binding>& InputMap::defaults() { return defaultTable(); }

InputMap::InputMap() : m_bindings(defaults()) { refreshShadows(); }

std::vector<InputSource> InputMap::bindingsOf(Action action, Device device) const {
  std::vector<InputSource> out;
  for (const Binding& b : m_bindings)
    if (b.action == action && b.source.device() == device) out.push_back(b.source);
  return out;
}

void InputMap::rebind(Action action, const InputSource& source) {
  // device() counts None as Controller, so going on would erase the action's pad bindings and
  // leave one that can never fire.
  if (source.kind == InputSource::Kind::None) return;
  const Device device = source.device();
  // Clears this action on one device and nothing else. Another action bound to the same source
  // keeps it, so one key can serve two actions.
  std::erase_if(m_bindings,
                [&](const Binding& b) { return b.action == action && b.source.device() == device; });
  m_bindings.push_back(bound(action, source));
  refreshShadows();
}

// An action without a default on this device ends up unbound there.
void InputMap::restoreDefault(Action action, Device device) {
  std::erase_if(m_bindings,
                [&](const Binding& b) { return b.action == action && b.source.device() == device; });
  for (const Binding& b : defaults())
    if (b.action == action && b.source.device() == device) m_bindings.push_back(b);
  refreshShadows();
}

void InputMap::restoreDefaults() {
  m_bindings = defaults();
  refreshShadows();
}

// ---------------------------------------------------------------- the frame

InputMap::Binding InputMap::bound(Action action, const InputSource& source) {
  Binding b{action, source, {}, false};
  // The direction is left out of the name: both halves of a stick read one signed axis, and
  // bindingValue() tells them apart.
  b.inputName = source.kind == InputSource::Kind::Key ? source.name : Input::kPadPrefix + source.name;
  return b;
}

// A plain key is shadowed when a Shift binding of the same key exists, whichever action that
// belongs to. With "p", "shift+p" and "w" bound, "p" is shadowed and "w" is not. Since one change
// can affect other actions' bindings, the whole list is gone through after any change to
// m_bindings.
void InputMap::refreshShadows() {
  for (Binding& b : m_bindings) {
    b.shadowed = false;
    if (b.source.kind != InputSource::Kind::Key || b.source.shift) continue;
    b.shadowed = std::any_of(m_bindings.begin(), m_bindings.end(), [&](const Binding& other) {
      return other.source.kind == InputSource::Kind::Key && other.source.shift &&
             other.source.name == b.source.name;
    });
  }
}

// A Shift binding is silent without Shift. A plain one falls silent under Shift only if shadowed,
// so an unshadowed driving key still works with Shift down. Pad sources ignore Shift.
bool InputMap::quiet(const Binding& b, bool shiftHeld) {
  if (b.source.kind != InputSource::Kind::Key) return false;
  return b.source.shift ? !shiftHeld : shiftHeld && b.shadowed;
}

float InputMap::bindingValue(const Input& in, const Binding& b, bool shiftHeld) {
  switch (b.source.kind) {
    case InputSource::Kind::Key:
    case InputSource::Kind::PadButton:
      return !quiet(b, shiftHeld) && in.key(b.inputName) ? 1.f : 0.f;
    case InputSource::Kind::PadAxis:
      // The direction makes the bound half positive and the clamp drops the other: an axis at -0.8
      // gives 0.8 for the -1 half and 0 for the +1 half.
      return std::clamp(in.axis(b.inputName) * static_cast<float>(b.source.direction), 0.f, 1.f);
    case InputSource::Kind::None:
      break;
  }
  return 0.f;
}

// Keys and buttons come before axes, so they win the first-pressed slot when both happen in one
// frame. Pointers come last and have the final say on the device.
void InputMap::noteDevice(const Input& in) {
  m_firstPressed.reset();
  const bool shiftHeld = shiftHeldIn(in);
  const std::string_view pad = Input::kPadPrefix;
  for (const std::string& key : in.keysPressed()) {
    InputSource s;
    if (key.starts_with(pad)) {
      s.kind = InputSource::Kind::PadButton;
      s.name = key.substr(pad.size());
      m_lastDevice = Device::Controller;
    } else {
      m_lastDevice = Device::Keyboard;
      // Shift alone shows that the keyboard is in use but is not offered for binding; it marks
      // another key pressed while it is held.
      if (isShiftKey(key)) continue;
      s.kind = InputSource::Kind::Key;
      s.name = key;
      s.shift = shiftHeld;
    }
    if (!m_firstPressed) m_firstPressed = std::move(s);
  }
  for (const auto& [name, value] : in.axes()) {
    if (!std::string_view(name).starts_with(pad)) continue;
    // A name not met before starts at 0, so a stick already pushed out counts as crossing on its
    // first reading.
    float& before = m_axisLevels[name];
    // The magnitude lets either half count, and only the step up to the level does: 0.3 to 0.6 is
    // a press, 0.6 to 0.9 is not.
    const bool crossed = std::abs(value) >= kPressLevel && std::abs(before) < kPressLevel;
    before = value;
    if (!crossed) continue;
    m_lastDevice = Device::Controller;
    if (!m_firstPressed) {
      InputSource s;
      s.kind = InputSource::Kind::PadAxis;
      s.name = name.substr(pad.size());
      s.direction = value < 0.f ? -1 : 1;
      m_firstPressed = std::move(s);
    }
  }
  for (const Pointer& p : in.pointers())
    if (p.pressed) m_lastDevice = p.id > 0 ? Device::Touch : Device::Keyboard;
}

void InputMap::update(const Input& in) {
  noteDevice(in);
  const bool shiftHeld = shiftHeldIn(in);
  std::array<bool, kActionCount> wentDown{};
  std::array<float, kActionCount> raw{};
  for (const Binding& b : m_bindings) {
    const std::size_t i = static_cast<std::size_t>(b.action);
    // The strongest binding wins instead of adding up: a held key with a stick at 0.5 gives 1, not
    // 1.5.
    raw[i] = std::max(raw[i], bindingValue(in, b, shiftHeld));
    // A tap shorter than a frame went down and up again: it still counts.
    if (b.source.kind != InputSource::Kind::PadAxis && !quiet(b, shiftHeld) && in.keyDown(b.inputName))
      wentDown[i] = true;
  }
  for (std::size_t i = 0; i < kActionCount; ++i) {
    State& st = m_state[i];
    // Has to come before st.raw is overwritten, as that still holds last frame's level. Axes get
    // their press from this comparison, because wentDown is set for keys and buttons only.
    st.pressed = wentDown[i] || (st.raw < kPressLevel && raw[i] >= kPressLevel);
    st.raw = raw[i];
    // A touch share lasts one frame, so setTouch() has to be called again after each update().
    st.touch = 0.f;
    st.taken = false;
    // Spent until let go: a key held through an ad does not drive on after it.
    if (st.spent && raw[i] < kPressLevel && !wentDown[i]) st.spent = false;
  }
}

float InputMap::value(Action action) const {
  const State& st = m_state[static_cast<std::size_t>(action)];
  return std::max(st.spent ? 0.f : st.raw, st.touch);
}

bool InputMap::pressed(Action action) const {
  const State& st = m_state[static_cast<std::size_t>(action)];
  return st.pressed && !st.taken && !st.spent;
}

bool InputMap::take(Action action) {
  if (!pressed(action)) return false;
  m_state[static_cast<std::size_t>(action)].taken = true;
  return true;
}

void InputMap::spendAll() {
  for (State& st : m_state) {
    // A short tap may be pressed with its level already back at 0, so both are tested. Such a tap
    // is freed by the next update() that sees no new press.
    if (st.pressed || st.raw >= kPressLevel) st.spent = true;
    st.taken = true;
  }
}

void InputMap::setTouch(Action action, float value) {
  m_state[static_cast<std::size_t>(action)].touch = std::clamp(value, 0.f, 1.f);
}

}  // namespace engine
