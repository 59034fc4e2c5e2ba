/*
 * Keeps a flat list of laid-out objects in draw order and drives hit tests, pointers, keyboard
 * focus and painting from it. earlyUpdate plays scripted gestures into the input, refreshes the
 * list if it is stale, then routes pointers and keys, refreshing again after handlers that may
 * have changed the layout. render refreshes once more, then keeps the batch, repaints the changed
 * parts in place, or paints everything. The node, button and paint lists hold raw pointers, so
 * sceneUnloaded drops them with the scene.
 */
#include "platform/ui/UiSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/InputMap.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteBatch.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextCache.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiRenderer.h"

namespace engine {

namespace {

bool on(const Component* c) { return c != nullptr && c->isActiveAndEnabled(); }

// How far a rotation turns an object about Z, radians counter-clockwise as
// seen; 0 when it does not.
float turnAboutZ(const glm::quat& q) {
  // Follows where the object's X axis ends up on screen: a quarter turn about Z sends it to (0,
  // 1), and atan2(1, 0) gives pi/2. When the axis points along Z its projection has no direction,
  // so the answer is 0.
  glm::vec3 x = q * glm::vec3(1.f, 0.f, 0.f);
  if (x.x * x.x + x.y * x.y < 1e-12f) return 0.f;
  float a = std::atan2(x.y, x.x);
  // Rounding noise becomes an exact 0, which lets paint compare with 0 and skip the rotation.
  return std::abs(a) < 1e-6f ? 0.f : a;
}

// What a pointer on this object talks to: the nearest button or slider above
// it (unless a scroll view comes first), and the nearest scroll view.
struct Controls {
  // At most one of button and slider is set, because the walk stops looking after the first it
  // meets.
  Button* button = nullptr;
  Slider* slider = nullptr;
  ScrollView* scroll = nullptr;
};

Controls controlsOf(Object* o) {
  Controls c;
  // Stops the search for a button or slider but not the walk, which goes on up to find the scroll
  // view around the control.
  bool controlDone = false;
  for (; o != nullptr; o = o->parentPtr()) {
    if (!controlDone) {
      if (auto* b = o->getComponentPtr<Button>(); on(b)) {
        c.button = b;
        controlDone = true;
      } else if (auto* s = o->getComponentPtr<Slider>(); on(s)) {
        c.slider = s;
        controlDone = true;
      }
    }
    // Tested after the button and slider, so a control on the scroll view's own object still
    // counts, while one further up is cut off by the return.
    if (auto* sv = o->getComponentPtr<ScrollView>(); on(sv)) {
      c.scroll = sv;
      return c;
    }
  }
  return c;
}

// Keyboard clicks hold the button under this id; real pointers are 0 and up.
constexpr int kKeyboardPointer = -1;

// A widget keeps the focus while it is active with an enabled button or
// slider of its own; it takes the focus only while that one is interactable.
bool holdsFocus(const Object* o) {
  return o != nullptr && o->activeInHierarchy() &&
         (on(o->getComponentPtr<Button>()) || on(o->getComponentPtr<Slider>()));
}

bool takesFocus(const Object* o) {
  if (!holdsFocus(o)) return false;
  // An enabled button decides alone, even beside a slider. Past this line holdsFocus has already
  // proved that an enabled slider exists, so the last line needs no null test.
  if (auto* b = o->getComponentPtr<Button>(); on(b)) return b->interactable();
  return o->getComponentPtr<Slider>()->interactable();
}

}  // namespace

UiSystem::UiSystem() : UiSystem(Settings{}) {}

// The renderer is not made here, since it needs a current GL context; render makes it on the first
// frame that has one.
UiSystem::UiSystem(Settings settings)
    : m_settings(std::move(settings)),
      m_batch(std::make_unique<SpriteBatch>()),
      m_part(std::make_unique<SpriteBatch>()) {}

UiSystem::~UiSystem() {
  // unique_ptr's reset runs the renderer's destructor, while its release gives up the pointer
  // without running it, which keeps GL calls from being made with no context.
  if (SDL_GL_GetCurrentContext() != nullptr) {
    releaseGraphics();
  } else {
    // The context went first and took its objects with it; there is
    // nothing left to free through GL.
    (void)m_renderer.release();
  }
}

// At least one pixel each way keeps canvasScale above zero. No flag is set, because layoutStale
// compares m_screen with the size the nodes were built for.
void UiSystem::setScreenSize(int width, int height) { m_screen = {std::max(1, width), std::max(1, height)}; }

void UiSystem::setSafeArea(UiInsets insets) {
  // NaN and infinity count as no inset, as negative values do, so they cannot spread into every
  // rectangle.
  auto clean = [](float v) { return std::isfinite(v) && v > 0.f ? v : 0.f; };
  insets = {clean(insets.left), clean(insets.top), clean(insets.right), clean(insets.bottom)};
  // The same insets again cost nothing, so the app may report them as often as it likes.
  if (insets == m_safeArea) return;
  m_safeArea = insets;
  m_nodesValid = false;  // everything inside it moves
}

UiRect UiSystem::safeRect() const {
  const UiRect screen = screenRect();
  // At least a tenth of the screen each way stays, the cut shared by the
  // two sides as they asked for it.
  auto side = [](float a, float b, float length, float& outA, float& outB) {
    // On a 1000 pixel side with insets of 600 and 600, most is 900 and k is 0.75, so each side
    // takes 450 and 100 pixels remain.
    const float most = length * 0.9f;
    const float k = a + b > most ? most / (a + b) : 1.f;
    outA = a * k;
    outB = b * k;
  };
  float l, r, t, b;
  side(m_safeArea.left, m_safeArea.right, screen.width, l, r);
  side(m_safeArea.top, m_safeArea.bottom, screen.height, t, b);
  return {screen.x + l, screen.y + t, screen.width - l - r, screen.height - t - b};
}

float UiSystem::canvasScale() const {
  const UiRect safe = safeRect();
  // The smaller ratio wins so both directions fit: a 1280 by 1024 safe area against 1920 by 1080
  // gives min(0.667, 0.948), which is 0.667.
  return std::min(safe.width / m_settings.referenceResolution.x,
                  safe.height / m_settings.referenceResolution.y);
}

void UiSystem::releaseGraphics() { m_renderer.reset(); }

const SpriteBatch& UiSystem::lastBatch() const { return *m_batch; }

// The cache belongs to the renderer, so this pointer is dead after releaseGraphics.
const TextCache* UiSystem::textCache() const { return m_renderer ? &m_renderer->text() : nullptr; }

void UiSystem::add(RectTransform& rect) {
  // Only marks the roots; the search for them waits for the next buildNodes, so enabling many
  // objects together costs one walk of the world.
  m_rects.push_back(&rect);
  m_rootsDirty = true;
}

void UiSystem::remove(RectTransform& rect) {
  std::erase(m_rects, &rect);
  m_rootsDirty = true;
}

void UiSystem::sceneUnloaded(World&) {
  m_rootsDirty = true;
  m_nodesValid = false;
  m_batchValid = false;
  // These lists hold raw pointers into the scene, and a later hit test or repaint would follow
  // them. The pointer states go too, without a click or a cancel.
  m_nodes.clear();
  m_buttons.clear();
  m_painted.clear();
  m_pointerStates.clear();
  m_focus = nullptr;
}

// ---------------------------------------------------------------- layout

void UiSystem::refreshRoots(World& world) {
  // The kept roots stand until one is destroyed or goes inactive, or a RectTransform is added or
  // removed.
  if (!m_rootsDirty) {
    for (const auto& r : m_roots)
      if (!r || !r->activeInHierarchy()) {
        m_rootsDirty = true;
        break;
      }
  }
  if (!m_rootsDirty) return;
  m_rootsDirty = false;
  m_roots.clear();
  // A root is a live object with a layout and no laid-out ancestor; the walk
  // gives them in the World's order, which is their draw order.
  world.forEachObject([&](Object& o) {
    if (!o.activeInHierarchy() || o.getComponentPtr<RectTransform>() == nullptr) return;
    // Looks through the whole chain of ancestors, not just the parent: a laid-out object under a
    // plain one is still reached from the root above, and listing it here too would lay it out
    // twice.
    for (Object* p = o.parentPtr(); p != nullptr; p = p->parentPtr())
      if (p->getComponentPtr<RectTransform>() != nullptr) return;
    m_roots.emplace_back(&o);
  });
}

bool UiSystem::layoutStale(World& world) const {
  return !m_nodesValid || m_rootsDirty || world.watchedLayoutChanges() != m_layoutSeen ||
         m_screen != m_nodesScreen;
}

void UiSystem::buildNodes(World& world) {
  refreshRoots(world);
  if (!layoutStale(world)) return;
  m_nodes.clear();
  m_buttons.clear();
  float s = canvasScale();
  for (const auto& r : m_roots)
    if (Object* o = r.get()) walk(*o, screenRect(), screenRect(), s);
  // Read after the walk, so whatever the walk itself adds to the count does not make the fresh
  // nodes stale.
  m_layoutSeen = world.watchedLayoutChanges();
  m_nodesScreen = m_screen;
  m_nodesValid = true;
  // buildNodes can run several times before a render, so render compares this number with the one
  // its batch was painted from instead of relying on a flag.
  ++m_nodesGeneration;
}

void UiSystem::walk(Object& o, const UiRect& parentRect, const UiRect& clip, float scale) {
  // Watched even while inactive: showing it is a change of the layout.
  o.watch();
  if (!o.activeInHierarchy()) return;
  auto* rt = o.getComponentPtr<RectTransform>();
  // An object without a RectTransform hands its parent's rectangle on, so plain grouping objects
  // do not disturb the layout below them.
  UiRect rect = rt ? rt->layout(parentRect, scale) : parentRect;
  auto* image = o.getComponentPtr<Image>();
  auto* text = o.getComponentPtr<Text>();
  auto* scroll = o.getComponentPtr<ScrollView>();
  bool hittable = (on(image) && image->raycastTarget()) || (on(text) && text->raycastTarget()) ||
                  on(o.getComponentPtr<Button>()) || on(o.getComponentPtr<Slider>()) || on(scroll);
  // Added before its children, so the list runs in draw order: topmostAt reads it from the back,
  // moveFocus steps through it either way.
  m_nodes.push_back({&o, rect, clip, hittable});
  if (auto* b = o.getComponentPtr<Button>()) m_buttons.push_back(b);
  // Only the children are cut to the scroll view; its own node keeps the outer clip. Nested scroll
  // views intersect, so a clip never grows on the way down.
  UiRect childClip = on(scroll) ? clip.intersect(rect) : clip;
  for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.childPtr(i), rect, childClip, scale);
}

