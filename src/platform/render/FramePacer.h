#pragma once
// Keeps the main thread at most kMaxFramesAhead frames ahead of the GL
// driver. A software rasteriser or a driver with a deep queue otherwise
// lets the game submit frame after frame while the earlier ones still wait
// to be drawn, each holding its commands and buffers: memory grows without
// bound and input lags. After each swap a fence goes into the command
// stream; before a new fence is added, the oldest one is waited on when
// kMaxFramesAhead are still pending.
//
// In a browser nothing may block: WebGL 2 allows a fence only to be asked,
// with no timeout, and the browser itself paces frames (one per animation
// frame). There the pacer polls (Wait::Poll): a frame whose driver is still
// behind drops the oldest fence unwaited and counts it (framesBehind), so
// the queue stays as short while nothing waits. The desktop blocks
// (Wait::Block), as it always did.
//
// The counters let tests and benchmarks see it work. One pacer per GL
// context, used while that context is current; without a current context
// it does nothing.

#include <array>
#include <cstdint>

namespace engine {

class FramePacer {
 public:
  // One: the game builds the next frame while the driver draws this one,
  // which is all the overlap there is to have; a second frame queued behind
  // it only held another frame's binned triangles (about 9 MB at high on
  // the heaviest level) and added a frame of input lag.
  static constexpr int kMaxFramesAhead = 1;

  enum class Wait { Block, Poll };
  // Poll in the browser, Block on the desktop.
  static Wait targetWait();

  explicit FramePacer(Wait wait = targetWait()) : m_wait(wait) {}
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // Call right after the frame's swap (or its last GL command headless).
  void frameSubmitted();
  // Wait for every pending frame (before reading back, or at the end);
  // polling, only forget them.
  void drain();

  // Frames whose fence has not been seen signalled yet.
  int framesInFlight() const { return m_pending; }
  int mostFramesInFlight() const { return m_most; }
  std::uint64_t fencesMade() const { return m_made; }
  // Times the main thread had to wait for the driver to catch up.
  std::uint64_t waits() const { return m_waits; }
  // Polling: frames submitted while the driver was still a whole queue behind.
  std::uint64_t framesBehind() const { return m_behind; }

 private:
  void waitOldest();
  void dropOldest();
  void release();

  Wait m_wait;
  std::array<void*, kMaxFramesAhead> m_fences{};  // GLsync, oldest first
  int m_pending = 0;
  int m_most = 0;
  std::uint64_t m_made = 0;
  std::uint64_t m_waits = 0;
  std::uint64_t m_behind = 0;
};

}  // namespace engine
