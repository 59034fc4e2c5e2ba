/*
 * Drives a menu from the input map's actions: each update turns them into a button press, a slider
 * step or a move of the focus. Back, pause and camera are tried first, in that order, and the
 * first one that acts ends the update; directions come last. A widget counts only if it is active,
 * enabled, interactable and hit by a test at its own centre, so one covered by another panel is
 * passed over. The focus itself is held by the UiSystem, and the widget list is built afresh for
 * each move.
 */
#include "menus/MenuNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "menus/MenuTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

namespace {
constexpr int kPadPointer = -2;
constexpr float kSliderStep = 0.1f;

// An enabled Button decides for the object, even if a Slider sits beside it; a disabled one leaves
// the choice to the Slider.
bool takesFocus(const engine::Object& o) {
  if (!o.activeInHierarchy()) return false;
  if (auto* b = o.getComponentPtr<engine::Button>(); b && b->isActiveAndEnabled()) return b->interactable();
  if (auto* s = o.getComponentPtr<engine::Slider>(); s && s->isActiveAndEnabled()) return s->interactable();
  return false;
}

// A finger on the widget's centre lands on it (or on one of its children).
bool reachable(engine::World& world, engine::UiSystem& ui, engine::Object& o) {
  auto* rt = o.getComponentPtr<engine::RectTransform>();
  if (rt == nullptr) return false;
  engine::Object* hit = ui.hitTest(world, rt->screenCenter());
  // The hit may be a label inside the widget, so the search climbs through its parents. A hit on
  // something outside the widget never meets it and the widget counts as covered.
  for (engine::Object* p = hit; p != nullptr; p = p->parentPtr())
    if (p == &o) return true;
  return false;
}

void press(engine::Object& widget) {
  auto* b = widget.getComponentPtr<engine::Button>();
  // The release follows only if the button accepted the press.
  if (b->pointerDown(kPadPointer)) b->pointerUp(kPadPointer, true);
}
}  // namespace

std::vector<engine::Object*> MenuNavigation::reachableWidgets(engine::World& world, engine::UiSystem& ui) {
  std::vector<engine::Object*> out;
  world.forEachObject([&](engine::Object& o) {
    if (takesFocus(o) && reachable(world, ui, o)) out.push_back(&o);
  });
  return out;
}

engine::Object* MenuNavigation::nearestInDirection(const std::vector<engine::Object*>& widgets,
                                                   engine::Object& from, int dx, int dy) {
  auto* origin = from.getComponentPtr<engine::RectTransform>();
  if (origin == nullptr) return nullptr;
  const glm::vec2 c = origin->screenCenter();
  // Down is a positive dy, so this relies on screen y growing downward.
  const glm::vec2 dir(static_cast<float>(dx), static_cast<float>(dy));
  engine::Object* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::Object* w : widgets) {
    if (w == &from) continue;
    glm::vec2 d = w->getComponent<engine::RectTransform>()->screenCenter() - c;
    float along = glm::dot(d, dir);
    // Drops widgets behind the origin or level with it along this direction.
    if (along <= 1.f) continue;
    // Going right, a widget 100 ahead and 60 to the side scores 100 + 120 = 220 and loses to one
    // 200 straight ahead, which scores 200.
    float across = std::abs(glm::dot(d, glm::vec2(-dir.y, dir.x)));
    // Straight ahead beats nearer but far to the side.
    float score = along + 2.f * across;
    if (score < bestScore) {
      bestScore = score;
      best = w;
    }
  }
  return best;
}

engine::Object* MenuNavigation::firstReachable(engine::UiSystem& ui,
                                               const std::vector<engine::Ref<engine::Object>>& buttons) {
  // The list's order is its priority: the first button that can be reached wins.
  for (const auto& b : buttons)
    if (engine::Object* o = b.get(); o && takesFocus(*o) && reachable(world(), ui, *o)) return o;
  return nullptr;
}