const UiSystem::Node* UiSystem::topmostAt(glm::vec2 p) const {
  // Activity is tested again here because a handler may have hidden an object since the nodes were
  // built. The point must also lie inside the clip, so a row scrolled out of view takes no press.
  for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it)
    if (it->hittable && it->object->activeInHierarchy() && it->rect.contains(p) && it->clip.contains(p))
      return &*it;
  return nullptr;
}

Object* UiSystem::hitTest(World& world, glm::vec2 p) {
  buildNodes(world);
  const Node* n = topmostAt(p);
  return n ? n->object : nullptr;
}

// ---------------------------------------------------------------- pointers

void UiSystem::earlyUpdate(World& world) {
  // Runs before routing so that a gesture's press, move or release is handled in the same frame it
  // is written.
  playGestures(world);
  buildNodes(world);
  routePointers(world);
  routeKeys(world);
  // A click or key handler may have changed the layout, and m_buttons must match it before the
  // buttons are animated.
  buildNodes(world);
  float dt = world.time().unscaledDeltaTime;
  for (Button* b : m_buttons) b->animate(dt);
}

void UiSystem::routePointers(World& world) {
  // Marks what the input still reports; a state left unmarked at the end belongs to a pointer that
  // vanished.
  for (auto& s : m_pointerStates) s.seen = false;
  // Pointer positions are in screen pixels, so the setting is scaled: 14 reference pixels at a
  // scale of 0.5 are 7 on screen.
  const float threshold = m_settings.dragThreshold * canvasScale();
  for (const Pointer& p : world.input().pointers()) {
    auto it = std::find_if(m_pointerStates.begin(), m_pointerStates.end(),
                           [&](const PointerState& s) { return s.id == p.id; });
    if (p.pressed) {
      m_focus = nullptr;
      // A press for an id that is still held means its release never came, so the old hold is
      // cancelled without a click before the new one starts.
      if (it != m_pointerStates.end()) {
        cancel(*it);
        m_pointerStates.erase(it);
      }
      PointerState fresh;
      fresh.id = p.id;
      m_pointerStates.push_back(fresh);
      // push_back may move the vector's storage, so the iterator is taken again.
      it = m_pointerStates.end() - 1;
      press(world, *it, p.position);
      // The press may have run handlers that changed the layout.
      buildNodes(world);
    }
    // A pointer that has not been pressed, such as a hovering mouse, has no state and drives
    // nothing.
    if (it == m_pointerStates.end()) continue;
    PointerState& state = *it;
    state.seen = true;
    if (ScrollView* sv = state.scroll.get();
        sv && !state.scrolling && glm::length(p.position - state.start) > threshold) {
      // Set once per press. Dropping the button here is what stops the later release from clicking
      // it, even if the finger comes back over it.
      state.scrolling = true;
      if (Button* b = state.button.get()) b->pointerCancel(p.id);
      state.button = nullptr;
      world.guarded(sv, "drag", [&] { sv->beginDrag(p.position); });
    }
    if (state.scrolling)
      if (ScrollView* sv = state.scroll.get()) world.guarded(sv, "drag", [&] { sv->dragTo(p.position); });
    // No hit test here: the slider follows its finger even when that leaves the widget, until the
    // release.
    if (Slider* sl = state.slider.get())
      if (auto* rt = sl->object().getComponentPtr<RectTransform>())
        world.guarded(sl, "drag",
                      [&] { sl->setValue(sl->valueAt(p.position.x, rt->rect(), canvasScale())); });
    // Checked in the same pass as the press, so a pointer that went down and up within one frame
    // still clicks.
    if (p.released || !p.down) {
      release(world, state, p.position);
      m_pointerStates.erase(std::find_if(m_pointerStates.begin(), m_pointerStates.end(),
                                         [&](const PointerState& s) { return s.id == p.id; }));
      buildNodes(world);
    }
  }
  // A pointer that vanished without a release (a lost touch) lets go of
  // what it held, with no click.
  for (auto& s : m_pointerStates)
    if (!s.seen) cancel(s);
  std::erase_if(m_pointerStates, [](const PointerState& s) { return !s.seen; });
}

