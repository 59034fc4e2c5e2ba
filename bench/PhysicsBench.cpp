// One physics step of a level: a bus-sized rigid body (12 t) driving across
// a 400 x 400 m ground mesh among 200 static boxes, 30 capsule movers each
// moving every step, and 20 ray casts. Target: at most 1 ms per step on one
// core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace {

// Ground: a 40 x 40 grid of 10 m cells (3,200 triangles) with gentle bumps.
std::string groundMesh() {
  std::string vertices, indices;
  constexpr int kCells = 40;
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x) {
      const float h = 0.3f * std::sin(x * 0.7f) * std::cos(z * 0.9f);
      vertices += (vertices.empty() ? "" : ",") + std::string("[") + std::to_string(x * 10 - 200) + "," +
                  std::to_string(h) + "," + std::to_string(z * 10 - 200) + "]";
    }
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
      for (int i : {a, c, b, b, c, d}) indices += (indices.empty() ? "" : ",") + std::to_string(i);
    }
  return R"({"name": "Ground", "components": [{"type": "MeshCollider", "vertices": [)" + vertices +
         R"(], "indices": [)" + indices + "]}]}";
}

std::string level() {
  std::string objects = groundMesh();
  // 200 obstacles on a jittered grid, away from the bus's lane at z = 0.
  for (int i = 0; i < 200; ++i) {
    const float x = -180.f + 25.f * static_cast<float>(i % 15) + 3.f * std::sin(i * 1.3f);
    float z = -180.f + 27.f * static_cast<float>(i / 15) + 3.f * std::cos(i * 0.7f);
    if (std::abs(z) < 8.f) z += 16.f;
    objects += R"(, {"name": "Box)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) + ",1," +
               std::to_string(z) + R"(], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]})";
  }
  objects += R"(, {"name": "Bus", "position": [-150, 2, 0], "components": [
      {"type": "Rigidbody", "mass": 12000, "centerOfMass": [0, -0.6, 0], "angularDrag": 0.5},
      {"type": "BoxCollider", "size": [2.5, 3, 12], "center": [0, 1.5, 0]}]})";
  // Movers on a ring around the middle, clear of the obstacles' rows.
  for (int i = 0; i < 30; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 30.f;
    objects +=
        R"(, {"name": "Car)" + std::to_string(i) + R"(", "position": [)" +
        std::to_string(60.f * std::cos(a)) + ",0.5," + std::to_string(60.f * std::sin(a)) +
        R"(], "components": [{"type": "CharacterController", "radius": 1, "height": 3, "center": [0, 1.5, 0]}]})";
  }
  return R"({"objects": [)" + objects + "]}";
}

void BM_PhysicsStep(benchmark::State& state) {
  engine::World world;
  auto& physics = world.addSystem(std::make_unique<engine::PhysicsSystem>());
  world.loadSceneFromText(level(), "bench_level.json");
  auto* bus = world.find("Bus")->getComponentPtr<engine::Rigidbody>();
  std::vector<engine::CharacterController*> cars;
  for (int i = 0; i < 30; ++i)
    cars.push_back(world.find("Car" + std::to_string(i))->getComponentPtr<engine::CharacterController>());
  constexpr float kDt = 1.f / 50.f;
  world.simulate(1.f, kDt);  // settle

  long long frame = 0;
  engine::RaycastHit hit;
  int hits = 0;
  for (auto _ : state) {
    ++frame;
    // The bus pushes along its lane; the movers circle.
    bus->addForce(glm::vec3(0.f, 0.f, 0.f) + bus->object().forward() * 60000.f);
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const float a = static_cast<float>(i) * 0.21f + static_cast<float>(frame) * 0.01f;
      cars[i]->move(glm::vec3(std::cos(a), 0.f, std::sin(a)) * 0.2f + glm::vec3(0.f, -0.01f, 0.f));
    }
    for (int r = 0; r < 20; ++r) {
      const engine::Object& car = cars[static_cast<std::size_t>(r)]->object();
      if (physics.raycast(car.position() + glm::vec3(0.f, 1.f, 0.f), car.forward(), hit)) ++hits;
    }
    world.step(kDt);
  }
  benchmark::DoNotOptimize(hits);
  state.counters["steps"] = static_cast<double>(physics.stepCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
