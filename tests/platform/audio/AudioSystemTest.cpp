/*
 * Plays sounds through AudioSystem with its silent backend, so playback can be checked without a
 * device. The fixture builds a world, adds the system, loads a small scene and runs one frame; the
 * tests then play, enable or deactivate sources and let time pass by stepping the world. What
 * happened is read from the play log, the sources' isPlaying and the backend's master volume. The
 * master volume is static and shared between tests, so the fixture sets it back to 1 on both
 * sides. Two further tests need no fixture: one examines the synthesised clips, the other a world
 * with no audio system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace {

// Scene sounds as the gameplay scene has them: a one-shot, a warning loop
// switched by its enabled flag, and music that starts with the scene.
const char* kScene = R"({"objects": [
  {"name": "horon", "components": [{"type": "AudioSource", "clip": "horn", "playOnAwake": false}]},
  {"name": "sensor", "components": [
    {"type": "AudioSource", "enabled": false, "clip": "warning", "loop": true, "volume": 0.5}]},
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": true}]},
  {"name": "Parked", "active": false, "components": [{"type": "AudioSource", "clip": "finish"}]}]})";

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AudioListener::setVolume(1.f);
    // Added before the scene is loaded, so that the music's start is already recorded. The world
    // takes ownership, and audio is a borrowed pointer that is valid as long as the world is.
    audio = &world.addSystem(std::make_unique<engine::AudioSystem>(true));
    world.loadSceneFromText(kScene, "fixture.json");
    // After this frame only the music has started: horon has playOnAwake off, sensor is disabled
    // and Parked is inactive.
    world.step(1.f / 60);
  }
  void TearDown() override { engine::AudioListener::setVolume(1.f); }
  // The name must be an object of the scene that has an AudioSource, as the results of both
  // lookups are dereferenced unchecked.
  engine::AudioSource& source(const std::string& name) {
    return *world.findPath(name)->getComponentPtr<engine::AudioSource>();
  }
  const engine::SilentAudioBackend& silent() const {
    // A cast to a reference throws if the backend is of another type, so the test fails instead of
    // reading the wrong object.
    return dynamic_cast<const engine::SilentAudioBackend&>(audio->backend());
  }

  engine::World world;
  engine::AudioSystem* audio = nullptr;
};

TEST_F(AudioSystemTest, TheSilentBackendRecordsWhatPlaysAndFromWhere) {
  ASSERT_TRUE(audio->silent());
  ASSERT_EQ(audio->playLog().size(), 1u);
  EXPECT_EQ(audio->playLog()[0].clip, "music");
  EXPECT_EQ(audio->playLog()[0].source, "Music");
  EXPECT_TRUE(source("Music").isPlaying());
  EXPECT_FALSE(source("horon").isPlaying());

  source("horon").play();
  EXPECT_TRUE(source("horon").isPlaying());
  EXPECT_EQ(audio->playLog().back().source, "horon");
  world.simulate(1.f);  // the horn lasts 0.9 s; the music loops
  EXPECT_FALSE(source("horon").isPlaying());
  EXPECT_TRUE(source("Music").isPlaying());

  // Parked does not set playOnAwake in the scene, so this also shows that it is on by default and
  // that it waits for the object to become active.
  world.findPath("Parked")->setActive(true);  // plays on awake
  EXPECT_EQ(audio->playLog().back().clip, "finish");
  // Still one after a second of simulated time: the count is of starts, not of passes through the
  // loop.
  EXPECT_EQ(audio->playCount("music"), 1u);
  audio->clearPlayLog();
  EXPECT_TRUE(audio->playLog().empty());
}

TEST_F(AudioSystemTest, ThePlayLogKeepsTheNewestRecordsInOrderOnceFull) {
  audio->clearPlayLog();
  source("horon").play();  // before the log wraps, and after a clear
  const std::size_t extra = 5;
  // With N for the log's length, one horn, N + 5 music and one finish make N + 7 records. The
  // first seven drop out, the horn and six of the music, which leaves N - 1 music records followed
  // by the finish.
  for (std::size_t i = 0; i < engine::AudioSystem::kPlayLogLength + extra; ++i) source("Music").play();
  world.findPath("Parked")->setActive(true);
  const auto& log = audio->playLog();
  ASSERT_EQ(log.size(), engine::AudioSystem::kPlayLogLength);
  EXPECT_EQ(log[0].clip, "music");  // the horn and the oldest music records are gone
  EXPECT_EQ(log.back().clip, "finish");
  EXPECT_EQ(log[log.size() - 2].clip, "music");
  EXPECT_EQ(audio->playCount("horn"), 0u);
  EXPECT_EQ(audio->playCount("music"), engine::AudioSystem::kPlayLogLength - 1);
  audio->clearPlayLog();
  source("horon").play();
  // log is a reference to the system's own log, so it shows the clear and the new record without
  // being fetched again. The clear must also reset the wrap, or the horn would not be found at
  // index 0.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].source, "horon");
}

TEST_F(AudioSystemTest, EnablingASourceStartsItsLoopAndDisablingStopsIt) {
  engine::AudioSource& sensor = source("sensor");
  EXPECT_FALSE(sensor.isPlaying());
  // No call to play is needed: playOnAwake is left at its default, so enabling the source starts
  // it.
  sensor.setEnabled(true);
  EXPECT_TRUE(sensor.isPlaying());
  // Longer than the warning clip, which another test holds to at most one second, so the sound can
  // still be playing only because it loops.
  world.simulate(3.f);
  EXPECT_TRUE(sensor.isPlaying());
  sensor.setEnabled(false);
  EXPECT_FALSE(sensor.isPlaying());
  // The whole time enabled counts as a single start.
  EXPECT_EQ(audio->playCount("warning"), 1u);

  // A disabled source refuses to play, and says so.
  engine::log::Capture cap;
  sensor.play();
  EXPECT_FALSE(sensor.isPlaying());
  EXPECT_EQ(audio->playCount("warning"), 1u);
  EXPECT_TRUE(cap.contains("AudioSource on 'sensor' is disabled"));

  // Deactivating the object stops its sound as well.
  world.findPath("Music")->setActive(false);
  EXPECT_FALSE(source("Music").isPlaying());
}

TEST_F(AudioSystemTest, VolumesAreClampedAndTheMasterVolumeReachesTheBackend) {
  // Each pair is the volume set and the volume expected. NaN compares false with both bounds, so a
  // clamp built from plain comparisons could let it through; it has to come out as 0.
  const float cases[][2] = {{0.4f, 0.4f}, {1.5f, 1.f}, {-1.f, 0.f}, {NAN, 0.f}};
  for (const auto& c : cases) {
    engine::AudioListener::setVolume(c[0]);
    EXPECT_EQ(engine::AudioListener::volume(), c[1]) << c[0];
    // The backend is looked at after a frame, which gives the system the chance to pass the new
    // volume on.
    world.step(1.f / 60);
    EXPECT_EQ(silent().masterVolume(), c[1]) << c[0];
  }
  engine::AudioSource& sensor = source("sensor");
  // The value given in the scene; setting 3 on the source is then held to 1, as for the master
  // volume.
  EXPECT_EQ(sensor.volume(), 0.5f);
  sensor.setVolume(3.f);
  EXPECT_EQ(sensor.volume(), 1.f);
}

TEST(AudioClipTest, EveryGameSoundIsSynthesisedAndLoopsAreWholeCycles) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  };
  // Both bounds are inclusive, so engine must last exactly one second while the others have a
  // range.
  const Case cases[] = {{"engine", 1.f, 1.f},   {"horn", 0.3f, 2.f},   {"crash1", 0.2f, 2.f},
                        {"crash2", 0.2f, 2.f},  {"crash3", 0.2f, 2.f}, {"crash4", 0.2f, 2.f},
                        {"crash5", 0.2f, 2.f},  {"crash6", 0.2f, 2.f}, {"crash7", 0.2f, 2.f},
                        {"warning", 0.2f, 1.f}, {"finish", 0.8f, 3.f}, {"start", 0.3f, 2.f},
                        {"life", 0.2f, 1.f},    {"cash", 0.2f, 1.f},   {"color", 0.2f, 1.f},
                        {"click", 0.01f, 0.2f}, {"music", 4.f, 30.f}};
  for (const Case& c : cases) {
    auto clip = engine::AudioClip::findByName(c.name);
    ASSERT_NE(clip, nullptr) << c.name;
    EXPECT_GE(clip->seconds(), c.minSeconds) << c.name;
    EXPECT_LE(clip->seconds(), c.maxSeconds) << c.name;
    // The largest absolute sample must lie above 0.3, so that the clip is clearly not silence, and
    // must not exceed full scale at 1.
    float peak = 0.f;
    for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.3f) << c.name;
    EXPECT_LE(peak, 1.f) << c.name;
  }
  // The seven crashes are seven different sounds.
  for (int a = 1; a <= 7; ++a)
    for (int b = a + 1; b <= 7; ++b)
      EXPECT_NE(engine::AudioClip::findByName("crash" + std::to_string(a))->samples(),
                engine::AudioClip::findByName("crash" + std::to_string(b))->samples());
  // A loop ends where it starts, so it repeats without a click.
  for (const char* loop : {"engine", "music"}) {
    const auto& s = engine::AudioClip::findByName(loop)->samples();
    EXPECT_LT(std::abs(s.back() - s.front()), 0.05f) << loop;
  }
  EXPECT_EQ(engine::AudioClip::findByName("nothing"), nullptr);

  std::vector<std::uint8_t> wav = engine::AudioClip::findByName("click")->wav();
  ASSERT_GT(wav.size(), 44u);
  // Bytes 0 to 3 hold the RIFF tag. Bytes 4 to 7 are the size field and are passed over, so the
  // next comparison starts at 8.
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  // A 44-byte header is followed by two bytes for each sample, so 100 samples would make 244
  // bytes.
  EXPECT_EQ(wav.size(), 44u + engine::AudioClip::findByName("click")->samples().size() * 2);
}

// Loads the same scene with no AudioSystem added. Loading it and calling play must both be
// harmless, and the source must not claim to be playing.
TEST(AudioSourceTest, AWorldWithoutAudioStaysQuiet) {
  engine::World world;
  world.loadSceneFromText(kScene, "fixture.json");
  auto* horn = world.findPath("horon")->getComponentPtr<engine::AudioSource>();
  horn->play();
  EXPECT_FALSE(horn->isPlaying());
}

}  // namespace