void UiSystem::press(World& world, PointerState& state, glm::vec2 p) {
  // Kept even when nothing is hit; the state then holds no widget, and the pointer does nothing
  // until its release.
  state.start = p;
  const Node* hit = topmostAt(p);
  if (hit == nullptr) return;
  Controls c = controlsOf(hit->object);
  if (c.button != nullptr) {
    world.guarded(c.button, "press", [&] {
      // The button is held only if it accepts the press, so a refused one gets no pointerUp later.
      // The scroll view is still remembered below, so dragging from a refused button can scroll.
      if (c.button->pointerDown(state.id)) state.button = c.button;
    });
  } else if (c.slider != nullptr && c.slider->interactable()) {
    state.slider = c.slider;
    if (auto* rt = c.slider->object().getComponentPtr<RectTransform>())
      world.guarded(c.slider, "drag",
                    [&] { c.slider->setValue(c.slider->valueAt(p.x, rt->rect(), canvasScale())); });
  }
  // A press on a slider, interactable or not, never turns into a scroll, so moving the slider does
  // not drag the list around it.
  if (c.slider == nullptr) state.scroll = c.scroll;
}

void UiSystem::release(World& world, PointerState& state, glm::vec2 p) {
  if (Button* b = state.button.get()) {
    // Tests the release point afresh and compares the nearest button, so letting go over the
    // button's own label counts as over it. pointerUp is called either way and learns from the
    // flag whether to click.
    const Node* hit = topmostAt(p);
    bool over = hit != nullptr && controlsOf(hit->object).button == b;
    world.guarded(b, "click", [&] { b->pointerUp(state.id, over); });
  }
  if (state.scrolling)
    if (ScrollView* sv = state.scroll.get()) world.guarded(sv, "drag", [&] { sv->endDrag(p); });
  state.button = nullptr;
  state.slider = nullptr;
  state.scroll = nullptr;
}

