// The action map: what a binding's text means, how keys, buttons and stick
// halves become actions, Shift bindings, a press taken by one consumer, the
// inputs an ad spends, rebinding, and the device last used. A small table of
// its own, so the game's defaults can change without these tests.

#include <gtest/gtest.h>

#include "platform/engine/Input.h"
#include "platform/engine/InputMap.h"
#include "platform/input/InputCodes.h"

namespace {

using engine::Action;
using engine::Device;
using engine::InputMap;
using engine::InputSource;

// The default table belongs to InputMap itself and not to one map, so a change to it would reach
// later tests. Each test therefore borrows it: SetUp keeps the old table and sets a small one, and
// TearDown puts the old one back.
class InputMapTest : public ::testing::Test {
 protected:
  // The order matters. The old table is read before it is replaced, and `map` is made anew
  // afterwards because the member was built with the fixture, while the game's table was still in
  // force.
  void SetUp() override {
    saved = InputMap::defaults();
    InputMap::setDefaults({{Action::Gas, "w"},
                           {Action::Gas, "pad righttrigger"},
                           {Action::SteerLeft, "pad leftx-"},
                           {Action::SteerRight, "pad leftx+"},
                           {Action::DebugPause, "p"},
                           {Action::DebugResume, "shift+p"},
                           {Action::Back, "escape"},
                           {Action::Back, "pad b"}});
    map = InputMap();
  }
  // Put the game's table back as it was.
  void TearDown() override {
    // Two passes, because the lines take c_str() pointers into `texts`. Taken while the vector
    // still grew, a reallocation would leave the earlier pointers dangling.
    std::vector<std::string> texts;
    for (const auto& b : saved) texts.push_back(b.source.text());
    std::vector<InputMap::Line> lines;
    for (std::size_t i = 0; i < saved.size(); ++i) lines.push_back({saved[i].action, texts[i].c_str()});
    InputMap::setDefaults(lines);
  }
  // One frame: the map reads the input, then the frame's edges end.
  void frame() {
    // The map must read before endFrame ends the edges. The other way round, a key that went down
    // and up within the frame would leave nothing to see.
    map.update(input);
    input.endFrame();
  }

