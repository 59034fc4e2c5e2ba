// The shipped game's frame on its heaviest level, 1280 x 720, against its
// floor in the same run.
//
// BM_HeaviestLevelFrame/<preset>: the gameplay scene of the level with the
// most triangles, built as the game builds it (every system, the UI too),
// stepped and swapped frame after frame with the bus at its start; the
// time is wall time per frame, the driver included (each frame ends with
// glFinish).
//
// BM_HeaviestLevelPacedFrame/<preset>: the same, paced as the game's loop
// paces it (below).
//
// BM_FloorSameTriangles: the floor, a minimal program drawing the same
// triangles (every renderer of that frame, in world space, baked into one
// buffer) with the same shadow pass (same map size and light box) in two
// draw calls, no UI.
//
// Run on 2 cores with `taskset -c 0,1 build-rel/busgame_bench --benchmark_filter=Level`.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "app/Config.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ComponentList.h"
#include "platform/render/FramePacer.h"
#include "platform/render/Gl.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/QualityPreset.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"
#include "state/Keys.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

using Game = bench::ShippedGame;
using bench::heaviestLevel;

// Finished: every frame ends with glFinish. Paced: after each swap the
// frame pacer lets the main thread build the next frame while the driver
// still draws this one (at most one ahead), as the game's loop does; that
// time is the frame rate a player sees, the finished one its latency.
enum class Pacing { Finished, Paced };

// Runs one preset, given by the benchmark's argument, for both benchmarks; only the end of the
// frame differs between them. The window is declared first so that it is destroyed last, after the
// game and the pacer have let go of their GL objects.
void heaviestLevelFrames(benchmark::State& state, Pacing pacing) {
  bench::GlWindow window("level bench", kWidth, kHeight, {.asTheGame = true});
  if (!window.context) {
    state.SkipWithError(("no offscreen GL context: " + window.error).c_str());
    return;
  }
  // Found before the game is built: a first search builds and destroys a game per level, and each
  // of those opens and closes the one process-wide store. It draws in this window's context, which
  // is already current.
  const int level = heaviestLevel();
  engine::log::Capture quiet;
  Game game(level, kWidth, kHeight);
  if (game.renderer == nullptr) {
    state.SkipWithError("no renderer");
    return;
  }
  const auto& preset = engine::QualityPreset::of(static_cast<engine::QualityPreset::Level>(state.range(0)));
  game.renderer->applyQuality(preset);
  engine::FramePacer pacer;
  auto frame = [&] {
    game.world->step(1.f / 60.f);
    SDL_GL_SwapWindow(window.window);
    // The pacer is told after the swap, so what it tracks covers the whole frame. Finished waits
    // here for the driver, which leaves no work of this frame to the next.
    if (pacing == Pacing::Paced)
      pacer.frameSubmitted();
    else
      glFinish();
  };
  // Untimed frames take the start steps and the work done at first use out of the figures.
  for (int i = 0; i < 30; ++i) frame();
  glFinish();
  // After this no warm-up frame is still pending, so the first timed frame does not wait for one.
  pacer.drain();
  for (auto _ : state) {
    frame();
    // The capture keeps every line, so without this it would grow for as long as the benchmark
    // runs.
    quiet.clear();
  }
  // Waits for frames still in flight before the counters are read and the window closes.
  pacer.drain();
  const auto& f = game.renderer->lastFrame();
  state.SetLabel(std::string(preset.name) + ", level index " + std::to_string(level));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The paced run reports only how often the pacer had to wait; the draw counts come from the
  // finished run of the same preset. The maximum with 1 avoids a division by zero when no fence
  // was made.
  if (pacing == Pacing::Paced) {
    state.counters["waits_per_frame"] = static_cast<double>(pacer.waits()) /
                                        static_cast<double>(std::max<std::uint64_t>(1, pacer.fencesMade()));
    return;
  }
  state.counters["main_draw_calls"] = f.mainDrawCalls;
  state.counters["all_draw_calls"] = f.drawCalls;
  state.counters["shadow_draw_calls"] = f.shadowDrawCalls;
  state.counters["shadow_casters"] = f.shadowCasters;
  state.counters["merged_renderers"] = f.mergedRenderers;
  state.counters["drawn_triangles"] = static_cast<double>(f.triangles);
  state.counters["scene_triangles"] = static_cast<double>(game.sceneTriangles());
}

