/*
 * Reads wheels from scene JSON and copies them when objects are cloned. The list functions size
 * the vector first, then hand each slot to the single-wheel functions. Keys and indices are pushed
 * on the context around each value, so a failure can be placed in the data.
 */
#include "platform/vehicle/VehicleWheel.h"

#include <string>

namespace engine {

void FieldTraits<vehicle::VehicleWheel>::load(vehicle::VehicleWheel& out, const nlohmann::json& j,
                                              LoadContext& ctx) {
  if (!j.is_object())
    ctx.fail("expected a wheel {\"object\": path, \"steer\": bool, \"powered\": bool, \"radius\": metres}");
  // The loop below sees only keys that are present, so a missing object has to be caught here.
  // Other missing keys leave their fields as they were.
  if (!j.contains("object")) ctx.fail("a wheel needs an \"object\" (the visible wheel)");
  for (auto it = j.begin(); it != j.end(); ++it) {
    ctx.push(it.key());
    if (it.key() == "object") {
      if (it.value().is_null()) ctx.fail("a wheel needs an object");
      FieldTraits<Ref<Object>>::load(out.object, it.value(), ctx);
    } else if (it.key() == "steer") {
      FieldTraits<bool>::load(out.steer, it.value(), ctx);
    } else if (it.key() == "powered") {
      FieldTraits<bool>::load(out.powered, it.value(), ctx);
    } else if (it.key() == "radius") {
      out.radius = loadFloat(it.value(), ctx);
      // Written as a negated comparison so that NaN is refused along with zero and negatives.
      if (!(out.radius > 0.f)) ctx.fail("a wheel radius must be above 0 (metres)");
    } else {
      ctx.fail("unknown key '" + it.key() + "' (a wheel has object, steer, powered, radius)");
    }
    ctx.pop();
  }
}

void FieldTraits<vehicle::VehicleWheel>::copy(vehicle::VehicleWheel& d, const vehicle::VehicleWheel& s,
                                              const CloneMap& map) {
  // The reference goes through the clone map, while the other fields are plain values.
  FieldTraits<Ref<Object>>::copy(d.object, s.object, map);
  d.steer = s.steer;
  d.powered = s.powered;
  d.radius = s.radius;
}

void FieldTraits<std::vector<vehicle::VehicleWheel>>::load(std::vector<vehicle::VehicleWheel>& out,
                                                           const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.fail("expected an array of wheels");
  if (j.empty()) ctx.fail("a vehicle needs at least one wheel");
  // Sized once: the object references resolve later into these very slots.
  out.clear();
  // After the clear, each slot is a fresh wheel, so omitted keys get the defaults and not values
  // from an earlier load.
  out.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    ctx.push(i);
    FieldTraits<vehicle::VehicleWheel>::load(out[i], j[i], ctx);
    ctx.pop();
  }
}

void FieldTraits<std::vector<vehicle::VehicleWheel>>::copy(std::vector<vehicle::VehicleWheel>& d,
                                                           const std::vector<vehicle::VehicleWheel>& s,
                                                           const CloneMap& map) {
  d.resize(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) FieldTraits<vehicle::VehicleWheel>::copy(d[i], s[i], map);
}

}  // namespace engine