  std::vector<InputMap::Binding> saved;
  InputMap map;
  engine::Input input;
};

TEST(InputSourceText, ReadsEveryFormAndRefusesWhatIsNoSource) {
  struct Row {
    const char* text;
    InputSource::Kind kind;
    const char* label;
  };
  // Each text is in the exact spelling text() gives back, so a new row must use that form and not
  // merely one that parses.
  const Row good[] = {{"w", InputSource::Kind::Key, "W"},
                      {"shift+tab", InputSource::Kind::Key, "Shift+Tab"},
                      {"left shift", InputSource::Kind::Key, "Left Shift"},
                      {"escape", InputSource::Kind::Key, "Esc"},
                      {"pad a", InputSource::Kind::PadButton, "A"},
                      {"pad dpleft", InputSource::Kind::PadButton, "D-pad left"},
                      {"pad leftx-", InputSource::Kind::PadAxis, "Left stick left"},
                      {"pad righttrigger", InputSource::Kind::PadAxis, "RT"}};
  for (const Row& r : good) {
    auto s = InputSource::parse(r.text);
    ASSERT_TRUE(s) << r.text;
    EXPECT_EQ(s->kind, r.kind) << r.text;
    EXPECT_EQ(s->text(), r.text) << "the text form round-trips";
    EXPECT_EQ(s->label(), r.label);
    EXPECT_TRUE(engine::input_codes::exists(*s)) << r.text;
    // The stored form is a single int. Going from source to code and back must give an equal
    // source, or a saved binding would change its meaning.
    EXPECT_EQ(engine::input_codes::source(engine::input_codes::code(*s)), s)
        << r.text << " through the store";
  }
  // A stick needs a sign to name its half, while a trigger or a button takes none. Key names are
  // lower case, and a Shift prefix needs a key after it.
  for (const char* bad : {"", "W", "pad ", "pad leftx", "pad righttrigger-", "pad a+", "shift+"})
    EXPECT_FALSE(InputSource::parse(bad)) << "'" << bad << "'";
  // Well formed, but no key or button the device library knows.
  EXPECT_FALSE(engine::input_codes::exists(*InputSource::parse("nokey")));
  // parse() judges only the form, so it returns a value here that can be dereferenced; whether
  // such an input exists is a separate question for exists().
  EXPECT_FALSE(engine::input_codes::exists(*InputSource::parse("pad nobutton")));
  // Codes outside the known ranges, as a damaged store might hold, give an empty result: zero, a
  // negative, and numbers well past the buttons and the axes.
  for (int code : {0, -5, 999, engine::input_codes::kPadButton + 500, engine::input_codes::kPadAxis + 99})
    EXPECT_FALSE(engine::input_codes::source(code)) << code;
}

TEST_F(InputMapTest, KeysButtonsAndStickHalvesBecomeActionsWithTheirEdges) {
  input.setKey("w", true);
  // One axis feeds two actions by sign: -0.3 gives 0.3 to the minus half and 0 to the plus half.
  // The value is passed on as it is, but a press needs more travel.
  input.setAxis("pad leftx", -0.3f);
  frame();
  EXPECT_EQ(map.value(Action::Gas), 1.f);
  EXPECT_TRUE(map.pressed(Action::Gas));
  EXPECT_FLOAT_EQ(map.value(Action::SteerLeft), 0.3f);
  EXPECT_EQ(map.value(Action::SteerRight), 0.f) << "the other half";
  EXPECT_FALSE(map.pressed(Action::SteerLeft)) << "a third of the way is no press";
  // W is not set again: a key stays down across endFrame until it is released, and only its edge
  // ends with the frame.
  input.setAxis("pad leftx", -0.8f);
  frame();
  EXPECT_TRUE(map.held(Action::Gas));
  EXPECT_FALSE(map.pressed(Action::Gas)) << "held, not pressed again";
  EXPECT_TRUE(map.pressed(Action::SteerLeft)) << "the stick crossed half way";
  // A tap shorter than a frame still counts as a press.
  input.setKey("escape", true);
  // The key is already up when the map reads, so this press can come only from the edge and not
  // from the key's state.
  input.setKey("escape", false);
  frame();
  EXPECT_TRUE(map.pressed(Action::Back));
}

TEST_F(InputMapTest, ShiftBindingsSilenceThePlainKeyOnlyUnderShift) {
  input.setKey("p", true);
  frame();
  EXPECT_TRUE(map.pressed(Action::DebugPause));
  EXPECT_FALSE(map.pressed(Action::DebugResume));
  // P is let go and Shift goes down in a frame of their own, so the next P is a fresh edge with
  // Shift already held.
  input.setKey("p", false);
  input.setKey("left shift", true);
  frame();
  input.setKey("p", true);
  frame();
  EXPECT_TRUE(map.pressed(Action::DebugResume));
  EXPECT_FALSE(map.pressed(Action::DebugPause)) << "Shift+P is the other action";
  // Left Shift is still down from above, which makes this a plain binding tried under Shift.
  input.setKey("w", true);
  frame();
  EXPECT_TRUE(map.held(Action::Gas)) << "no Shift binding of W: Shift changes nothing";
}

TEST_F(InputMapTest, OneConsumerTakesAPressAndAnAdSpendsWhatIsHeldUntilLetGo) {
  input.setKey("escape", true);
  input.setKey("w", true);
  frame();
  // Taking clears the press at once, within the same frame, so the order in which consumers ask
  // decides who gets it.
  EXPECT_TRUE(map.take(Action::Back));
  EXPECT_FALSE(map.take(Action::Back)) << "the next consumer does not see it";
  EXPECT_FALSE(map.pressed(Action::Back));
  // Spending acts at once, without an update, and then lasts for as long as the key stays down.
  map.spendAll();
  EXPECT_EQ(map.value(Action::Gas), 0.f);
  frame();
  EXPECT_EQ(map.value(Action::Gas), 0.f) << "still held: still spent";
  // The release gets a frame of its own so that the map sees the key up; that is what makes the
  // next press count again.
  input.setKey("w", false);
  frame();
  input.setKey("w", true);
  frame();
  EXPECT_EQ(map.value(Action::Gas), 1.f);
  EXPECT_TRUE(map.pressed(Action::Gas));
  // The on-screen controls' share is not the keys': it is set each frame.
  map.setTouch(Action::SteerRight, 0.7f);
  // The touch share can be read before any update. The next update drops it, because nobody set it
  // again for that frame.
  EXPECT_FLOAT_EQ(map.value(Action::SteerRight), 0.7f);
  frame();
  EXPECT_EQ(map.value(Action::SteerRight), 0.f);
}

TEST_F(InputMapTest, RebindingReplacesOneDevicesBindingsAndDefaultsComeBack) {
  // The new source is a key, so only the keyboard's binding, W, gives way to it.
  map.rebind(Action::Gas, *InputSource::parse("i"));
  ASSERT_EQ(map.bindingsOf(Action::Gas, Device::Keyboard).size(), 1u);
  EXPECT_EQ(map.bindingsOf(Action::Gas, Device::Keyboard)[0].name, "i");
  EXPECT_EQ(map.bindingsOf(Action::Gas, Device::Controller).size(), 1u) << "the trigger stays";
  // W stays down for the rest of the test; the Shift check at the end relies on it.
  input.setKey("w", true);
  frame();
  EXPECT_EQ(map.value(Action::Gas), 0.f);
  input.setKey("i", true);
  frame();
  EXPECT_EQ(map.value(Action::Gas), 1.f);
  map.restoreDefault(Action::Gas, Device::Keyboard);
  EXPECT_EQ(map.bindingsOf(Action::Gas, Device::Keyboard)[0].name, "w");
  // A Shift binding made by the player silences the plain key under Shift too.
  map.rebind(Action::Back, *InputSource::parse("shift+w"));
  // W went down before Shift and before this rebinding. Back is still held, since holding looks at
  // the present state and needs no new edge.
  input.setKey("left shift", true);
  frame();
  EXPECT_EQ(map.value(Action::Gas), 0.f);
  EXPECT_TRUE(map.held(Action::Back));
}

TEST_F(InputMapTest, TheDeviceLastUsedAndTheFirstInputPressed) {
  map.setLastDevice(Device::Touch);
  frame();
  EXPECT_EQ(map.lastDevice(), Device::Touch) << "nothing pressed: unchanged";
  EXPECT_FALSE(map.firstPressed());
  // Controller buttons go through setKey like keys; the "pad " prefix tells the map which device
  // was used.
  input.setKey("pad b", true);
  frame();
  EXPECT_EQ(map.lastDevice(), Device::Controller);
  EXPECT_EQ(map.firstPressed()->text(), "pad b");
  // "pad b" is still held here, yet the keyboard takes over: a new press decides the device, not
  // an input that is merely down.
  input.setKey("left shift", true);
  frame();
  EXPECT_EQ(map.lastDevice(), Device::Keyboard);
  EXPECT_FALSE(map.firstPressed()) << "Shift alone binds nothing";
  input.setKey("k", true);
  frame();
  EXPECT_EQ(map.firstPressed()->text(), "shift+k");
  input.setAxis("pad righty", 0.9f);
  frame();
  EXPECT_EQ(map.lastDevice(), Device::Controller);
  EXPECT_EQ(map.firstPressed()->text(), "pad righty+");
  // The right stick still rests at 0.9 and must not claim the device back. Pointer 1 counts as a
  // finger, pointer 0 below as the mouse.
  input.pointerDown(1, {10.f, 10.f});
  frame();
  EXPECT_EQ(map.lastDevice(), Device::Touch);
  input.pointerDown(0, {10.f, 10.f});
  frame();
  EXPECT_EQ(map.lastDevice(), Device::Keyboard) << "a mouse goes with the keyboard";
}

}  // namespace
