#include "menus/MenuNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "menus/MenuTypes.h"
#include "platform/engine/Input.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"

namespace {
constexpr int kPadPointer = -2;
constexpr float kSliderStep = 0.1f;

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
  for (engine::Object* p = hit; p != nullptr; p = p->parentPtr())
    if (p == &o) return true;
  return false;
}

bool anyKeyDown(const engine::Input& in, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return in.keyDown(n); });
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
  const glm::vec2 dir(static_cast<float>(dx), static_cast<float>(dy));
  engine::Object* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::Object* w : widgets) {
    if (w == &from) continue;
    glm::vec2 d = w->getComponent<engine::RectTransform>()->screenCenter() - c;
    float along = glm::dot(d, dir);
    if (along <= 1.f) continue;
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

engine::Object* MenuNavigation::reachableBackButton(engine::UiSystem& ui) {
  for (const auto& b : backButtons)
    if (engine::Object* o = b.get(); o && takesFocus(*o) && reachable(world(), ui, *o)) return o;
  return nullptr;
}

bool MenuNavigation::takesEscape(engine::World& world) {
  auto* ui = world.system<engine::UiSystem>();
  if (ui == nullptr) return false;
  for (MenuNavigation* nav : world.findComponents<MenuNavigation>())
    if (nav->isActiveAndEnabled() && nav->reachableBackButton(*ui) != nullptr) return true;
  return false;
}

void MenuNavigation::moveFocus(engine::UiSystem& ui, int dx, int dy) {
  std::vector<engine::Object*> widgets = reachableWidgets(world(), ui);
  if (widgets.empty()) return;
  engine::Object* current = ui.focused().get();
  if (current == nullptr || std::find(widgets.begin(), widgets.end(), current) == widgets.end()) {
    engine::Object* first = firstSelected.get();
    bool firstOk = first != nullptr && std::find(widgets.begin(), widgets.end(), first) != widgets.end();
    ui.setFocus(firstOk ? first : widgets.front());
    return;
  }
  if (engine::Object* next = nearestInDirection(widgets, *current, dx, dy)) ui.setFocus(next);
}

void MenuNavigation::keepTabReachable(engine::UiSystem& ui, bool backwards) {
  engine::Object* current = ui.focused().get();
  if (current == nullptr) return;
  std::vector<engine::Object*> widgets = reachableWidgets(world(), ui);
  if (widgets.empty() || std::find(widgets.begin(), widgets.end(), current) != widgets.end()) return;
  // The UI moved the focus under a panel: take the reachable widget next to
  // it in draw order instead.
  std::vector<engine::Object*> all;
  world().forEachObject([&](engine::Object& o) {
    if (takesFocus(o)) all.push_back(&o);
  });
  auto at = std::find(all.begin(), all.end(), current);
  if (at == all.end()) return;
  const std::size_t n = all.size();
  std::size_t i = static_cast<std::size_t>(at - all.begin());
  for (std::size_t k = 1; k <= n; ++k) {
    engine::Object* o = all[backwards ? (i + n - k) % n : (i + k) % n];
    if (std::find(widgets.begin(), widgets.end(), o) != widgets.end()) {
      ui.setFocus(o);
      return;
    }
  }
}

void MenuNavigation::update() {
  auto* ui = world().system<engine::UiSystem>();
  if (ui == nullptr) return;
  const engine::Input& in = world().input();
  if (in.keyDown("tab")) keepTabReachable(*ui, in.key("left shift") || in.key("right shift"));

  if (anyKeyDown(in, {"escape", "pad b", "pad back"})) {
    if (engine::Object* back = reachableBackButton(*ui)) {
      auto* b = back->getComponentPtr<engine::Button>();
      if (b->pointerDown(kPadPointer)) b->pointerUp(kPadPointer, true);
      return;
    }
  }

  engine::Object* focused = ui->focused().get();
  if (focused != nullptr && anyKeyDown(in, {"pad a"})) {
    if (auto* b = focused->getComponentPtr<engine::Button>(); b && b->pointerDown(kPadPointer))
      b->pointerUp(kPadPointer, true);
    return;
  }

  int dx = int(anyKeyDown(in, {"right", "pad dpright"})) - int(anyKeyDown(in, {"left", "pad dpleft"}));
  int dy = int(anyKeyDown(in, {"down", "pad dpdown"})) - int(anyKeyDown(in, {"up", "pad dpup"}));
  if (dx == 0 && dy == 0) return;
  if (focused != nullptr && dx != 0 && dy == 0)
    if (auto* s = focused->getComponentPtr<engine::Slider>(); s && s->interactable()) {
      s->step(kSliderStep * static_cast<float>(dx));
      return;
    }
  moveFocus(*ui, dy != 0 ? 0 : dx, dy);
}

namespace {
void describe(engine::TypeBuilder<MenuNavigation>& t) {
  t.field("backButtons", &MenuNavigation::backButtons).field("firstSelected", &MenuNavigation::firstSelected);
}
}  // namespace
void registerMenuNavigation(engine::TypeRegistry& registry) {
  engine::registerComponent<MenuNavigation>(registry, "MenuNavigation", describe);
}
