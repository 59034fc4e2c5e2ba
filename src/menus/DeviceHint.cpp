/*
 * Picks the hint text for the device last used and writes it, placeholders filled in, to the Text
 * on the same object. start() and update() both go through show(), which records the device so
 * that update() redraws only when it changes. fill() keeps no state and can be called without a
 * component.
 */
#include "menus/DeviceHint.h"

#include <array>
#include <string_view>

#include "menus/MenuTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

struct Placeholder {
  std::string_view name;
  engine::Action action;
};
// The array size must equal the number of entries. A spare slot would have an empty name, which
// find() matches at every position, and the loop in fill() would never end.
constexpr std::array<Placeholder, 7> kPlaceholders = {{{"{gas}", engine::Action::Gas},
                                                       {"{brake}", engine::Action::Brake},
                                                       {"{left}", engine::Action::SteerLeft},
                                                       {"{right}", engine::Action::SteerRight},
                                                       {"{gear}", engine::Action::Gear},
                                                       {"{camera}", engine::Action::Camera},
                                                       {"{pause}", engine::Action::Pause}}};

}  // namespace

std::string DeviceHint::fill(const std::string& text, const engine::InputMap& actions,
                             engine::Device device) {
  std::string out = text;
  for (const Placeholder& p : kPlaceholders) {
    for (std::size_t at = out.find(p.name); at != std::string::npos; at = out.find(p.name, at)) {
      const auto bound = actions.bindingsOf(p.action, device);
      // An action with no binding on this device reads "-", so the sentence keeps its shape and
      // front() is not called on an empty list.
      const std::string label = bound.empty() ? std::string("-") : bound.front().label();
      out.replace(at, p.name.size(), label);
      // Continues after the inserted label, so this pass never rescans it. In "Press {gear} to
      // reverse" the match is at 6, and with the label "X" the search resumes at 7.
      at += label.size();
    }
  }
  return out;
}

void DeviceHint::show(engine::Device device) {
  m_device = device;
  // Recorded before looking for the Text, so an object without one does not make update() call
  // show() again every frame.
  m_shown = true;
  auto* label = object().getComponentPtr<engine::Text>();
  if (label == nullptr) return;
  // Touch is the fallback for any device that is neither keyboard nor controller.
  const std::string& text = device == engine::Device::Keyboard     ? keyboard
                            : device == engine::Device::Controller ? controller
                                                                   : touch;
  label->setText(fill(text, world().actions(), device));
  label->setEnabled(!text.empty());
  // A hint with a backing of its own (a key cap on a button) hides it too.
  if (auto* backing = object().getComponentPtr<engine::Image>()) backing->setEnabled(!text.empty());
}

void DeviceHint::start() { show(world().actions().lastDevice()); }

void DeviceHint::update() {
  const engine::Device now = world().actions().lastDevice();
  if (!m_shown || now != m_device) show(now);
}

namespace {
void describe(engine::TypeBuilder<DeviceHint>& t) {
  t.field("touch", &DeviceHint::touch)
      .field("keyboard", &DeviceHint::keyboard)
      .field("controller", &DeviceHint::controller);
}
}  // namespace
void registerDeviceHint(engine::TypeRegistry& registry) {
  engine::registerComponent<DeviceHint>(registry, "DeviceHint", describe);
}