void BM_HeaviestLevelFrame(benchmark::State& state) { heaviestLevelFrames(state, Pacing::Finished); }
void BM_HeaviestLevelPacedFrame(benchmark::State& state) { heaviestLevelFrames(state, Pacing::Paced); }
// The arguments 0, 1 and 2 are cast to QualityPreset::Level. Real time is used because waiting for
// the driver costs the calling thread little CPU time and would otherwise go unseen.
void eachPreset(benchmark::internal::Benchmark* b) {
  b->ArgName("preset")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}
BENCHMARK(BM_HeaviestLevelFrame)->Apply(eachPreset);
BENCHMARK(BM_HeaviestLevelPacedFrame)->Apply(eachPreset);

// --- the floor ---

const char* const kFloorShader = R"(
uniform mat4 u_viewProj;
uniform mat4 u_shadowMatrix;
uniform vec3 u_lightDir;
uniform float u_shadowTexel;
uniform sampler2DShadow u_shadowMap;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 a_colour;
out vec3 v_normal;
out vec3 v_colour;
out vec4 v_shadowPos;
void main() {
  v_normal = a_normal;
  v_colour = a_colour;
  v_shadowPos = u_shadowMatrix * vec4(a_position + a_normal * 0.05, 1.0);
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec3 v_normal;
in vec3 v_colour;
in vec4 v_shadowPos;
out vec4 fragColor;
void main() {
  vec3 n = normalize(v_normal);
  float facing = max(dot(n, u_lightDir), 0.0);
  vec3 p = v_shadowPos.xyz / v_shadowPos.w;
  float t = 0.5 * u_shadowTexel;
  float lit = texture(u_shadowMap, p + vec3(-t, -t, 0.0)) + texture(u_shadowMap, p + vec3(t, -t, 0.0)) +
              texture(u_shadowMap, p + vec3(-t, t, 0.0)) + texture(u_shadowMap, p + vec3(t, t, 0.0));
  fragColor = vec4(v_colour * (0.4 + facing * (1.0 - 0.5 * (1.0 - 0.25 * lit))), 1.0);
}
#endif
)";

// Writes depth only, so the fragment stage is empty. Its u_viewProj is given the light's matrix,
// not the camera's.
const char* const kFloorCaster = R"(
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
void main() { gl_Position = u_viewProj * vec4(a_position, 1.0); }
#endif
#ifdef FRAGMENT
void main() {}
#endif
)";

