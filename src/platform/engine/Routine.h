#pragma once
// Step routines: C++20 coroutines that wait for the next frame or for game
// seconds.
//
//   engine::Routine Blink::flash() {
//     for (;;) { toggle(); co_await engine::waitSeconds(0.5f); }
//   }
//   ... startRoutine(flash());
//
// The Scheduler owns the coroutine frame; it resumes routines after the
// per-frame steps and destroys them when their owner goes away.

#include <exception>
#include <utility>

// libc++ 14 (the browser build's) has the coroutine types only in their
// experimental namespace; the compiler takes either.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace engine {
namespace coro = std::experimental;
}
#endif

namespace engine {

struct WaitFrame {};
struct WaitSeconds {
  float seconds;
};
inline WaitFrame nextFrame() { return {}; }
inline WaitSeconds waitSeconds(float s) { return {s}; }

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Frame, Seconds };
    Wait wait = Wait::None;
    float seconds = 0.f;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    coro::suspend_always await_transform(WaitFrame) {
      wait = Wait::Frame;
      return {};
    }
    coro::suspend_always await_transform(WaitSeconds w) {
      wait = Wait::Seconds;
      seconds = w.seconds;
      return {};
    }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      m_handle = std::exchange(o.m_handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(m_handle, {}); }
  bool valid() const { return static_cast<bool>(m_handle); }

 private:
  void reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }
  Handle m_handle;
};

}  // namespace engine
