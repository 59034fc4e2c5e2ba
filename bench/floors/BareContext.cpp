// The floor of the game's cold start: a bare program that starts SDL's
// video, opens the same hidden 1280 x 720 window with an OpenGL 3.3 core
// context, clears and shows one frame, and quits. The cold-start benchmark
// (bench/ColdStartBench.cpp) times it next to the game.

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/render/Gl.h"

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare context: %s\n", SDL_GetError());
    return 1;
  }
  engine::gl::askForContext(engine::GlProfile::Core33, true);
  SDL_Window* window = SDL_CreateWindow("bare context", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                        720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    std::fprintf(stderr, "bare context: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // The game loads its GL entry points the same way.
  if (std::string why = engine::gl::load(); !why.empty()) {
    std::fprintf(stderr, "bare context: %s\n", why.c_str());
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  glClearColor(0.5f, 0.7f, 0.9f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  glFinish();
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