// Compiles one source twice, with VERTEX or FRAGMENT defined to select its half. The version line
// has to come first in GLSL, so the define is passed as a separate string between it and the
// source.
unsigned compile(const char* source) {
  auto stage = [&](GLenum kind, const char* define) {
    const GLuint s = glCreateShader(kind);
    const char* parts[] = {"#version 330 core\n", define, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    return s;
  };
  const GLuint v = stage(GL_VERTEX_SHADER, "#define VERTEX\n");
  const GLuint f = stage(GL_FRAGMENT_SHADER, "#define FRAGMENT\n");
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Shaders still attached to a program are only marked for deletion here and go when the program
  // does.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// Bakes one frame of the real game into plain arrays, destroys the game, then draws the arrays
// with its own two shaders. The caller compares its time with BM_HeaviestLevelFrame, so the
// window, the resolution, the swap and the closing glFinish match that benchmark.
void BM_FloorSameTriangles(benchmark::State& state) {
  bench::GlWindow window("level bench", kWidth, kHeight, {.asTheGame = true});
  if (!window.context) {
    state.SkipWithError(("no offscreen GL context: " + window.error).c_str());
    return;
  }
  const int level = heaviestLevel();
  // The preset supplies the shadow map's size, and the same one is applied to the game whose light
  // box is read.
  const auto& preset = engine::QualityPreset::of(engine::QualityPreset::Level::High);
  // Bake the game's frame: every renderer, in world space, and its camera and light box.
  std::vector<float> vertices;  // position, normal, colour
  glm::mat4 viewProj(1.f), lightViewProj(1.f);
  glm::vec3 towardsLight(0.f, 1.f, 0.f);
  long long triangles = 0;
  {
    engine::log::Capture quiet;
    // The game lives only inside this block; the vertices, two matrices, the light direction and
    // the triangle count are all that outlive it, so none of its work is in the timed frames.
    Game game(level, kWidth, kHeight);
    game.renderer->applyQuality(preset);
    // The steps come before the bake so that the start steps have run and the renderer has a light
    // box to read.
    for (int i = 0; i < 3; ++i) game.world->step(1.f / 60.f);
    for (engine::Renderer* r : engine::ComponentList<engine::Renderer>::items()) {
      if (&r->world() != game.world.get() || r->drawMesh() == nullptr || !r->sharedMaterial()) continue;
      const glm::mat4 m = r->object().localToWorld();
      // Normals need the inverse transpose to stay perpendicular under uneven scale. With a scale
      // of (2, 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0), and the surface direction (1, -1,
      // 0) becomes (2, -1, 0); their dot product is still 0.
      const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
      const glm::vec4 c = r->sharedMaterial()->getColor("_Color");
      const auto& vs = r->drawMesh()->vertices();
      // Indices are expanded, so a shared vertex is written once per use and the floor needs no
      // index buffer. One triangle takes 3 vertices of 9 floats, 27 in all.
      for (std::uint32_t i : r->drawMesh()->indices()) {
        const glm::vec3 p = glm::vec3(m * glm::vec4(vs[i].position, 1.f));
        const glm::vec3 q = glm::normalize(n * vs[i].normal);
        vertices.insert(vertices.end(), {p.x, p.y, p.z, q.x, q.y, q.z, c.r, c.g, c.b});
      }
      triangles += static_cast<long long>(r->drawMesh()->triangleCount());
    }
    engine::Camera* camera = engine::Camera::main();
    viewProj = camera->projectionMatrix(float(kWidth) / float(kHeight)) * camera->viewMatrix();
    lightViewProj = game.renderer->shadowViewProj();
    // With several lights the last one listed wins; with none the default, straight up, stays. The
    // sign is flipped because the shader wants the direction towards the light.
    for (engine::Light* l : engine::Light::all()) towardsLight = -glm::normalize(l->direction());
  }
  GLuint vao = 0, vbo = 0, depth = 0, fbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STATIC_DRAW);
  // Position, normal and colour are interleaved with a stride of 36 bytes, at offsets 0, 12 and
  // 24. The vertex array records this and stays bound for both draws.
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float),
                          reinterpret_cast<const void*>(std::uintptr_t(a * 3 * sizeof(float))));
  }
  const int size = preset.shadowMapSize;
  glGenTextures(1, &depth);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  // The default minifying filter expects mipmaps, and this texture has only one level, so it would
  // be incomplete without this.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The shader reads the map through a sampler2DShadow, which needs the comparison mode: a lookup
  // then returns how lit the point is, not its depth.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  // The framebuffer has no colour attachment, so colour output is turned off to make it complete.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  const GLuint lit = compile(kFloorShader), caster = compile(kFloorCaster);
  // Maps clip coordinates from -1..1 to the 0..1 of texture lookups and stored depth, column by
  // column: -1 becomes 0, 0.5 becomes 0.75 and 1 becomes 1.
  const glm::mat4 bias(0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.5f, 0.5f, 0.5f, 1.f);
  const glm::mat4 shadowMatrix = bias * lightViewProj;
  const auto count = static_cast<GLsizei>(vertices.size() / 9);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  // The shadow pass must come first, since the main pass samples the depth it writes. The depth
  // texture stays bound to unit 0 throughout, which is fine during the first pass because the
  // caster samples nothing.
  auto frame = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Drawing back faces into the shadow map keeps surfaces that face the light from shadowing
    // themselves through small depth errors.
    glCullFace(GL_FRONT);
    glUseProgram(caster);
    glUniformMatrix4fv(glGetUniformLocation(caster, "u_viewProj"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProj));
    glDrawArrays(GL_TRIANGLES, 0, count);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.5f, 0.7f, 0.9f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCullFace(GL_BACK);
    glUseProgram(lit);
    glUniformMatrix4fv(glGetUniformLocation(lit, "u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(glGetUniformLocation(lit, "u_shadowMatrix"), 1, GL_FALSE,
                       glm::value_ptr(shadowMatrix));
    glUniform3fv(glGetUniformLocation(lit, "u_lightDir"), 1, glm::value_ptr(towardsLight));
    // The size of one texel in texture coordinates, 1/1024 for a map of 1024; the shader takes
    // four samples half of this to each side.
    glUniform1f(glGetUniformLocation(lit, "u_shadowTexel"), 1.f / float(size));
    glUniform1i(glGetUniformLocation(lit, "u_shadowMap"), 0);
    glDrawArrays(GL_TRIANGLES, 0, count);
    SDL_GL_SwapWindow(window.window);
    glFinish();
  };
  for (int i = 0; i < 5; ++i) frame();
  for (auto _ : state) frame();
  state.SetLabel("level index " + std::to_string(level));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["draw_calls"] = 2;
  // These objects belong to the window's context, so they are deleted here, before the window goes
  // out of scope.
  glDeleteProgram(lit);
  glDeleteProgram(caster);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &depth);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
}
// Real time and the 2 second minimum match the game's frame benchmarks, so the figures can be
// compared directly.
BENCHMARK(BM_FloorSameTriangles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
