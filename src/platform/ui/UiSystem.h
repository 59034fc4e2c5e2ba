#pragma once
// The UI: layout of every object with a RectTransform, pointer and touch
// routing to the widgets, and drawing on top of the 3D frame.
//
// Each frame, in the World's earlyUpdate: scripted gestures are written into
// the input, then every pointer is routed. A press goes to the topmost active
// widget under it (later siblings and children draw over earlier ones); a
// button held by one finger stays held while other fingers press other
// controls; a release over the pressed button is a click. A press inside a
// scroll view that moves farther than the drag threshold becomes a scroll
// and cancels the button press. Every event runs inside the World's error
// boundary. In render, the UI draws with its own GL state over whatever is
// in the framebuffer, when a GL context is current.
//
// Keyboard focus, for desktop players, controllers and TV remotes, by the
// world's actions: focus-next moves it to the next active, interactable
// button or slider in draw order that a finger could reach (not under an
// open panel), focus-previous to the previous one, both wrapping. Confirm
// clicks a focused button as a tap would; slider-up and slider-down move a
// focused slider by a tenth of its range. Each press it acts on is taken, so
// no later consumer acts on it too; while a panel covers the focused widget
// the UI leaves the keys to the panel's owner. The driving actions are left
// alone. Any pointer press clears the focus, and a focused widget that goes
// inactive or away loses it. The focused widget draws a ring around it.
//
// Nothing is laid out or painted again in a frame in which nothing changed:
// every object laid out is watched (Object::watch), so a change of its
// activity, parent, children, components, RectTransform or scale lays the
// UI out and paints it again, and a change of only its look (a colour, a
// text, a fill, a slider's value, a button's press, a turn) paints again
// just that object and its children, in place in the kept batch, as long as
// its shape and textures stay the same.

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/System.h"
#include "platform/ui/UiRect.h"

namespace engine {

class Object;
class World;
class RectTransform;
class Button;
class Slider;
class ScrollView;
class Sprite;
class SpriteBatch;
class UiPainter;
class UiRenderer;
class TextCache;

class UiSystem : public System {
 public:
  // The focus ring: its colour, and how many reference pixels it stands
  // off the focused widget.
  static constexpr glm::vec4 kFocusColour{1.f, 0.83f, 0.3f, 1.f};
  static constexpr float kFocusPad = 8.f;

  struct Settings {
    // TrueType files; a relative path is taken from the world's asset root,
    // where the build puts the fonts the game ships.
    std::filesystem::path fontPath = "fonts/DejaVuSans.ttf";
    std::filesystem::path boldFontPath = "fonts/DejaVuSans-Bold.ttf";
    // The layout is authored for this screen. The canvas scales so that all
    // of it fits: by height on screens wider than it (21:9, 20:9 phones), by
    // width on narrower ones (16:10, 4:3, portrait), so the screen is always
    // at least this many reference pixels each way and anchors share out the
    // rest.
    glm::vec2 referenceResolution{1920.f, 1080.f};
    // Reference pixels a press inside a scroll view moves before it scrolls.
    float dragThreshold = 14.f;
  };

  UiSystem();
  explicit UiSystem(Settings settings);
  ~UiSystem() override;

  const Settings& settings() const { return m_settings; }
  // The window's size in pixels, set by the app (and on every resize).
  void setScreenSize(int width, int height);
  glm::ivec2 screenSize() const { return m_screen; }
  UiRect screenRect() const { return {0.f, 0.f, float(m_screen.x), float(m_screen.y)}; }
  // The safe area: the screen less the insets the platform reports (none on
  // a desktop; a phone's notch and corners in the browser), set by the app.
  // Objects whose RectTransform asks for it lay out inside it, and the
  // canvas scales so the reference layout fits inside it. Insets below zero
  // count as zero; insets that leave less than a tenth of the screen either
  // way are cut down to leave that.
  void setSafeArea(UiInsets insets);
  const UiInsets& safeArea() const { return m_safeArea; }
  UiRect safeRect() const;
  // Screen pixels per reference pixel.
  float canvasScale() const;

  void earlyUpdate(World& world) override;
  void render(World& world) override;
  void sceneUnloaded(World& world) override;

  // The topmost active widget that takes pointers at a screen point, or null.
  Object* hitTest(World& world, glm::vec2 screenPoint);

  // Scenario helpers: a finger on the widget's centre, through the same
  // routing as real input. The press goes in at the next frame's UI step; a
  // tap releases one frame later, a hold after `seconds`, a drag moves by
  // `delta` reference pixels (+x right, +y up) over `seconds` and releases.
  // They refuse (false, with the reason in `why`) a widget that is inactive,
  // off screen or covered by another one at its centre.
  bool tap(World& world, Object& widget, std::string* why = nullptr);
  // Where those put their finger (screen pixels, y down), or nothing, with the reason, when they would
  // refuse.
  std::optional<glm::vec2> tapPoint(World& world, Object& widget, std::string* why = nullptr);
  bool hold(World& world, Object& widget, float seconds, std::string* why = nullptr);
  bool drag(World& world, Object& widget, glm::vec2 delta, float seconds, std::string* why = nullptr);
  bool gesturesPending() const { return !m_gestures.empty(); }

