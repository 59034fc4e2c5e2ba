/*
 * Exercises the UI without drawing: where widgets lie on different screens, which one a pointer
 * hits, how presses, drags and scripted gestures reach controls, and when the kept batch is
 * painted anew. The fixture owns a world with a UiSystem; tests load a scene, feed pointer events
 * or gestures, step frames and read the controls' state. Handlers named in the scenes end in
 * UiProbe, which appends to the shared calls() list that SetUp empties. The batch tests compare
 * copies of the painted geometry and use the count of whole paints to tell which way a change was
 * handled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteBatch.h"
#include "platform/ui/UiSystem.h"

namespace {

std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

class UiProbe : public engine::Behaviour {
 public:
  void Ping() { calls().push_back("Ping"); }
  void Pick(int n) { calls().push_back("Pick(" + std::to_string(n) + ")"); }
  static void describe(engine::TypeBuilder<UiProbe>& t) {
    t.method("Ping", &UiProbe::Ping);
    t.method("Pick", &UiProbe::Pick);
  }
};

std::string fixture(const std::string& name) {
  return std::string(BUSGAME_TEST_DIR) + "/fixtures/ui/" + name;
}

// A 1920x1080 screen (canvas scale 1) and fingers to put on it.
class UiSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls().clear();
    ui = &world.addSystem(std::make_unique<engine::UiSystem>());
    ui->setScreenSize(1920, 1080);
  }
  void load(const std::string& name) {
    world.loadSceneNow(fixture(name));
    frame();
  }
  void frame() { world.step(1.f / 60); }
  // The tests run frame() after each of these, so that a press, a move and a release fall in
  // separate steps.
  void down(int finger, float x, float y) { world.input().pointerDown(finger, {x, y}); }
  void move(int finger, float x, float y) { world.input().pointerMove(finger, {x, y}); }
  void up(int finger, float x, float y) { world.input().pointerUp(finger, {x, y}); }
  engine::Object& at(const std::string& path) {
    engine::Ref<engine::Object> o = world.findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  engine::Button& button(const std::string& path) { return *at(path).getComponentPtr<engine::Button>(); }
  // A miss gives an empty string, so a table of expected paths can hold hits and misses alike.
  std::string hit(float x, float y) {
    engine::Object* o = ui->hitTest(world, {x, y});
    return o ? o->path() : "";
  }

  engine::World world;
  engine::UiSystem* ui = nullptr;
};

TEST_F(UiSystemTest, HitTestsFindTheTopmostActiveWidget) {
  load("hud.json");
  struct Case {
    float x, y;
    const char* expected;
  };
  const Case cases[] = {
      {1780, 890, "Canvas/Gas"},        // anchored to the bottom right corner
      {140, 940, "Canvas/Left"},        // an inactive later sibling in the same place does not count
      {880, 540, "Canvas/Back/Cover"},  // drawn after its sibling, so on top of it
      {1000, 540, "Canvas/Back/Ok"},    // its label takes no pointers
      {960, 440, "Canvas/Back"},
      {960, 940, "Canvas/Volume"},
      {10, 10, ""},  // the full-screen overlay is no raycast target
  };
  for (const Case& c : cases) EXPECT_EQ(hit(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(UiSystemTest, LayoutFollowsTheScreenWithTheCanvasScale) {
  load("hud.json");
  // 21:9 at 720 rows: scale 2/3, the gas pedal stays 40 reference pixels from the corner.
  ui->setScreenSize(1680, 720);
  engine::UiRect gas = at("Canvas/Gas").getComponentPtr<engine::RectTransform>()->rect();
  EXPECT_NEAR(gas.right(), 1680.f - 40.f * 2.f / 3.f, 1e-3f);
  EXPECT_NEAR(gas.bottom(), 720.f - 40.f * 2.f / 3.f, 1e-3f);
  EXPECT_NEAR(gas.height, 200.f, 1e-3f);
  EXPECT_EQ(hit(gas.center().x, gas.center().y), "Canvas/Gas");
}

// Every screen shape shows the whole reference layout: the scale is the
// smaller of the two ratios, and an anchored control keeps its distance to
// its corner in reference pixels.
TEST_F(UiSystemTest, TheCanvasScaleFitsTheReferenceLayoutOnEveryShape) {
  load("hud.json");
  struct Case {
    int w, h;
    float scale;
  };
  for (const Case& c :
       {Case{1280, 720, 2.f / 3.f}, Case{1440, 720, 2.f / 3.f}, Case{1680, 720, 2.f / 3.f},
        Case{1280, 800, 2.f / 3.f}, Case{1024, 768, 1024.f / 1920.f}, Case{720, 1280, 720.f / 1920.f}}) {
    ui->setScreenSize(c.w, c.h);
    // At 1024x768 the ratios are 0.533 across and 0.711 down, and the smaller one wins. The
    // portrait 720x1280 gives 0.375 by the same rule.
    EXPECT_NEAR(ui->canvasScale(), c.scale, 1e-5f) << c.w << "x" << c.h;
    // Dividing by the scale gives the canvas size in reference pixels: 1024x768 becomes 1920x1440,
    // so the layout has 360 rows to spare. The 1e-2 absorbs float rounding.
    EXPECT_GE(float(c.w) / ui->canvasScale(), 1920.f - 1e-2f) << c.w << "x" << c.h;
    EXPECT_GE(float(c.h) / ui->canvasScale(), 1080.f - 1e-2f) << c.w << "x" << c.h;
    engine::UiRect gas = at("Canvas/Gas").getComponentPtr<engine::RectTransform>()->rect();
    EXPECT_NEAR(gas.right(), float(c.w) - 40.f * c.scale, 1e-3f) << c.w << "x" << c.h;
    EXPECT_NEAR(gas.bottom(), float(c.h) - 40.f * c.scale, 1e-3f) << c.w << "x" << c.h;
  }
}

// A phone's notch and corners: what asks for the safe area keeps inside it,
// the rest (the left pedal, a full-screen overlay) keeps to the screen, and
// the canvas scales so the reference layout fits inside the safe area.
TEST_F(UiSystemTest, TheSafeAreaKeepsWhatAsksForItInsideTheInsets) {
  load("hud.json");
  auto rectOf = [&](const char* path) { return at(path).getComponentPtr<engine::RectTransform>()->rect(); };
  ui->setScreenSize(1560, 720);  // 19.5:9
  // The insets go left, top, right, bottom: 40 off each side and 10 off the bottom leave 1480x710.
  ui->setSafeArea({40.f, 0.f, 40.f, 10.f});
  frame();
  EXPECT_NEAR(ui->canvasScale(), 710.f / 1080.f, 1e-5f);  // 710 rows left: 710 / 1080 < 1480 / 1920
  engine::UiRect gas = rectOf("Canvas/Gas");
  // Both distances add up: the inset is in screen pixels and unscaled, the margin is 40 * 0.657 =
  // 26.3, so the right edge lies at 1493.7.
  EXPECT_NEAR(gas.right(), 1560.f - 40.f - 40.f * ui->canvasScale(), 1e-3f);
  EXPECT_NEAR(gas.bottom(), 720.f - 10.f - 40.f * ui->canvasScale(), 1e-3f);
  EXPECT_EQ(hit(gas.center().x, gas.center().y), "Canvas/Gas");
  // Left does not ask for the safe area, so it starts 26.3 pixels from the screen's own edge; with
  // the inset added it would be 66.3.
  EXPECT_NEAR(rectOf("Canvas/Left").left(), 40.f * ui->canvasScale(), 1e-3f);
  EXPECT_EQ(rectOf("Canvas/Ghost"), (engine::UiRect{0.f, 0.f, 1560.f, 720.f}));

  // Nonsense insets: below zero counts as none, too much leaves a tenth.
  ui->setSafeArea({-5.f, std::nanf(""), 3000.f, 1000.f});
  // The -5 and the NaN count as 0. The 3000 and 1000 are more than the screen holds, so a tenth of
  // each side stays: 156 of 1560 and 72 of 720. That keeps the scale above zero, and it is a
  // divisor when sizes are turned into reference pixels.
  const engine::UiRect safe = ui->safeRect();
  EXPECT_EQ(safe.left(), 0.f);
  EXPECT_NEAR(safe.width, 156.f, 1e-3f);
  EXPECT_NEAR(safe.height, 72.f, 1e-3f);
  EXPECT_GT(ui->canvasScale(), 0.f);
  ui->setSafeArea({});
  const float s = 2.f / 3.f;  // the whole screen again
  EXPECT_NEAR(ui->canvasScale(), s, 1e-5f);
  EXPECT_NEAR(rectOf("Canvas/Gas").right(), 1560.f - 40.f * s, 1e-3f);
}

TEST_F(UiSystemTest, TwoFingersHoldTwoControlsAtOnce) {
  load("hud.json");
  engine::Button& gas = button("Canvas/Gas");
  engine::Button& left = button("Canvas/Left");
  down(1, 1780, 890);
  frame();
  EXPECT_TRUE(gas.isHeld());
  down(2, 140, 940);
  frame();
  EXPECT_TRUE(gas.isHeld());
  EXPECT_TRUE(left.isHeld());
  // The pressed and released flags last for one frame. Gas went down a frame earlier, so it is
  // held but no longer newly pressed, while Left is both.
  EXPECT_TRUE(left.pressedThisFrame());
  EXPECT_FALSE(gas.pressedThisFrame());
  // The gas finger slides off the pedal: still held until it lifts.
  move(1, 1500, 890);
  frame();
  EXPECT_TRUE(gas.isHeld());
  // Each finger is tied to the control it went down on, so lifting finger 1 far from the pedal
  // releases Gas and leaves finger 2's hold on Left alone.
  up(1, 1500, 890);
  frame();
  EXPECT_FALSE(gas.isHeld());
  EXPECT_TRUE(gas.releasedThisFrame());
  EXPECT_TRUE(left.isHeld());
  up(2, 140, 940);
  frame();
  EXPECT_FALSE(left.isHeld());
}

TEST_F(UiSystemTest, AClickNeedsThePressAndTheReleaseOnTheButton) {
  load("hud.json");
  struct Case {
    const char* what;
    glm::vec2 press, release;
    bool clicks;
  };
  // (960, 540) and (1000, 560) hit Ok, (960, 440) hits the Back panel behind it, and (880, 540)
  // hits Cover, which lies over Ok. The last case shows that a release is judged by the topmost
  // widget under it, not by the button's rectangle.
  const Case cases[] = {
      {"press and release on it", {960, 540}, {1000, 560}, true},
      {"release elsewhere", {960, 540}, {960, 440}, false},
      {"press elsewhere", {960, 440}, {960, 540}, false},
      {"release over a widget on top of it", {960, 540}, {880, 540}, false},
  };
  // The cases share one loaded scene, so each must end with the finger lifted and begin with an
  // empty call list.
  for (const Case& c : cases) {
    calls().clear();
    down(1, c.press.x, c.press.y);
    frame();
    move(1, c.release.x, c.release.y);
    frame();
    up(1, c.release.x, c.release.y);
    frame();
    EXPECT_EQ(calls().size(), c.clicks ? 1u : 0u) << c.what;
  }
}

TEST_F(UiSystemTest, ANonInteractableButtonRefusesTouchButCodeStillRunsItsHandlers) {
  load("hud.json");
  engine::Button& dimmed = button("Canvas/Dimmed");
  down(1, 960, 140);
  frame();
  EXPECT_FALSE(dimmed.isHeld());
  up(1, 960, 140);
  frame();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(hit(960, 140), "Canvas/Dimmed");  // it still covers what lies below

  // interactable guards pointer input only; running the handlers from code goes past it.
  dimmed.runClickHandlers();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Pick(3)"}));

  // Turning a held button off ends the hold, with no click.
  engine::Button& ok = button("Canvas/Back/Ok");
  down(1, 960, 540);
  frame();
  ASSERT_TRUE(ok.isHeld());
  // The hold ends inside this call, with no frame needed, so the later release finds nothing to
  // click. The one call counted at the end is the Pick(3) from above.
  ok.setInteractable(false);
  EXPECT_FALSE(ok.isHeld());
  up(1, 960, 540);
  frame();
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(UiSystemTest, HidingAHeldControlLetsGoOfIt) {
  load("hud.json");
  down(1, 1780, 890);
  frame();
  ASSERT_TRUE(button("Canvas/Gas").isHeld());
  // Hiding lets go at once, before any frame, and showing the pedal again does not bring the hold
  // back when the finger then lifts.
  at("Canvas/Gas").setActive(false);
  EXPECT_FALSE(button("Canvas/Gas").isHeld());
  at("Canvas/Gas").setActive(true);
  up(1, 1780, 890);
  frame();
  EXPECT_FALSE(button("Canvas/Gas").isHeld());
}

TEST_F(UiSystemTest, ASliderFollowsTheFingerWithinItsRange) {
  load("hud.json");
  auto& volume = *at("Canvas/Volume").getComponentPtr<engine::Slider>();
  // The handle's radius (36) is kept clear at both ends of the 600-wide track.
  down(1, 660 + 36 + 528 * 0.25f, 940);
  frame();
  EXPECT_NEAR(volume.value(), 0.25f, 1e-4f);
  move(1, 2000, 940);
  frame();
  EXPECT_EQ(volume.value(), 1.f);
  // The value is already 1 and stays clamped there, so this move raises no change event and the
  // total below is three, not four.
  move(1, 2100, 900);
  frame();
  // The release position counts as well: lifting at x = 0, with no move before it, takes the
  // slider to its lower end.
  up(1, 0, 940);
  frame();
  EXPECT_EQ(volume.value(), 0.f);
  // One change event for each new value: 0.25, 1, 0.
  EXPECT_EQ(calls().size(), 3u);
}

TEST_F(UiSystemTest, TapRoutesLikeAFingerAndRefusesWhatAFingerCouldNotReach) {
  load("hud.json");
  std::string why;
  // A tap is played over frames: the first presses the button, so it is held and nothing has been
  // called; the second releases it, which makes the click. Looking for the call after a single
  // frame would be too early.
  ASSERT_TRUE(ui->tap(world, at("Canvas/Back/Ok"), &why)) << why;
  frame();
  EXPECT_TRUE(button("Canvas/Back/Ok").isHeld());
  EXPECT_TRUE(calls().empty());
  frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"Ping"}));
  EXPECT_FALSE(ui->gesturesPending());

  struct Refusal {
    const char* path;
    const char* reason;
  };
  const Refusal refusals[] = {{"Canvas/Hidden", "'Canvas/Hidden' is not active"},
                              {"Canvas/Buried", "'Canvas/Buried' is covered by 'Canvas/Back/Ok'"},
                              {"Probe", "'Probe' has no RectTransform"}};
  // A refused tap returns false and gives the reason in why, naming the covering widget where
  // there is one.
  for (const Refusal& r : refusals) {
    EXPECT_FALSE(ui->tap(world, at(r.path), &why)) << r.path;
    EXPECT_EQ(why, r.reason);
  }
}

TEST_F(UiSystemTest, HoldKeepsTheControlDownForItsSeconds) {
  load("hud.json");
  ASSERT_TRUE(ui->hold(world, at("Canvas/Gas"), 0.5f));
  int heldFrames = 0;
  for (int i = 0; i < 40; ++i) {
    frame();
    heldFrames += button("Canvas/Gas").isHeld() ? 1 : 0;
  }
  // 0.5 seconds at 1/60 a frame is 30 frames. The loop runs 40, so a hold that lasted too long
  // would be counted as well.
  EXPECT_EQ(heldFrames, 30);
  EXPECT_TRUE(calls().empty());
}

TEST_F(UiSystemTest, ScrollViewDragsBetweenPagesWithoutClickingWhatItStartedOn) {
  load("levels.json");
  auto& scroll = *at("Canvas/Scroll").getComponentPtr<engine::ScrollView>();
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.f);
  std::string why;
  // Level9 is on the second page, outside the viewport for now; the same tap succeeds once the
  // page has turned.
  EXPECT_FALSE(ui->tap(world, at("Canvas/Scroll/Content/Level9"), &why));
  EXPECT_EQ(why, "'Canvas/Scroll/Content/Level9' is off screen");

  // A short swipe to the left on Level1 turns the page and clicks nothing.
  ASSERT_TRUE(ui->drag(world, at("Canvas/Scroll/Content/Level1"), {-250.f, 0.f}, 0.2f, &why)) << why;
  // The drag itself takes 0.2 seconds; the rest of the second lets the view settle, so the
  // position can be compared exactly with 1.
  world.simulate(1.f);
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 1.f);
  EXPECT_EQ(scroll.currentPage(), 1);
  EXPECT_FALSE(button("Canvas/Scroll/Content/Level1").isHeld());
  // The finger went down on Level1, but the drag took the press over, so its Pick(1) must not
  // appear. The calls are counted by name because the scroll view's own change events add a Ping,
  // as the line below expects.
  EXPECT_EQ(std::count(calls().begin(), calls().end(), "Pick(1)"), 0);
  EXPECT_GT(std::count(calls().begin(), calls().end(), "Ping"), 0);  // value changed

  calls().clear();
  ASSERT_TRUE(ui->tap(world, at("Canvas/Scroll/Content/Level9"), &why)) << why;
  world.simulate(0.1f);
  EXPECT_EQ(calls(), (std::vector<std::string>{"Pick(9)"}));

  // Code jumps; a small drag falls back to the page it started from.
  scroll.setHorizontalNormalizedPosition(0.f);
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.f);
  ASSERT_TRUE(ui->drag(world, at("Canvas/Scroll/Content/Level1"), {-100.f, 0.f}, 0.2f, &why)) << why;
  world.simulate(1.f);
  EXPECT_EQ(scroll.horizontalNormalizedPosition(), 0.f);
}

// The batch kept between frames, after a change: what a whole paint of the
// same UI gives (a screen-size change forces one), and painted again in
// place only when nothing but a look changed.
struct KeptBatch {
  std::vector<engine::UiVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<engine::UiDrawCommand> commands;
  // The vectors are copied because the system goes on painting into its own batch, and a reference
  // would show the newer frame.
  explicit KeptBatch(const engine::SpriteBatch& b)
      : vertices(b.vertices()), indices(b.indices()), commands(b.commands()) {}
  bool operator==(const KeptBatch& o) const {
    auto sameVertex = [](const engine::UiVertex& a, const engine::UiVertex& b) {
      return a.position == b.position && a.uv == b.uv && a.colour == b.colour;
    };
    auto sameCommand = [](const engine::UiDrawCommand& a, const engine::UiDrawCommand& b) {
      return a.texture == b.texture && a.clip == b.clip && a.firstIndex == b.firstIndex &&
             a.indexCount == b.indexCount;
    };
    // The four-iterator form of std::equal also compares lengths, so a batch with extra vertices
    // or commands is not equal. Values are compared exactly, without a tolerance: both sides must
    // come from the same arithmetic.
    return std::equal(vertices.begin(), vertices.end(), o.vertices.begin(), o.vertices.end(), sameVertex) &&
           indices == o.indices &&
           std::equal(commands.begin(), commands.end(), o.commands.begin(), o.commands.end(), sameCommand);
  }
};

TEST_F(UiSystemTest, AnUnchangedUiIsNotPaintedAgain) {
  load("hud.json");
  frame();
  // The count is taken after the scene has settled, so that the first paint after loading is not
  // mistaken for a repaint.
  long long paints = ui->fullPaints();
  KeptBatch before(ui->lastBatch());
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(ui->fullPaints(), paints);
  EXPECT_TRUE(KeptBatch(ui->lastBatch()) == before);
  // Setting what a widget already has is no change either.
  at("Canvas/Gas").getComponentPtr<engine::Image>()->setColor(glm::vec4(1.f));
  at("Canvas/Left").setLocalScale(glm::vec3(1.f));
  frame();
  EXPECT_EQ(ui->fullPaints(), paints);
}

// The HUD fixture in a world of its own, one for each change below.
struct Hud {
  engine::World world;
  // The initialiser uses world, so world has to be declared before it. The world owns the system;
  // this pointer only refers to it.
  engine::UiSystem* ui = &world.addSystem(std::make_unique<engine::UiSystem>());
  Hud() {
    ui->setScreenSize(1920, 1080);
    world.loadSceneNow(fixture("hud.json"));
    frame();
    frame();
  }
  void frame() { world.step(1.f / 60); }
  engine::Object& at(const char* path) { return *world.findPath(path); }
  engine::Image& image(const char* path) { return *at(path).getComponentPtr<engine::Image>(); }
};

TEST(UiKeptBatchTest, TheKeptBatchShowsEveryChangeAsAWholePaintWould) {
  struct Case {
    const char* name;
    bool inPlace;  // only a look changed: no whole paint
    std::function<void(Hud&)> change;
  };
  // A change can be painted in place when it keeps the number of vertices and the layout: colours,
  // a turn, a slider's value and the look of an enabled button do. Sizes, scales, fills with
  // another shape, and objects that come, go or move in the tree need a whole paint.
  const Case cases[] = {
      {"an image's colour", true,
       [](Hud& h) {
         h.image("Canvas/Gas").setColor({1, 0, 0, 1});
       }},
      {"a colour under a button", true,
       [](Hud& h) {
         h.image("Canvas/Back/Cover").setColor({0, 1, 0, 0.5f});
       }},
      {"a turn", true,
       [](Hud& h) { h.at("Canvas/Left").setLocalRotation(glm::angleAxis(0.5f, glm::vec3(0, 0, 1))); }},
      {"a slider's value", true,
       [](Hud& h) { h.at("Canvas/Volume").getComponentPtr<engine::Slider>()->setValue(0.8f); }},
      {"a button made interactable", true,
       [](Hud& h) { h.at("Canvas/Dimmed").getComponentPtr<engine::Button>()->setInteractable(true); }},
      {"a radial fill (more vertices)", false,
       [](Hud& h) {
         h.image("Canvas/Gas").setFillMethod(engine::FillMethod::Radial360);
         h.image("Canvas/Gas").setFillAmount(0.9f);
       }},
      {"a size", false,
       [](Hud& h) {
         h.at("Canvas/Back").getComponentPtr<engine::RectTransform>()->setSizeDelta({700, 300});
       }},
      {"a scale", false,
       [](Hud& h) {
         h.at("Canvas/Back").setLocalScale({0.5f, 0.5f, 1.f});
       }},
      {"an object shown", false, [](Hud& h) { h.at("Canvas/Hidden").setActive(true); }},
      {"an object hidden", false, [](Hud& h) { h.at("Canvas/Back/Cover").setActive(false); }},
      {"an image switched off", false, [](Hud& h) { h.image("Canvas/Left").setEnabled(false); }},
      {"a new child", false,
       [](Hud& h) {
         engine::Object& o = h.world.createObject("New", &h.at("Canvas/Back"));
         o.addComponent<engine::RectTransform>()->setSizeDelta({50, 50});
         o.addComponent<engine::Image>()->setColor({0, 0, 1, 1});
       }},
      {"a child moved to another parent", false,
       [](Hud& h) { h.at("Canvas/Back/Cover").setParent(&h.at("Canvas/Gas"), false); }},
      {"a child destroyed", false, [](Hud& h) { h.world.destroyImmediate(h.at("Canvas/Back/Ok")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh HUD for each case keeps one change from adding to the next, and makes the paint
    // count taken here the baseline for this change alone.
    Hud h;
    KeptBatch before(h.ui->lastBatch());
    long long paints = h.ui->fullPaints();
    c.change(h);
    h.frame();
    KeptBatch kept(h.ui->lastBatch());
    // Without this check a change that was missed altogether could pass as one handled in place.
    EXPECT_FALSE(kept == before) << "the change shows";
    EXPECT_EQ(h.ui->fullPaints() == paints, c.inPlace);
    // The width goes to 1921 and back with a frame at each size. Both steps force a whole paint,
    // and the second is at the original size, so its batch can be compared with the kept one
    // vertex by vertex.
    h.ui->setScreenSize(1921, 1080);
    h.frame();
    h.ui->setScreenSize(1920, 1080);
    h.frame();
    EXPECT_TRUE(kept == KeptBatch(h.ui->lastBatch())) << "what a whole paint gives";
  }
}

}  // namespace

// The quoted name is the type under which scene data finds the probe, and describe makes Ping and
// Pick callable from there.
TEST_COMPONENT(UiProbe, "UiProbe", UiProbe::describe)
