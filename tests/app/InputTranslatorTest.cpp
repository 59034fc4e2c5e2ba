#include <gtest/gtest.h>

#include "app/InputTranslator.h"
#include "platform/engine/Input.h"

namespace {

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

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
  EXPECT_EQ(pointer(in, 1)->position, glm::vec2(500.f, 250.f));
  ASSERT_NE(pointer(in, 2), nullptr);
  EXPECT_EQ(pointer(in, 2)->position, glm::vec2(100.f, 100.f));

  // The first finger lifts; a new finger takes the freed id 1, not 3.
  t.handle(finger(SDL_FINGERUP, 9001, 0.5f, 0.5f), in, window);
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
  m.button.which = 0;
  m.button.x = 10;
  m.button.y = 20;
  t.handle(m, in, window);
  ASSERT_NE(pointer(in, 0), nullptr);
  EXPECT_TRUE(pointer(in, 0)->pressed);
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
  a.caxis.value = -32768;
  t.handle(a, in, {1, 1});
  EXPECT_FLOAT_EQ(in.axis("pad leftx"), -1.f);
  a.caxis.value = 3000;  // inside the dead zone
  t.handle(a, in, {1, 1});
  EXPECT_FLOAT_EQ(in.axis("pad leftx"), 0.f);
  a.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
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
