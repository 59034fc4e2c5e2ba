// The SDL backend on a real device thread: SDL's dummy driver mixes in its
// own thread as a sound card would, so sounds end, loops go on and the game's
// calls meet the callback (the ThreadSanitizer tree runs this too).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/SdlAudioBackend.h"

namespace {

// Waits (at most a few seconds) for the device thread to get somewhere.
template <class Done>
bool eventually(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(SdlAudioBackendTest, PlaysOnTheDummyDeviceFromTheGamesThread) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  std::unique_ptr<engine::SdlAudioBackend> backend = engine::SdlAudioBackend::open(error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_STREQ(backend->name(), "sdl");

  const engine::AudioClip blip("blip", engine::SdlAudioBackend::kRate, std::vector<float>(2205, 0.3f));
  const engine::AudioClip hum("hum", 22050,
                              std::vector<float>(441, -0.2f));  // converted to the device's rate
  const int loop = backend->play(hum, 0.5f, true);
  const int shot = backend->play(blip, 1.f, false);
  ASSERT_GE(loop, 0);
  ASSERT_GE(shot, 0);
  EXPECT_TRUE(backend->playing(shot));
  // Each call on its own from this thread for a few of the device's
  // periods (23 ms each), so that one made without the device's lock meets
  // the callback unordered and ThreadSanitizer sees it.
  auto forAWhile = [](auto call) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(80);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) call(i);
  };
  forAWhile([&](int i) { backend->setVolume(loop, float(i % 10) / 10.f); });
  forAWhile([&](int i) { backend->setMasterVolume(float(i % 7) / 7.f); });
  forAWhile([&](int) { backend->stop(backend->play(blip, 0.2f, false)); });
  const int late = backend->play(blip, 1.f, false);
  forAWhile([&](int) { (void)backend->playing(late); });
  // A twentieth of a second of sound ends; the loop plays on until stopped.
  EXPECT_TRUE(eventually([&] { return !backend->playing(shot); }));
  EXPECT_TRUE(backend->playing(loop));
  backend->stop(loop);
  EXPECT_FALSE(backend->playing(loop));
}

}  // namespace
