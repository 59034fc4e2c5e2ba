#pragma once
// Where sounds go: SDL's audio device (SdlAudioBackend), or the silent backend that
// keeps the same play state without one. Voices are ids handed out by
// play(); an id stays dead once its sound has ended, even when the backend
// reuses the channel behind it.

namespace engine {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A voice id, or -1 when the sound could not start.
  virtual int play(const AudioClip& clip, float volume, bool loop) = 0;
  virtual void stop(int voice) = 0;
  virtual bool playing(int voice) const = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual void setMasterVolume(float volume) = 0;
  // Real time passing, once a frame (the silent backend's clock).
  virtual void advance(float seconds) = 0;
  virtual const char* name() const = 0;
};

}  // namespace engine
