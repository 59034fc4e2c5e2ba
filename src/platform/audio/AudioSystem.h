#pragma once
// The game's audio: SDL's audio device when one opens, otherwise a silent
// one that keeps the same state (what plays, for how long, at what volume)
// so headless runs and tests behave as a real run would. Every sound started
// is written to the play log with its clip and the path of its source, for
// tests and scenario scripts.
//
// Silent when AudioSystem::forceSilent is set (the app's --headless), when
// SDL_AUDIODRIVER is "dummy" or "disk", or when no device opens.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/System.h"

namespace engine {

class AudioBackend;
class AudioClip;

class AudioSystem : public System {
 public:
  static inline bool forceSilent = false;
  static constexpr std::size_t kPlayLogLength = 4096;

  struct PlayRecord {
    std::string clip;
    std::string source;  // object path, or the label of a one-shot
    double time = 0.0;   // game time when it started
  };
  // The last kPlayLogLength records, oldest first. Once full, a new record
  // takes the oldest one's slot and its strings' storage: a sound played in
  // a frame of play allocates nothing.
  class PlayLog {
   public:
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const PlayRecord& operator[](std::size_t i) const { return m_slots[(m_first + i) % m_slots.size()]; }
    const PlayRecord& back() const { return (*this)[m_count - 1]; }
    void clear() {
      m_first = 0;
      m_count = 0;
    }
    PlayRecord& push();

   private:
    std::vector<PlayRecord> m_slots;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
  };

  AudioSystem() : AudioSystem(forceSilent) {}
  // silent: no device for this system whatever the settings say (tests).
  explicit AudioSystem(bool silent);
  ~AudioSystem() override;

  bool silent() const { return m_silent; }
  const AudioBackend& backend() const { return *m_backend; }

  // A sound with no source object (UI clicks).
  void playOneShot(const AudioClip& clip, float volume, const std::string& label, double gameTime = 0.0);

  // The newest record last; the oldest go first past kPlayLogLength.
  const PlayLog& playLog() const { return m_log; }
  void clearPlayLog() { m_log.clear(); }
  // How many times a clip was started since the log was cleared.
  std::size_t playCount(const std::string& clip) const;

  // --- for AudioSource ---
  int playVoice(const AudioClip& clip, float volume, bool loop, const std::string& source, double gameTime);
  void stopVoice(int voice);
  bool voicePlaying(int voice) const;
  void setVoiceVolume(int voice, float volume);

  void earlyUpdate(World& world) override;

 private:
  void record(const AudioClip& clip, const std::string& source, double gameTime);

  std::unique_ptr<AudioBackend> m_backend;
  bool m_silent = true;
  float m_appliedMaster = -1.f;
  PlayLog m_log;
};

}  // namespace engine