void UiSystem::cancel(PointerState& state) {
  // Leaves the state itself untouched; the callers erase it straight afterwards.
  if (Button* b = state.button.get()) b->pointerCancel(state.id);
  if (state.scrolling)
    if (ScrollView* sv = state.scroll.get()) sv->cancelDrag();
}

// ---------------------------------------------------------------- keyboard

Ref<Object> UiSystem::focused() const {
  // m_focus is only cleaned up in routeKeys, so the widget is tested again here and one disabled
  // since then already reads as no focus.
  Object* f = m_focus.get();
  return holdsFocus(f) ? Ref<Object>(f) : Ref<Object>();
}

bool UiSystem::setFocus(Object* widget) {
  if (widget == nullptr) {
    m_focus = nullptr;
    return true;
  }
  // Whether the widget is covered is not tested, so one under a panel can be given the focus;
  // routeKeys then holds back its keys until it can be reached.
  if (!takesFocus(widget)) return false;
  m_focus = widget;
  return true;
}

bool UiSystem::withinReach(const Object& widget) const {
  for (const Node& n : m_nodes) {
    if (n.object != &widget) continue;
    // topmostAt also applies the clip, so a widget whose centre is scrolled away fails here.
    // Walking up from the hit lets a label inside the widget count as the widget.
    const Node* hit = topmostAt(n.rect.center());
    for (const Object* p = hit != nullptr ? hit->object : nullptr; p != nullptr; p = p->parentPtr())
      if (p == &widget) return true;
    return false;
  }
  return false;
}