  // The widget with the keyboard focus, or null.
  Ref<Object> focused() const;
  // Focuses an active, interactable button or slider (false, focus kept,
  // for anything else); null clears the focus.
  bool setFocus(Object* widget);

  // Frees the GL objects; call while the context is still current (the
  // destructor cannot when the context has gone first).
  void releaseGraphics();
  // The geometry of the last frame drawn (tests, debug overlays).
  const SpriteBatch& lastBatch() const;
  // The label textures; null until the first frame drawn with GL.
  const TextCache* textCache() const;
  // Whole paints of the UI so far: a frame in which nothing changed adds none.
  long long fullPaints() const { return m_fullPaints; }

  // Registration by RectTransform in its enable and disable hooks.
  void add(RectTransform& rect);
  void remove(RectTransform& rect);

 private:
  struct Node {
    Object* object;
    UiRect rect;
    UiRect clip;
    bool hittable;
  };
  struct PointerState {
    int id = 0;
    Ref<Button> button;
    Ref<Slider> slider;
    Ref<ScrollView> scroll;
    glm::vec2 start{0.f};
    bool scrolling = false;
    bool seen = false;
  };
  struct Gesture {
    int pointerId = 0;
    glm::vec2 from{0.f}, to{0.f};
    float seconds = 0.f;
    float elapsed = 0.f;
    bool down = false;
  };

  void refreshRoots(World& world);
  void buildNodes(World& world);
  void walk(Object& o, const UiRect& parentRect, const UiRect& clip, float scale);
  const Node* topmostAt(glm::vec2 p) const;
  void routePointers(World& world);
  void press(World& world, PointerState& state, glm::vec2 p);
  void release(World& world, PointerState& state, glm::vec2 p);
  void cancel(PointerState& state);
  void routeKeys(World& world);
  void moveFocus(bool backwards);
  // A finger on the widget's centre would land on it (or one of its children).
  bool withinReach(const Object& widget) const;
  void playGestures(World& world);
  bool startGesture(World& world, Object& widget, glm::vec2 delta, float seconds, std::string* why);
  // What one object was painted with and where its part of the batch lies
  // (its own graphics, then its children's, then the focus ring): enough to
  // paint that part again alone.
  struct Painted {
    Object* object = nullptr;
    UiRect parentRect;
    glm::vec4 tint{1.f};
    glm::vec2 offset{0.f};
    float zoom = 1.f;
    bool clipped = false;
    UiRect clip;
    std::uint32_t firstVertex = 0, endVertex = 0;
    std::uint32_t firstIndex = 0, endIndex = 0;
    std::uint32_t end = 0;  // one past the last record of its subtree
  };
  // Where paint() writes its records: appended (a whole paint) or over the
  // records of the part painted again, from `at`, the batch counted from base.
  struct PaintPass {
    bool again = false;
    std::size_t at = 0;
    std::uint32_t baseVertex = 0, baseIndex = 0;
    bool mismatch = false;
  };

  bool layoutStale(World& world) const;
  void paintAll(World& world, UiPainter& painter);
  // The changed objects painted again in place; false when one no longer fits.
  bool repaintChanged(World& world, unsigned atlas, TextCache* text, long long frame);
  // offset and zoom map layout to drawn pixels (pressed buttons shrink).
  void paint(World& world, Object& o, const UiRect& parentRect, UiPainter& painter, float scale,
             glm::vec4 tint, glm::vec2 offset, float zoom, const UiRect* clip);

  Settings m_settings;
  glm::ivec2 m_screen{1920, 1080};
  UiInsets m_safeArea;
  std::vector<RectTransform*> m_rects;  // enabled ones; the roots are found from them
  std::vector<Ref<Object>> m_roots;
  bool m_rootsDirty = true;
  std::vector<Node> m_nodes;
  std::vector<Button*> m_buttons;  // the laid-out ones, animated each frame
  // What the kept nodes and batch were made from; any difference makes them again.
  bool m_nodesValid = false;
  std::uint64_t m_layoutSeen = 0;
  glm::ivec2 m_nodesScreen{0};
  long long m_nodesGeneration = 0;  // counts rebuilds of m_nodes
  bool m_batchValid = false;
  long long m_batchGeneration = -1;
  std::uint64_t m_lookSeen = 0;
  unsigned m_batchAtlas = 0;
  const TextCache* m_batchText = nullptr;
  Object* m_batchFocus = nullptr;
  long long m_lastSweep = 0;
  std::vector<Painted> m_painted;
  PaintPass m_pass;
  long long m_fullPaints = 0;
  std::vector<PointerState> m_pointerStates;
  std::vector<Gesture> m_gestures;
  int m_nextGesturePointer = 1000;
  Ref<Object> m_focus;
  Object* m_paintFocus = nullptr;  // m_focus while a frame is drawn
  std::shared_ptr<Sprite> m_focusRing;
  std::unique_ptr<SpriteBatch> m_batch;
  std::unique_ptr<SpriteBatch> m_part;  // one object painted again, before it goes into m_batch
  std::unique_ptr<UiRenderer> m_renderer;
};

}  // namespace engine
