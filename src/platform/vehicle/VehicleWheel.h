#pragma once
// One wheel of a vehicle as scene data:
//   {"object": "Bus/WheelFL", "steer": true, "powered": false, "radius": 0.52}
// The object is the visible wheel, a descendant of the vehicle; where it sits
// when the vehicle is built is where the wheel rests under the vehicle's
// weight. A vehicle's wheel list may not be empty.

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"

namespace vehicle {

struct VehicleWheel {
  engine::Ref<engine::Object> object;
  bool steer = false;    // turns with the steering (front axle)
  bool powered = false;  // driven by the engine
  float radius = 0.5f;   // metres
};

}  // namespace vehicle

namespace engine {

template <>
struct FieldTraits<vehicle::VehicleWheel> {
  static const char* name() { return "wheel"; }
  static void load(vehicle::VehicleWheel& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(vehicle::VehicleWheel& d, const vehicle::VehicleWheel& s, const CloneMap& map);
};

template <>
struct FieldTraits<std::vector<vehicle::VehicleWheel>> {
  static const char* name() { return "list of wheel"; }
  static void load(std::vector<vehicle::VehicleWheel>& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(std::vector<vehicle::VehicleWheel>& d, const std::vector<vehicle::VehicleWheel>& s,
                   const CloneMap& map);
};

}  // namespace engine
