// The mixing behind the SDL backend, driven through the device's callback
// with no device: volumes, loops, stops, a full set of channels, clipping.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace {

using engine::AudioMixer;

// A sound of `frames` stereo frames, every sample `level`.
struct Tone {
  Tone(std::size_t frames, float level) : samples(frames * AudioMixer::kOutputChannels, level) {}
  AudioMixer::Sound sound() const { return {samples.data(), samples.size() / AudioMixer::kOutputChannels}; }
  std::vector<float> samples;
};

// `frames` stereo frames from the callback, as the device would ask for them.
std::vector<float> pull(AudioMixer& mixer, std::size_t frames) {
  std::vector<float> out(frames * AudioMixer::kOutputChannels, 99.f);  // the callback must overwrite all
  AudioMixer::callback(&mixer, reinterpret_cast<std::uint8_t*>(out.data()), int(out.size() * sizeof(float)));
  return out;
}

TEST(AudioMixerTest, ChannelsAreSummedAtTheirVolumesUnderTheMaster) {
  AudioMixer mixer;
  for (float s : pull(mixer, 16)) ASSERT_EQ(s, 0.f);  // nothing playing is silence

  Tone a(100, 0.5f), b(100, 0.25f);
  const int va = mixer.start(a.sound(), 0.5f, false), vb = mixer.start(b.sound(), 1.f, false);
  ASSERT_GE(va, 0);
  ASSERT_GE(vb, 0);
  EXPECT_NE(va, vb);
  std::vector<float> out = pull(mixer, 10);
  EXPECT_FLOAT_EQ(out[0], 0.5f * 0.5f + 0.25f);
  EXPECT_FLOAT_EQ(out[19], 0.5f * 0.5f + 0.25f);  // the right channel too

  mixer.setVolume(vb, 0.f);
  mixer.setMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(pull(mixer, 10)[0], 0.5f * 0.5f * 0.5f);
  // Volumes outside 0..1 are held to it.
  mixer.setVolume(va, 3.f);
  mixer.setMasterVolume(-1.f);
  EXPECT_FLOAT_EQ(pull(mixer, 10)[0], 0.f);
  mixer.setMasterVolume(7.f);
  EXPECT_FLOAT_EQ(pull(mixer, 10)[0], 0.5f);
}

TEST(AudioMixerTest, OneShotsEndAndLoopsGoOnUntilStopped) {
  AudioMixer mixer;
  Tone shot(30, 0.5f), loop(7, 0.25f);
  const int vs = mixer.start(shot.sound(), 1.f, false), vl = mixer.start(loop.sound(), 1.f, true);
  std::vector<float> out = pull(mixer, 40);
  // The one-shot ends in the middle of the buffer: its last frame is the 30th.
  EXPECT_FLOAT_EQ(out[29 * 2], 0.75f);
  EXPECT_FLOAT_EQ(out[30 * 2], 0.25f);
  EXPECT_FALSE(mixer.playing(vs));
  // The loop, seven frames long, wrapped within the buffer and goes on.
  EXPECT_FLOAT_EQ(out[39 * 2 + 1], 0.25f);
  EXPECT_TRUE(mixer.playing(vl));
  for (int i = 0; i < 20; ++i) pull(mixer, 64);
  EXPECT_TRUE(mixer.playing(vl));

  mixer.stop(vl);
  EXPECT_FALSE(mixer.playing(vl));
  EXPECT_FLOAT_EQ(pull(mixer, 4)[0], 0.f);
  // A dead voice is left alone by every call, whatever plays on its channel now.
  const int next = mixer.start(shot.sound(), 1.f, false);
  mixer.stop(vl);
  mixer.setVolume(vs, 0.f);
  EXPECT_TRUE(mixer.playing(next));
  EXPECT_FLOAT_EQ(pull(mixer, 1)[0], 0.5f);
  EXPECT_FALSE(mixer.playing(-1));
  EXPECT_EQ(mixer.start({}, 1.f, false), -1);  // an empty sound plays nowhere
}

TEST(AudioMixerTest, WithEveryChannelBusyTheOldestOneShotGivesWay) {
  AudioMixer mixer;
  Tone tone(1000, 0.01f);
  std::vector<int> voices;
  // Two loops first (an engine, music), then one-shots on the rest.
  voices.push_back(mixer.start(tone.sound(), 1.f, true));
  voices.push_back(mixer.start(tone.sound(), 1.f, true));
  for (int i = 2; i < AudioMixer::kChannels; ++i) voices.push_back(mixer.start(tone.sound(), 1.f, false));
  for (int v : voices) ASSERT_TRUE(mixer.playing(v));

  const int newest = mixer.start(tone.sound(), 1.f, false);
  ASSERT_GE(newest, 0);
  EXPECT_TRUE(mixer.playing(newest));
  EXPECT_FALSE(mixer.playing(voices[2]));  // the first one-shot, not a loop
  EXPECT_TRUE(mixer.playing(voices[0]));
  EXPECT_TRUE(mixer.playing(voices[1]));
  EXPECT_TRUE(mixer.playing(voices[3]));
  EXPECT_GE(mixer.start(tone.sound(), 1.f, false), 0);
  EXPECT_FALSE(mixer.playing(voices[3]));  // then the next oldest

  // Channels all looping: a new sound does not start, and no loop is cut.
  AudioMixer loops;
  for (int i = 0; i < AudioMixer::kChannels; ++i) ASSERT_GE(loops.start(tone.sound(), 1.f, true), 0);
  EXPECT_EQ(loops.start(tone.sound(), 1.f, false), -1);
}

TEST(AudioMixerTest, TheSumIsClippedToFullScale) {
  AudioMixer mixer;
  Tone loud(50, 0.8f), quiet(50, -0.9f);
  mixer.start(loud.sound(), 1.f, false);
  mixer.start(loud.sound(), 1.f, false);
  std::vector<float> out = pull(mixer, 8);
  EXPECT_FLOAT_EQ(out[0], 1.f);
  AudioMixer negative;
  negative.start(quiet.sound(), 1.f, false);
  negative.start(quiet.sound(), 1.f, false);
  EXPECT_FLOAT_EQ(pull(negative, 8)[0], -1.f);
}

}  // namespace
