/*
 * Feeds hand-made SDL events to app::InputTranslator and reads the outcome from engine::Input.
 * Fingers become pointers numbered from 1 and the mouse is pointer 0, with positions in window
 * pixels; keys and controller parts are reached by name. SDL can report one touch as both finger
 * and mouse, so several tests check that a single press never counts twice. The translator
 * remembers which finger has which id, so a test keeps one translator and one Input through its
 * whole sequence. Releases stay visible until endFrame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/InputTranslator.h"
#include "content/GameControls.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputMap.h"
#include "platform/host/Device.h"

namespace {

// Positions are fractions of the window, 0 to 1, as SDL reports touches. The default device stands
// for a real touch screen; passing SDL_MOUSE_TOUCHID makes a finger that SDL derived from the
// mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Gives null when no pointer has that id, which the tests use to prove that one was not created.
// They look it up again after further events instead of keeping the result.
const engine::Pointer* pointer(const engine::Input& in, int id) {
  for (const auto& p : in.pointers())
    if (p.id == id) return &p;
  return nullptr;
}

TEST(InputTranslatorTest, FingersBecomeSmallPointerIdsInWindowPixels) {
  app::InputTranslator t;
  engine::Input in;
  const glm::ivec2 window{1000, 500};
  t.handle(finger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f), in, window);
  t.handle(finger(SDL_FINGERDOWN, 42, 0.1f, 0.2f), in, window);
  ASSERT_NE(pointer(in, 1), nullptr);
  // Half of 1000 by 500 is (500, 250). SDL's finger id 9001 became 1 because it was the first one
  // down.
  EXPECT_EQ(pointer(in, 1)->position, glm::vec2(500.f, 250.f));
  ASSERT_NE(pointer(in, 2), nullptr);
  EXPECT_EQ(pointer(in, 2)->position, glm::vec2(100.f, 100.f));

  // The first finger lifts; a new finger takes the freed id 1, not 3.
  t.handle(finger(SDL_FINGERUP, 9001, 0.5f, 0.5f), in, window);
  // The lifted finger is still listed, marked as released, until endFrame closes the frame; the
  // next finger then gets its id.
  EXPECT_TRUE(pointer(in, 1)->released);
  in.endFrame();
  t.handle(finger(SDL_FINGERDOWN, 7, 0.f, 0.f), in, window);
  EXPECT_TRUE(pointer(in, 1)->down);
  EXPECT_EQ(pointer(in, 3), nullptr);

  // Made-up mouse events from touches are not a second pointer.
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.which = SDL_TOUCH_MOUSEID;
  m.button.button = SDL_BUTTON_LEFT;
  t.handle(m, in, window);
  EXPECT_EQ(pointer(in, 0), nullptr);
  // Any id other than SDL_TOUCH_MOUSEID means a real mouse, so the same click now creates pointer
  // 0.
  m.button.which = 0;
  m.button.x = 10;
  m.button.y = 20;
  t.handle(m, in, window);
  ASSERT_NE(pointer(in, 0), nullptr);
  EXPECT_TRUE(pointer(in, 0)->pressed);
}

// What SDL makes of one finger for the mouse: motion to the spot, then the
// button, all with which == SDL_TOUCH_MOUSEID, in window pixels.
std::vector<SDL_Event> mouseCopy(const SDL_Event& f, glm::ivec2 window) {
  const int x = static_cast<int>(f.tfinger.x * static_cast<float>(window.x));
  const int y = static_cast<int>(f.tfinger.y * static_cast<float>(window.y));
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.which = SDL_TOUCH_MOUSEID;
  m.motion.x = x;
  m.motion.y = y;
  std::vector<SDL_Event> out{m};
  // A moving finger changes no button, so its copy is the motion alone.
  if (f.type == SDL_FINGERMOTION) return out;
  SDL_Event b{};
  b.type = f.type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  b.button.which = SDL_TOUCH_MOUSEID;
  b.button.button = SDL_BUTTON_LEFT;
  b.button.x = x;
  b.button.y = y;
  out.push_back(b);
  return out;
}

TEST(InputTranslatorTest, TwoFingersAreTwoPointersWhetherOrNotSdlCopiesTheFirstToTheMouse) {
  const glm::ivec2 window{1000, 500};
  // The wheel held by finger 10 and turned, the gas pedal by finger 11;
  // then the pedal lets go while the wheel is still held.
  const std::vector<SDL_Event> play = {
      finger(SDL_FINGERDOWN, 10, 0.15f, 0.7f),   finger(SDL_FINGERDOWN, 11, 0.9f, 0.8f),
      finger(SDL_FINGERMOTION, 10, 0.25f, 0.7f), finger(SDL_FINGERMOTION, 11, 0.9f, 0.8f),
      finger(SDL_FINGERUP, 11, 0.9f, 0.8f),
  };
  for (bool copies : {false, true}) {
    SCOPED_TRACE(copies ? "with SDL's mouse copies of the first finger" : "finger events alone");
    // Both are new for each pass, so no pointer or finger id carries over from the run without
    // copies.
    app::InputTranslator t;
    engine::Input in;
    for (const SDL_Event& f : play) {
      t.handle(f, in, window);
      // SDL copies only the finger that came first to the mouse.
      if (copies && f.tfinger.fingerId == 10)
        for (const SDL_Event& m : mouseCopy(f, window)) t.handle(m, in, window);
    }
    // Pointer 0 would appear here if a mouse copy of finger 10 had been let through.
    EXPECT_EQ(pointer(in, 0), nullptr) << "a tap taken twice";
    ASSERT_NE(pointer(in, 1), nullptr);
    EXPECT_TRUE(pointer(in, 1)->down);
    // Finger 10 was last at 0.25 and 0.7 of 1000 by 500, which is (250, 350); lifting finger 11
    // must not disturb it.
    EXPECT_EQ(pointer(in, 1)->position, glm::vec2(250.f, 350.f));
    ASSERT_NE(pointer(in, 2), nullptr);
    // No endFrame ran, so the lifted pedal finger can still be found, released and no longer down.
    EXPECT_TRUE(pointer(in, 2)->released);
    EXPECT_FALSE(pointer(in, 2)->down);
    EXPECT_EQ(pointer(in, 2)->position, glm::vec2(900.f, 400.f));
  }
}

TEST(InputTranslatorTest, TheMouseMadeIntoAFingerStaysPointerZero) {
  app::InputTranslator t;
  engine::Input in;
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = 100;
  m.button.y = 50;
  t.handle(m, in, {1000, 500});
  // The same press again, as a finger: 0.1 of 1000 by 500 is the mouse's (100, 50). Its device id
  // marks it as coming from the mouse, so it must not become pointer 1.
  t.handle(finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID), in, {1000, 500});
  ASSERT_NE(pointer(in, 0), nullptr);
  EXPECT_TRUE(pointer(in, 0)->down);
  EXPECT_EQ(pointer(in, 1), nullptr);
}

TEST(InputTranslatorTest, ThePhonesBackKeyIsTheGamesBack) {
  // The browser's page pushes the key through host::pushBackKey when the
  // back gesture pops its history entry; a phone's SDL sends the same key.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // Drops events left in the queue, so that the loop below sees what pushBackKey sent and nothing
  // older.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  content::GameControls::registerAll();
  engine::InputMap actions;
  app::InputTranslator t;
  engine::Input in;
  host::pushBackKey();
  for (SDL_Event e; SDL_PollEvent(&e) != 0;) t.handle(e, in, {1, 1});
  // Runs once after the queue is drained, when the key has gone down and up again. Back must
  // therefore come from the press seen during the frame, as the held state is already false.
  actions.update(in);
  EXPECT_TRUE(actions.take(engine::Action::Back));
  EXPECT_FALSE(in.key("ac back")) << "the key is let go in the same frame";
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(InputTranslatorTest, KeysAndControllerReachTheirNames) {
  app::InputTranslator t;
  engine::Input in;
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  t.handle(k, in, {1, 1});
  EXPECT_TRUE(in.keyDown("left shift"));

  SDL_Event a{};
  a.type = SDL_CONTROLLERAXISMOTION;
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The lowest value of a signed 16-bit axis, one step further from zero than the highest, 32767.
  // Dividing by 32767 alone would give slightly less than -1, but exactly -1 is expected.
  a.caxis.value = -32768;
  t.handle(a, in, {1, 1});
  EXPECT_FLOAT_EQ(in.axis("pad leftx"), -1.f);
  a.caxis.value = 3000;  // inside the dead zone
  t.handle(a, in, {1, 1});
  // Zero must replace the earlier -1; if small values were just skipped, the stick would seem
  // stuck at full left.
  EXPECT_FLOAT_EQ(in.axis("pad leftx"), 0.f);
  a.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // A trigger rests at 0 and is fully pressed at 32767, which must read as 1.
  a.caxis.value = 32767;
  t.handle(a, in, {1, 1});
  EXPECT_FLOAT_EQ(in.axis("pad righttrigger"), 1.f);

  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  t.handle(b, in, {1, 1});
  EXPECT_TRUE(in.key("pad a"));
}

}  // namespace