void UiSystem::moveFocus(bool backwards) {
  const int n = int(m_nodes.size());
  Object* current = m_focus.get();
  int at = -1;
  for (int i = 0; i < n && at < 0; ++i)
    if (m_nodes[i].object == current) at = i;
  // With nothing focused, tab starts at the first widget, shift+tab at the last.
  int i = at >= 0 ? at : (backwards ? n : -1);
  // At most one full circle, ending on the current widget, so the focus stays where it was when no
  // other qualifies. An empty list skips the loop and with it the division by n.
  for (int k = 0; k < n; ++k) {
    // With n = 5, forwards goes from -1 to 0 and from 4 to 0; backwards goes from 5 to 4 and from
    // 0 to 4. Adding n first keeps the remainder from going negative.
    i = backwards ? (i + n - 1) % n : (i + 1) % n;
    // Under an open panel (its backdrop) or scrolled away: a finger could not press it either.
    if (takesFocus(m_nodes[i].object) && withinReach(*m_nodes[i].object)) {
      m_focus = m_nodes[i].object;
      return;
    }
  }
}

void UiSystem::routeKeys(World& world) {
  InputMap& actions = world.actions();
  // Deactivated, disabled or destroyed since last frame: the focus is gone
  // for good, not just hidden until the widget comes back.
  if (!holdsFocus(m_focus.get())) m_focus = nullptr;
  if (actions.take(Action::FocusNext)) moveFocus(false);
  if (actions.take(Action::FocusPrevious)) moveFocus(true);
  Object* f = m_focus.get();
  // A focused widget that a panel now covers waits: the panel's owner has the keys.
  if (f == nullptr || !withinReach(*f)) return;
  if (auto* b = f->getComponentPtr<Button>(); on(b)) {
    if (actions.take(Action::Confirm)) {
      // A press and a release over the button: the click of a tap, sound
      // included, refused when the button is not interactable.
      world.guarded(b, "click", [&] {
        if (b->pointerDown(kKeyboardPointer)) b->pointerUp(kKeyboardPointer, true);
      });
      buildNodes(world);
    }
    // A focused button leaves the slider actions untaken, for whoever reads them next.
    return;
  }
  auto* sl = f->getComponentPtr<Slider>();
  if (!on(sl) || !sl->interactable()) return;
  // Both actions are taken whatever their values, and pressing both in one frame gives 0 and no
  // step.
  int dir = int(actions.take(Action::SliderUp)) - int(actions.take(Action::SliderDown));
  if (dir != 0) world.guarded(sl, "drag", [&] { sl->step(0.1f * float(dir)); });
}

// ---------------------------------------------------------------- gestures

