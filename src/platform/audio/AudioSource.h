#pragma once
// Plays a clip. With playOnAwake it starts each time it becomes enabled
// (the object activated or the component enabled), which is how a looping
// warning sound is switched on and off; disabling it stops it, and a
// disabled source does not play. Volume 0..1 is clamped when set and scaled
// by the master volume. Without an AudioSystem in the world it stays silent
// and never reads as playing.

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"  // Fields.h needs Object complete
#include "platform/engine/TypeRegistry.h"

namespace engine {

class AudioSource : public Component {
 public:
  const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
  void setClip(std::shared_ptr<AudioClip> clip) { m_clip = std::move(clip); }
  float volume() const;
  void setVolume(float volume);
  bool loop() const { return m_loop; }
  void setLoop(bool loop) { m_loop = loop; }
  bool playOnAwake() const { return m_playOnAwake; }
  void setPlayOnAwake(bool v) { m_playOnAwake = v; }

  // From the start; a playing source starts over.
  void play();
  void stop();
  bool isPlaying() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(TypeBuilder<AudioSource>& t);

 private:
  std::shared_ptr<AudioClip> m_clip;
  float m_volume = 1.f;
  bool m_loop = false;
  bool m_playOnAwake = true;
  int m_voice = -1;
};

}  // namespace engine
