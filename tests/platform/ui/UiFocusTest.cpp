/*
 * Keyboard focus in the UI is tested by pressing keys in a small menu and checking which widget
 * has the focus, what was clicked and what was drawn. Menu sets up a world with a UiSystem, loads
 * the scene and logs button clicks; its helpers feed key presses through the world's input and
 * step frames so that the UI reacts to them. Changes to objects, pointers or focus that should
 * affect the focus or the drawing are followed by a frame before they are checked. The tests cover
 * tab order, refused and lost focus, the return and page keys, and the ring drawn around the
 * focused widget.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteBatch.h"
#include "platform/ui/UiSystem.h"

namespace {

// Draw order: Play, Dimmed (not interactable), Volume, Hidden (inactive),
// Panel (no widget) and its Close button.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
   "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchoredPosition": [-600, 0], "sizeDelta": [200, 100]},
      {"type": "Image", "sprite": "button_green"}, {"type": "Button"}]},
    {"name": "Dimmed", "components": [
      {"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [200, 100]},
      {"type": "Image"}, {"type": "Button", "interactable": false}]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [600, 80]},
      {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5}]},
    {"name": "Hidden", "active": false, "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [200, 100]},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Panel", "components": [
      {"type": "RectTransform", "anchoredPosition": [400, 0], "sizeDelta": [400, 300]},
      {"type": "Image", "sprite": "panel"}],
     "children": [
      {"name": "Close", "components": [
        {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]}]})";

// A 1920x1080 screen (canvas scale 1) with the menu above, and a log of
// the buttons clicked.
struct Menu {
  // The screen size is set before the scene is loaded, and one frame is run at the end so that
  // tests start from a menu that has been through an update.
  Menu() {
    ui = &world.addSystem(std::make_unique<engine::UiSystem>());
    ui->setScreenSize(1920, 1080);
    world.loadSceneFromText(kScene, "focus.json");
    // The dimmed button gets a listener as well, so a click that wrongly reached it would show up
    // in the log. The listeners hold this Menu's address, so a Menu has to stay where it was
    // built.
    for (const char* b : {"Canvas/Play", "Canvas/Dimmed", "Canvas/Panel/Close"})
      button(b).onClick().addListener([this, b] { clicks.push_back(b); });
    frame();
  }
  void frame() { world.step(1.f / 60); }
  // Keys go down together for one frame and come up the next, as from SDL.
  void keys(std::initializer_list<const char*> names) {
    for (const char* k : names) world.input().setKey(k, true);
    frame();
    for (const char* k : names) world.input().setKey(k, false);
    frame();
  }
  // Also finds inactive objects, which the tests need in order to switch a hidden widget back on.
  engine::Object& at(const std::string& path) {
    engine::Ref<engine::Object> o = world.findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  engine::Button& button(const std::string& path) { return *at(path).getComponentPtr<engine::Button>(); }
  engine::Slider& slider() { return *at("Canvas/Volume").getComponentPtr<engine::Slider>(); }
  // An empty string stands for no focus.
  std::string focus() const {
    engine::Object* o = ui->focused().get();
    return o ? o->path() : "";
  }

  engine::World world;
  engine::UiSystem* ui = nullptr;
  std::vector<std::string> clicks;
};

TEST(UiFocusTest, TabAndShiftTabWalkTheInteractableWidgetsInDrawOrderAndWrap) {
  // Each step is tab, alone or with the named shift key held.
  struct Case {
    const char* what;
    std::vector<const char*> steps;
    const char* expected;
  };
  const Case cases[] = {
      {"tab starts at the first widget", {"tab"}, "Canvas/Play"},
      {"the dimmed button is skipped", {"tab", "tab"}, "Canvas/Volume"},
      {"the inactive button is skipped; nested ones count", {"tab", "tab", "tab"}, "Canvas/Panel/Close"},
      {"tab wraps to the first", {"tab", "tab", "tab", "tab"}, "Canvas/Play"},
      {"shift+tab starts at the last widget", {"left shift"}, "Canvas/Panel/Close"},
      {"shift+tab goes back", {"tab", "tab", "left shift"}, "Canvas/Play"},
      {"shift+tab wraps to the last", {"tab", "left shift"}, "Canvas/Panel/Close"},
      {"right shift works as well", {"tab", "tab", "tab", "right shift"}, "Canvas/Volume"},
  };
  // One menu serves all the cases, so the focus is cleared before each. With Play, Volume and
  // Close as the reachable widgets, "tab, tab, left shift" goes to Play, on to Volume and back to
  // Play.
  Menu m;
  for (const Case& c : cases) {
    m.ui->setFocus(nullptr);
    for (const char* s : c.steps) {
      if (std::string(s) == "tab")
        m.keys({"tab"});
      else
        m.keys({s, "tab"});
    }
    EXPECT_EQ(m.focus(), c.expected) << c.what;
  }
  // Moving the focus must not click anything on the way.
  EXPECT_TRUE(m.clicks.empty());
}

TEST(UiFocusTest, SetFocusTakesOnlyWhatTabCouldReach) {
  Menu m;
  // Three reasons for refusal in turn: a button that is not interactable, an inactive object, and
  // an object with no widget on it.
  EXPECT_FALSE(m.ui->setFocus(&m.at("Canvas/Dimmed")));
  EXPECT_FALSE(m.ui->setFocus(&m.at("Canvas/Hidden")));
  EXPECT_FALSE(m.ui->setFocus(&m.at("Canvas/Panel")));
  EXPECT_EQ(m.focus(), "");
  ASSERT_TRUE(m.ui->setFocus(&m.at("Canvas/Volume")));
  // A refusal keeps the focus it had; tab goes on from there.
  EXPECT_FALSE(m.ui->setFocus(&m.at("Canvas/Dimmed")));
  m.keys({"tab"});
  // Close follows Volume. Had the refusal dropped the focus, tab would have started over at Play.
  EXPECT_EQ(m.focus(), "Canvas/Panel/Close");
}

TEST(UiFocusTest, ReturnClicksTheFocusedButtonLikeATap) {
  Menu m;
  m.keys({"return"});  // nothing focused: nothing happens
  EXPECT_TRUE(m.clicks.empty());
  m.ui->setFocus(&m.at("Canvas/Panel/Close"));
  m.keys({"return"});
  m.keys({"keypad enter"});
  EXPECT_EQ(m.clicks, (std::vector<std::string>{"Canvas/Panel/Close", "Canvas/Panel/Close"}));
  // A key click must not leave the button in its pressed state.
  EXPECT_FALSE(m.button("Canvas/Panel/Close").isHeld());
  // Dimmed while focused: it keeps the focus and refuses the key, as it
  // refuses touches.
  m.button("Canvas/Panel/Close").setInteractable(false);
  m.keys({"return"});
  // Still the two clicks from before the button was dimmed.
  EXPECT_EQ(m.clicks.size(), 2u);
  EXPECT_EQ(m.focus(), "Canvas/Panel/Close");
}

TEST(UiFocusTest, AFocusedWidgetThatGoesAwayLosesTheFocusForGood) {
  struct Case {
    const char* what;
    const char* focus;
    // Plain function pointers, so these lambdas cannot capture and get the menu as their argument.
    void (*leave)(Menu&);
    void (*comeBack)(Menu&);  // null when it cannot
  };
  const Case cases[] = {
      {"deactivated", "Canvas/Volume", [](Menu& m) { m.at("Canvas/Volume").setActive(false); },
       [](Menu& m) { m.at("Canvas/Volume").setActive(true); }},
      {"its parent deactivated", "Canvas/Panel/Close", [](Menu& m) { m.at("Canvas/Panel").setActive(false); },
       [](Menu& m) { m.at("Canvas/Panel").setActive(true); }},
      {"its button disabled", "Canvas/Play", [](Menu& m) { m.button("Canvas/Play").setEnabled(false); },
       [](Menu& m) { m.button("Canvas/Play").setEnabled(true); }},
      {"destroyed", "Canvas/Panel/Close", [](Menu& m) { m.world.destroy(m.at("Canvas/Panel/Close")); },
       nullptr},
  };
  for (const Case& c : cases) {
    // A fresh menu for each case, since one of them destroys its widget for good.
    Menu m;
    ASSERT_TRUE(m.ui->setFocus(&m.at(c.focus))) << c.what;
    c.leave(m);
    // The loss is checked after a frame has passed, and again after the widget has returned and
    // another frame has run.
    m.frame();
    EXPECT_EQ(m.focus(), "") << c.what;
    if (c.comeBack != nullptr) {
      c.comeBack(m);
      m.frame();
      EXPECT_EQ(m.focus(), "") << c.what;
    }
    m.keys({"return"});
    EXPECT_TRUE(m.clicks.empty()) << c.what;
    m.keys({"tab"});
    // With no focus left, tab starts at the first widget. Play qualifies even in the case that
    // disables it, because comeBack has enabled it again by then.
    EXPECT_EQ(m.focus(), "Canvas/Play") << c.what;
  }
}

TEST(UiFocusTest, APointerPressAnywhereClearsTheFocus) {
  Menu m;
  m.keys({"tab"});
  ASSERT_EQ(m.focus(), "Canvas/Play");
  m.world.input().pointerDown(0, {10.f, 10.f});  // on nothing
  m.frame();
  EXPECT_EQ(m.focus(), "");
  // Lifted before the key is pressed, so the return key is tested with no pointer down.
  m.world.input().pointerUp(0, {10.f, 10.f});
  m.frame();
  m.keys({"return"});
  EXPECT_TRUE(m.clicks.empty());
}

// The step is (max - min) / 10, and the result stays within the range. For 0..1 from 0.95, page up
// would give 1.05 and stops at 1; for -2..2 from -1.8, page down moves by 0.4 to -2.2 and stops at
// -2.
TEST(UiFocusTest, PageUpAndDownStepAFocusedSliderByATenthOfItsRange) {
  struct Case {
    float min, max;
    bool whole, interactable;
    float start;
    const char* key;
    float expected;
  };
  const Case cases[] = {
      {0, 10, false, true, 5, "pageup", 6},
      {0, 10, false, true, 5, "pagedown", 4},
      {0, 1, false, true, 0.95f, "pageup", 1},
      {-2, 2, false, true, -1.8f, "pagedown", -2},
      // A tenth of 0..5 is half a step: whole numbers still move by one.
      {0, 5, true, true, 2, "pagedown", 1},
      {0, 5, true, true, 2, "pageup", 3},
      {0, 10, false, false, 5, "pageup", 5},  // not interactable
      // The driving keys are left to the bus.
      {0, 10, false, true, 5, "up", 5},
      {0, 10, false, true, 5, "right", 5},
      {0, 10, false, true, 5, "space", 5},
  };
  Menu m;
  engine::Slider& s = m.slider();
  // The focus is set once, outside the loop, and the cases then only change the slider's settings.
  ASSERT_TRUE(m.ui->setFocus(&m.at("Canvas/Volume")));
  for (const Case& c : cases) {
    s.setRange(c.min, c.max);
    s.setWholeNumbers(c.whole);
    s.setInteractable(c.interactable);
    // The start value goes in last, once the range and the whole-number setting it has to fit are
    // in place.
    s.setValueWithoutNotify(c.start);
    m.keys({c.key});
    EXPECT_NEAR(s.value(), c.expected, 1e-5f)
        << c.min << ".." << c.max << " from " << c.start << " " << c.key;
  }
  // Page keys on a focused button do nothing to the slider or the button.
  s.setInteractable(true);
  s.setValueWithoutNotify(5.f);
  m.ui->setFocus(&m.at("Canvas/Play"));
  m.keys({"pageup"});
  EXPECT_EQ(s.value(), 5.f);
  EXPECT_TRUE(m.clicks.empty());
}

TEST(UiFocusTest, TheFocusedWidgetDrawsARingOfTheRingSpriteAroundIt) {
  Menu m;
  // The ring is recognised by its vertex colour alone, so nothing else in the menu may be drawn in
  // exactly this colour. The check for 0 vertices before any focus is set confirms that.
  const std::uint32_t ring = engine::SpriteBatch::pack(engine::UiSystem::kFocusColour);
  // Returns how many ring vertices were drawn and stores their bounding box in lo and hi. The box
  // starts inside out at 1e9 and -1e9 so that the first vertex replaces both; with a count of 0 it
  // stays that way and means nothing.
  auto ringBounds = [&](glm::vec2& lo, glm::vec2& hi) {
    lo = glm::vec2(1e9f);
    hi = glm::vec2(-1e9f);
    int n = 0;
    for (const engine::UiVertex& v : m.ui->lastBatch().vertices())
      if (v.colour == ring) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        ++n;
      }
    return n;
  };
  glm::vec2 lo, hi;
  EXPECT_EQ(ringBounds(lo, hi), 0);

  m.ui->setFocus(&m.at("Canvas/Volume"));
  // The batch belongs to the last frame drawn, so a change of focus shows in it only after another
  // frame.
  m.frame();
  ASSERT_GT(ringBounds(lo, hi), 0);
  // The canvas scale is 1 on this screen, so the widget's rectangle and the batch's positions can
  // be compared directly.
  engine::UiRect r = m.at("Canvas/Volume").getComponentPtr<engine::RectTransform>()->rect();
  const float pad = engine::UiSystem::kFocusPad;
  // The slider is 600 by 80, so the ring's outer edge should measure 600 + 2 * pad by 80 + 2 *
  // pad. Top is the smaller y here, as y grows downwards.
  EXPECT_NEAR(lo.x, r.left() - pad, 1e-3f);
  EXPECT_NEAR(lo.y, r.top() - pad, 1e-3f);
  EXPECT_NEAR(hi.x, r.right() + pad, 1e-3f);
  EXPECT_NEAR(hi.y, r.bottom() + pad, 1e-3f);
  // Drawn from the ring tile, not the plain white one.
  auto sprite = engine::Sprite::findByName("focus_ring");
  ASSERT_NE(sprite, nullptr);
  // The sprite's two opposite corners bound its tile in the texture. Every ring vertex must sample
  // within them, with 1e-6 allowed for rounding.
  glm::vec2 uvLo = sprite->uvAt({0.f, 0.f}), uvHi = sprite->uvAt(sprite->size());
  for (const engine::UiVertex& v : m.ui->lastBatch().vertices())
    if (v.colour == ring) {
      EXPECT_GE(v.uv.x, uvLo.x - 1e-6f);
      EXPECT_LE(v.uv.x, uvHi.x + 1e-6f);
      EXPECT_GE(v.uv.y, uvLo.y - 1e-6f);
      EXPECT_LE(v.uv.y, uvHi.y + 1e-6f);
    }

  m.ui->setFocus(nullptr);
  m.frame();
  EXPECT_EQ(ringBounds(lo, hi), 0);
}

}  // namespace