void UiSystem::playGestures(World& world) {
  float dt = world.time().unscaledDeltaTime;
  Input& input = world.input();
  for (auto it = m_gestures.begin(); it != m_gestures.end();) {
    Gesture& g = *it;
    // The press has a frame to itself and adds no time, so even a gesture of zero seconds is down
    // for one frame and up in the next.
    if (!g.down) {
      input.pointerDown(g.pointerId, g.from);
      g.down = true;
      ++it;
      continue;
    }
    g.elapsed += dt;
    // Frame times add up to a hair under the length; count that as done.
    bool done = g.elapsed + 1e-4f >= g.seconds;
    // Guards the division for taps. A one second drag at 0.25 elapsed stands a quarter of the way
    // along; a finished one uses the target itself, free of rounding.
    float t = g.seconds > 0.f ? std::min(1.f, g.elapsed / g.seconds) : 1.f;
    glm::vec2 at = done ? g.to : g.from + (g.to - g.from) * t;
    if (done) {
      input.pointerUp(g.pointerId, at);
      it = m_gestures.erase(it);
    } else {
      input.pointerMove(g.pointerId, at);
      ++it;
    }
  }
}

std::optional<glm::vec2> UiSystem::tapPoint(World& world, Object& widget, std::string* why) {
  auto refuse = [&](const std::string& reason) -> std::optional<glm::vec2> {
    if (why != nullptr) *why = "'" + widget.path() + "' " + reason;
    return std::nullopt;
  };
  if (!widget.activeInHierarchy()) return refuse("is not active");
  if (widget.getComponentPtr<RectTransform>() == nullptr) return refuse("has no RectTransform");
  // The nodes may be stale when a caller asks between frames.
  buildNodes(world);
  auto node =
      std::find_if(m_nodes.begin(), m_nodes.end(), [&](const Node& n) { return n.object == &widget; });
  if (node == m_nodes.end()) return refuse("is not on the UI");
  glm::vec2 centre = node->rect.center();
  if (!screenRect().contains(centre) || !node->clip.contains(centre)) return refuse("is off screen");
  const Node* hit = topmostAt(centre);
  Controls mine = controlsOf(&widget);
  Controls theirs = hit ? controlsOf(hit->object) : Controls{};
  // Accepts a hit on the widget, on something inside it, or on the same control. A label that
  // takes no pointers passes when the press lands on its parent button, since both lead to that
  // button. Inside a shared scroll view, a hit on some other button or slider is refused.
  bool ok = hit != nullptr &&
            (hit->object == &widget || hit->object->isDescendantOf(widget) ||
             (mine.button && mine.button == theirs.button) || (mine.slider && mine.slider == theirs.slider) ||
             (mine.scroll && mine.scroll == theirs.scroll && !theirs.button && !theirs.slider));
  if (!ok) {
    return refuse(hit ? "is covered by '" + hit->object->path() + "'" : "takes no pointers at its centre");
  }
  return centre;
}

bool UiSystem::startGesture(World& world, Object& widget, glm::vec2 delta, float seconds, std::string* why) {
  const std::optional<glm::vec2> at = tapPoint(world, widget, why);
  if (!at) return false;
  const glm::vec2 centre = *at;
  float s = canvasScale();
  Gesture g;
  // Each gesture has an id of its own, so several can play at once as separate fingers.
  g.pointerId = m_nextGesturePointer++;
  g.from = centre;
  // The caller's y points up and the screen's points down: a delta of (0, 100) at a scale of 0.5
  // moves the finger to 50 pixels less in y.
  g.to = centre + glm::vec2(delta.x, -delta.y) * s;
  g.seconds = std::max(0.f, seconds);
  m_gestures.push_back(g);
  return true;
}

bool UiSystem::tap(World& world, Object& widget, std::string* why) {
  return startGesture(world, widget, glm::vec2(0.f), 0.f, why);
}

bool UiSystem::hold(World& world, Object& widget, float seconds, std::string* why) {
  return startGesture(world, widget, glm::vec2(0.f), seconds, why);
}

bool UiSystem::drag(World& world, Object& widget, glm::vec2 delta, float seconds, std::string* why) {
  return startGesture(world, widget, delta, seconds, why);
}

// ---------------------------------------------------------------- drawing

