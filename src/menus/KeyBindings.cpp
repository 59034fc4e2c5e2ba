/*
 * Turns a click on a cell into a rebinding by way of two fields: m_row, the row being listened for
 * or -1 when idle, and m_device, the kind of input awaited. ListenKey and ListenPad set both
 * through listen(), inputUpdate() polls while a row is set, and stop() clears it. Each of these
 * changes ends in refresh(), which rewrites the labels from the world's input map, so a label is
 * never read back as the state of a binding.
 */
#include "menus/KeyBindings.h"

#include <string>

#include "content/GameControls.h"
#include "menus/MenuTypes.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Text.h"

using content::GameControls;

namespace {
constexpr const char* kPressKey = "PRESS A KEY";
constexpr const char* kPressButton = "PRESS A BUTTON";

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) t->setText(text);
}
}  // namespace

KeyBindings::KeyBindings() { readsInput(); }

void KeyBindings::start() {
  const std::size_t rows = GameControls::rebindable().size();
  // A mismatch is only logged: refresh() checks each list's size by itself, so a short list leaves
  // cells out and is not read past its end.
  if (captions.size() != rows || keyLabels.size() != rows || padLabels.size() != rows)
    engine::log::error("KeyBindings on '" + object().path() + "': " + std::to_string(rows) +
                       " actions can be rebound, but the panel has " + std::to_string(keyLabels.size()) +
                       " rows; the rows it has are shown");
  refresh();
}

void KeyBindings::refresh() {
  const auto& list = GameControls::rebindable();
  const engine::InputMap& map = world().actions();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // When idle, m_row is -1 and matches no index, so every cell shows its binding and none the
    // prompt.
    const bool here = m_row == static_cast<int>(i);
    if (i < captions.size()) setText(captions[i], std::string(list[i].label));
    if (i < keyLabels.size())
      setText(keyLabels[i], here && m_device == engine::Device::Keyboard
                                ? kPressKey
                                : GameControls::describe(map, list[i].action, engine::Device::Keyboard));
    if (i < padLabels.size())
      setText(padLabels[i], here && m_device == engine::Device::Controller
                                ? kPressButton
                                : GameControls::describe(map, list[i].action, engine::Device::Controller));
  }
}

void KeyBindings::listen(int row, engine::Device device) {
  if (row < 0 || row >= static_cast<int>(GameControls::rebindable().size())) {
    engine::log::warning("KeyBindings: no row " + std::to_string(row));
    return;
  }
  // Listening may move straight from one cell to another; the refresh below then gives the earlier
  // cell its binding text back.
  m_row = row;
  m_device = device;
  m_since = world().time().frameCount;
  refresh();
}

void KeyBindings::stop() {
  m_row = -1;
  refresh();
}

void KeyBindings::ListenKey(int row) { listen(row, engine::Device::Keyboard); }
void KeyBindings::ListenPad(int row) { listen(row, engine::Device::Controller); }

void KeyBindings::RestoreDefaults() {
  // Cleared before the refresh, so a row that was listening shows its default and not the prompt.
  m_row = -1;
  GameControls::restoreDefaults(world().actions());
  refresh();
}

void KeyBindings::inputUpdate() {
  if (m_row < 0 || world().time().frameCount == m_since) return;
  engine::InputMap& actions = world().actions();
  // Asked before firstPressed(), so an input that raises Back cancels instead of being bound.
  if (actions.take(engine::Action::Back)) {
    stop();
    return;
  }
  for (const engine::Pointer& p : world().input().pointers())
    if (p.pressed) {
      stop();
      return;
    }
  auto pressed = actions.firstPressed();
  // A press on the other device is ignored and listening goes on.
  if (!pressed || pressed->device() != m_device) return;
  const auto& entry = GameControls::rebindable()[static_cast<std::size_t>(m_row)];
  if (!GameControls::rebind(actions, entry.action, *pressed))
    engine::log::warning("KeyBindings: " + pressed->text() + " cannot be bound");
  // The press is the binding's: no screen acts on it too.
  actions.spendAll();
  // Listening ends after a refused press too; the row then shows what the map holds.
  stop();
}

namespace {
void describe(engine::TypeBuilder<KeyBindings>& t) {
  t.field("captions", &KeyBindings::captions)
      .field("keyLabels", &KeyBindings::keyLabels)
      .field("padLabels", &KeyBindings::padLabels)
      .method("ListenKey", &KeyBindings::ListenKey)
      .method("ListenPad", &KeyBindings::ListenPad)
      .method("RestoreDefaults", &KeyBindings::RestoreDefaults);
}
}  // namespace
void registerKeyBindings(engine::TypeRegistry& registry) {
  engine::registerComponent<KeyBindings>(registry, "KeyBindings", describe);
}
