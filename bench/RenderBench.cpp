// Rendering cost: a 20,000-triangle yard with shadows at 1280 x 720 on an
// offscreen GL context (the software rasteriser on CI), and the number of
// heap allocations one frame's draw path makes (expected: none).
//
// Allocations are counted where every operator new ends: malloc, calloc and
// realloc are wrapped here and count on the rendering thread while a frame
// is drawn. (A program can replace operator new only once, and another
// benchmark of this program already does.) Calls from this program and from
// the C++ library (operator new) are the game's; calls from the GL driver
// are counted apart, as they are beyond the renderer's reach.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchKit.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Gl.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

namespace {
thread_local bool t_counting = false;
thread_local long long t_ours = 0;
thread_local long long t_driver = 0;

// Code ranges of this program and of the C++ library.
struct CodeRange {
  std::uintptr_t begin, end;
};
CodeRange g_ours[16];
int g_oursCount = 0;

int findOurCode(dl_phdr_info* info, std::size_t, void*) {
  const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
  if (!name.empty() && name.find("libstdc++") == std::string_view::npos) return 0;
  for (int i = 0; i < info->dlpi_phnum && g_oursCount < 16; ++i) {
    const auto& h = info->dlpi_phdr[i];
    if (h.p_type != PT_LOAD || (h.p_flags & PF_X) == 0) continue;
    const std::uintptr_t begin = info->dlpi_addr + h.p_vaddr;
    g_ours[g_oursCount++] = {begin, begin + h.p_memsz};
  }
  return 0;
}

void count(void* caller) {
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  for (int i = 0; i < g_oursCount; ++i)
    if (at >= g_ours[i].begin && at < g_ours[i].end) {
      ++t_ours;
      return;
    }
  ++t_driver;
}
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  if (t_counting) count(__builtin_return_address(0));
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  if (t_counting) count(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  if (t_counting) count(__builtin_return_address(0));
  return __libc_realloc(p, size);
}
}

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr long long kTriangles = 20000;

// Ground, rows of mixed bodies up to kTriangles, a sun with half-strength
// shadows and a camera looking over them.
long long buildYard(engine::World& world) {
  auto add = [&](const std::string& name, const char* mesh, const char* material, glm::vec3 at,
                 glm::vec3 scale) {
    engine::Object& o = world.createObject(name);
    o.setPosition(at);
    o.setLocalScale(scale);
    auto* r = o.addComponent<engine::MeshRenderer>();
    r->setMesh(engine::Mesh::findByName(mesh));
    r->setSharedMaterial(engine::Material::findByName(material));
    return static_cast<long long>(r->mesh()->triangleCount());
  };
  long long triangles = add("Ground", "plane", "asphalt", glm::vec3(0.f), glm::vec3(8.f, 1.f, 8.f));
  const char* meshes[] = {"rounded_box", "sphere", "cylinder", "capsule", "cone", "box"};
  const char* materials[] = {"bus_yellow", "red", "concrete", "white", "default", "grass"};
  for (int i = 0; triangles < kTriangles; ++i) {
    const int column = i % 8, row = i / 8;
    glm::vec3 at(-10.5f + 3.f * float(column), 1.f, 2.f + 3.f * float(row));
    triangles += add("Body" + std::to_string(i), meshes[i % 6], materials[(i / 6) % 6], at, glm::vec3(1.5f));
  }
  engine::Object& sun = world.createObject("Sun");
  sun.rotate(glm::vec3(45.f, 35.f, 0.f));
  sun.addComponent<engine::Light>()->setShadowStrength(0.5f);
  engine::Object& cam = world.createObject("Cam");
  cam.setTag("MainCamera");
  cam.setPosition(glm::vec3(0.f, 7.f, -8.f));
  cam.rotate(glm::vec3(25.f, 0.f, 0.f));
  cam.addComponent<engine::Camera>();
  return triangles;
}

void BM_RenderYardWithShadows(benchmark::State& state) {
  bench::GlWindow window("render bench", kWidth, kHeight);
  if (!window.context) {
    state.SkipWithError(("no offscreen GL context: " + window.error).c_str());
    return;
  }
  engine::World world;
  auto& renderer = world.addSystem(std::make_unique<engine::RenderSystem>());
  const long long sceneTriangles = buildYard(world);
  for (int i = 0; i < 5; ++i) renderer.render(world);  // uploads, list growth
  glFinish();
  if (g_oursCount == 0) dl_iterate_phdr(findOurCode, nullptr);
  const long long oursBefore = t_ours, driverBefore = t_driver;
  for (auto _ : state) {
    t_counting = true;
    renderer.render(world);
    t_counting = false;
    glFinish();  // the frame is done when the rasteriser is
  }
  const double frames = static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(t_ours - oursBefore) / frames;
  state.counters["driver_allocs_per_frame"] = static_cast<double>(t_driver - driverBefore) / frames;
  state.counters["scene_triangles"] = static_cast<double>(sceneTriangles);
  state.counters["drawn_triangles"] = static_cast<double>(renderer.lastFrame().triangles);
  state.counters["draw_calls"] = renderer.lastFrame().drawCalls;
  state.counters["shadow_casters"] = renderer.lastFrame().shadowCasters;
}
BENCHMARK(BM_RenderYardWithShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