void UiSystem::render(World& world) {
  // Without a context the batch is still painted, with atlas 0 and no text cache; only the drawing
  // at the end is left out.
  bool gl = SDL_GL_GetCurrentContext() != nullptr;
  if (gl && !m_renderer) {
    auto resolve = [&](const std::filesystem::path& p) {
      return p.is_relative() ? world.assetPath(p.string()) : p;
    };
    m_renderer = std::make_unique<UiRenderer>(resolve(m_settings.fontPath), resolve(m_settings.boldFontPath));
  }
  unsigned atlas = gl ? m_renderer->atlasTexture() : 0;
  TextCache* text = gl ? &m_renderer->text() : nullptr;
  long long frame = world.time().frameCount;
  Object* focus = focused().get();
  // Looked up once: the draw walk allocates nothing.
  if (focus != nullptr && !m_focusRing) m_focusRing = Sprite::findByName("focus_ring");
  // Game code that ran after earlyUpdate may have changed the layout, and painting needs the
  // current nodes and roots.
  buildNodes(world);
  bool whole = !m_batchValid || m_batchGeneration != m_nodesGeneration || m_batchAtlas != atlas ||
               m_batchText != text || m_batchFocus != focus;
  // Tried only while the rest of the batch still holds. A failure may leave some parts already
  // replaced, which does no harm because the whole paint clears the batch first.
  if (!whole && world.watchedLookChanges() != m_lookSeen) whole = !repaintChanged(world, atlas, text, frame);
  if (whole) {
    m_batch->clear();
    m_painted.clear();
    m_pass = {};
    UiPainter painter(*m_batch, atlas, text, canvasScale(), frame);
    m_paintFocus = focus;
    paintAll(world, painter);
    m_paintFocus = nullptr;
    m_batchValid = true;
    m_batchGeneration = m_nodesGeneration;
    m_batchAtlas = atlas;
    m_batchText = text;
    m_batchFocus = focus;
    ++m_fullPaints;
    // Only after a whole paint has every shown label said it is in use.
    if (gl && frame - m_lastSweep >= 60) {
      m_renderer->text().sweep(frame);
      m_lastSweep = frame;
    }
  }
  // Taken after painting, so the changes just painted do not ask for another repaint next frame.
  m_lookSeen = world.watchedLookChanges();
  if (!gl) return;
  m_renderer->draw(*m_batch, m_screen);
}

void UiSystem::paintAll(World& world, UiPainter& painter) {
  float s = canvasScale();
  for (const auto& r : m_roots)
    if (Object* o = r.get())
      paint(world, *o, screenRect(), painter, s, glm::vec4(1.f), glm::vec2(0.f), 1.f, nullptr);
}

bool UiSystem::repaintChanged(World& world, unsigned atlas, TextCache* text, long long frame) {
  float s = canvasScale();
  for (std::size_t i = 0; i < m_painted.size();) {
    if (!m_painted[i].object->takeLookChanged()) {
      ++i;
      continue;
    }
    // A copy, because paint overwrites this record while its old ranges are still needed for the
    // comparison below.
    const Painted old = m_painted[i];
    m_part->clear();
    UiPainter painter(*m_part, atlas, text, s, frame);
    // m_part starts empty, but the records must hold places in m_batch, so the old start is added:
    // with a base of 40, four new vertices end at 44.
    m_pass = {true, i, old.firstVertex, old.firstIndex, false};
    m_paintFocus = m_batchFocus;
    paint(world, *old.object, old.parentRect, painter, s, old.tint, old.offset, old.zoom,
          old.clipped ? &old.clip : nullptr);
    m_paintFocus = nullptr;
    // The subtree must have used up exactly its old records, and the kept batch must accept the
    // new geometry in place of the old ranges; otherwise the records after it would point at the
    // wrong places.
    bool fits = !m_pass.mismatch && m_pass.at == old.end &&
                m_batch->replace(old.firstVertex, old.firstIndex, *m_part, old.endVertex - old.firstVertex,
                                 old.endIndex - old.firstIndex);
    // Back to appending before any return, since a whole paint may follow at once.
    m_pass = {};
    if (!fits) return false;
    // Its children were painted with it.
    i = old.end;
  }
  return true;
}

