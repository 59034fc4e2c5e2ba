#include "platform/render/FramePacer.h"

#include <SDL.h>

#include <algorithm>

#include "platform/render/Gl.h"

namespace engine {

namespace {
GLsync sync(void* fence) { return static_cast<GLsync>(fence); }
}  // namespace

FramePacer::Wait FramePacer::targetWait() {
#ifdef __EMSCRIPTEN__
  return Wait::Poll;
#else
  return Wait::Block;
#endif
}

FramePacer::~FramePacer() { release(); }

void FramePacer::release() {
  // Fences of a context that is gone went with it.
  if (SDL_GL_GetCurrentContext() != nullptr)
    for (int i = 0; i < m_pending; ++i) glDeleteSync(sync(m_fences[static_cast<std::size_t>(i)]));
  m_fences.fill(nullptr);
  m_pending = 0;
}

void FramePacer::dropOldest() {
  glDeleteSync(sync(m_fences[0]));
  std::rotate(m_fences.begin(), m_fences.begin() + 1, m_fences.end());
  m_fences[static_cast<std::size_t>(kMaxFramesAhead - 1)] = nullptr;
  --m_pending;
}

void FramePacer::waitOldest() {
  GLsync oldest = sync(m_fences[0]);
  // Flushing on the first try makes sure the fence reaches the driver.
  GLenum r = glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
  if (r == GL_TIMEOUT_EXPIRED) {
    ++m_waits;
    while (r == GL_TIMEOUT_EXPIRED) r = glClientWaitSync(oldest, 0, 100'000'000);  // 0.1 s a try
  }
  dropOldest();
}

void FramePacer::frameSubmitted() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  // Frames already done leave the queue without waiting.
  while (m_pending > 0 && glClientWaitSync(sync(m_fences[0]), 0, 0) != GL_TIMEOUT_EXPIRED) dropOldest();
  if (m_pending == kMaxFramesAhead) {
    if (m_wait == Wait::Block) {
      waitOldest();
    } else {
      ++m_behind;
      dropOldest();
    }
  }
  m_fences[static_cast<std::size_t>(m_pending)] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  ++m_pending;
  ++m_made;
  m_most = std::max(m_most, m_pending);
}

void FramePacer::drain() {
  if (SDL_GL_GetCurrentContext() == nullptr) return;
  if (m_wait == Wait::Poll) {
    release();
    return;
  }
  while (m_pending > 0) waitOldest();
}

}  // namespace engine