bool MenuNavigation::pressFor(engine::UiSystem& ui, engine::Action action,
                              const std::vector<engine::Ref<engine::Object>>& buttons) {
  engine::InputMap& actions = world().actions();
  if (!actions.pressed(action)) return false;
  engine::Object* button = firstReachable(ui, buttons);
  if (button == nullptr) return false;
  // Taken only once a button is found; otherwise the press stays for later steps, such as onBack
  // after backButtons.
  actions.take(action);
  press(*button);
  return true;
}

bool MenuNavigation::movesAllowed() const {
  // An empty list sets no limit; otherwise one active panel is enough.
  if (focusPanels.empty()) return true;
  return std::any_of(focusPanels.begin(), focusPanels.end(), [](const engine::Ref<engine::Object>& p) {
    const engine::Object* o = p.get();
    return o != nullptr && o->activeInHierarchy();
  });
}

void MenuNavigation::moveFocus(engine::UiSystem& ui, int dx, int dy) {
  std::vector<engine::Object*> widgets = reachableWidgets(world(), ui);
  if (widgets.empty()) return;
  engine::Object* current = ui.focused().get();
  // With no focus, or one on a widget no longer reachable, the press only places the focus and
  // does not move it on.
  if (current == nullptr || std::find(widgets.begin(), widgets.end(), current) == widgets.end()) {
    engine::Object* first = firstSelected.get();
    bool firstOk = first != nullptr && std::find(widgets.begin(), widgets.end(), first) != widgets.end();
    ui.setFocus(firstOk ? first : widgets.front());
    return;
  }
  if (engine::Object* next = nearestInDirection(widgets, *current, dx, dy)) ui.setFocus(next);
}

void MenuNavigation::update() {
  auto* ui = world().system<engine::UiSystem>();
  if (ui == nullptr) return;
  engine::InputMap& actions = world().actions();

  if (pressFor(*ui, engine::Action::Back, backButtons)) return;
  // The empty check comes first, so Back is not used up when there is nothing to call.
  if (!onBack.empty() && actions.take(engine::Action::Back)) {
    onBack.invoke(world());
    return;
  }
  if (pressFor(*ui, engine::Action::Pause, pauseButtons)) return;
  if (pressFor(*ui, engine::Action::Camera, cameraButtons)) return;
  // Below the button actions, so those work even while moves are off; the directions are then left
  // untaken.
  if (!movesAllowed()) return;

  using engine::Action;
  // Opposite directions in one frame cancel out: 1 - 1 = 0.
  int dx = int(actions.take(Action::MenuRight)) - int(actions.take(Action::MenuLeft));
  int dy = int(actions.take(Action::MenuDown)) - int(actions.take(Action::MenuUp));
  if (dx == 0 && dy == 0) return;
  engine::Object* focused = ui->focused().get();
  // Left and right change a focused slider, so only up and down lead away from it.
  if (focused != nullptr && dx != 0 && dy == 0)
    if (auto* s = focused->getComponentPtr<engine::Slider>(); s && s->interactable()) {
      s->step(kSliderStep * static_cast<float>(dx));
      return;
    }
  // On a diagonal the vertical part wins: dx 1 and dy 1 move by (0, 1).
  moveFocus(*ui, dy != 0 ? 0 : dx, dy);
}

namespace {
void describe(engine::TypeBuilder<MenuNavigation>& t) {
  t.field("backButtons", &MenuNavigation::backButtons)
      .field("onBack", &MenuNavigation::onBack)
      .field("pauseButtons", &MenuNavigation::pauseButtons)
      .field("cameraButtons", &MenuNavigation::cameraButtons)
      .field("focusPanels", &MenuNavigation::focusPanels)
      .field("firstSelected", &MenuNavigation::firstSelected);
}
}  // namespace
void registerMenuNavigation(engine::TypeRegistry& registry) {
  engine::registerComponent<MenuNavigation>(registry, "MenuNavigation", describe);
}