void UiSystem::paint(World& world, Object& o, const UiRect& parentRect, UiPainter& painter, float scale,
                     glm::vec4 tint, glm::vec2 offset, float zoom, const UiRect* clip) {
  if (!o.activeInHierarchy()) return;
  o.takeLookChanged();  // painted now with what it holds
  // An index, not a reference: painting the children can grow m_painted and move the records, so
  // the record is looked up again at the end.
  std::size_t me = 0;
  if (m_pass.again) {
    // The same objects in the same order, or the layout changed after all.
    me = m_pass.at++;
    if (m_pass.mismatch || me >= m_painted.size() || m_painted[me].object != &o) {
      m_pass.mismatch = true;
      return;
    }
  } else {
    me = m_painted.size();
    m_painted.emplace_back();
  }
  {
    Painted& r = m_painted[me];
    r.object = &o;
    r.parentRect = parentRect;
    r.tint = tint;
    r.offset = offset;
    r.zoom = zoom;
    r.clipped = clip != nullptr;
    if (clip) r.clip = *clip;
    r.firstVertex = m_pass.baseVertex + std::uint32_t(painter.batch().vertices().size());
    r.firstIndex = m_pass.baseIndex + std::uint32_t(painter.batch().indices().size());
  }
  auto* rt = o.getComponentPtr<RectTransform>();
  UiRect rect = rt ? rt->layout(parentRect, scale) : parentRect;
  // Press feedback scales what is drawn, not the layout: hit tests stay put.
  if (auto* b = o.getComponentPtr<Button>(); on(b)) {
    tint *= b->tint();
    float k = 1.f - (1.f - Button::kPressedScale) * b->pressAmount();
    if (k != 1.f) {
      // Shrinks about the widget's drawn centre. With offset 0, zoom 1, a centre at 100 and k =
      // 0.9, the offset becomes 10 and the zoom 0.9, and 10 + 0.9 * 100 is still 100.
      glm::vec2 c = offset + zoom * rect.center();
      offset = c + k * (offset - c);
      zoom *= k;
    }
  }
  UiRect drawn{offset.x + zoom * rect.x, offset.y + zoom * rect.y, zoom * rect.width, zoom * rect.height};
  painter.setClip(clip ? std::optional<UiRect>(*clip) : std::nullopt);
  // Marks where the object's own vertices begin; the rotation below runs before the children are
  // painted, so theirs stay unturned.
  std::size_t firstVertex = painter.batch().vertices().size();
  for (const auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    Component* comp = c.get();
    world.guarded(comp, "draw", [&] {
      if (auto* image = comp->as<Image>())
        image->draw(painter, drawn, tint);
      else if (auto* slider = comp->as<Slider>())
        slider->draw(painter, drawn, tint);
      else if (auto* text = comp->as<Text>())
        text->draw(painter, drawn, tint);
    });
  }
  // Only the object's own graphics turn; see RectTransform.h.
  if (float a = turnAboutZ(o.localRotation()); a != 0.f)
    painter.batch().rotate(firstVertex, drawn.center(), a);
  // Declared outside the if because nextClip may point at it throughout the loop over the
  // children.
  UiRect childClip;
  const UiRect* nextClip = clip;
  if (auto* sv = o.getComponentPtr<ScrollView>(); on(sv)) {
    childClip = clip ? clip->intersect(drawn) : drawn;
    nextClip = &childClip;
  }
  for (std::size_t i = 0; i < o.childCount(); ++i)
    paint(world, *o.childPtr(i), rect, painter, scale, tint, offset, zoom, nextClip);
  // Over the widget and its label; later siblings still cover it.
  if (&o == m_paintFocus) {
    float pad = kFocusPad * scale;
    // Painting the children may have left a narrower clip in the painter, so the widget's own is
    // set again for the ring.
    painter.setClip(clip ? std::optional<UiRect>(*clip) : std::nullopt);
    painter.sprite(m_focusRing.get(),
                   UiRect{drawn.x - pad, drawn.y - pad, drawn.width + 2.f * pad, drawn.height + 2.f * pad},
                   kFocusColour * glm::vec4(1.f, 1.f, 1.f, tint.a));
  }
  Painted& r = m_painted[me];
  r.endVertex = m_pass.baseVertex + std::uint32_t(painter.batch().vertices().size());
  r.endIndex = m_pass.baseIndex + std::uint32_t(painter.batch().indices().size());
  // Record 3 with two painted descendants gets 6 here, which is where repaintChanged goes on after
  // it.
  r.end = std::uint32_t(m_pass.again ? m_pass.at : m_painted.size());
}

}  // namespace engine
