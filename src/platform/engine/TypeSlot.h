#pragma once
// Typed lookups without a cast in the frame. Every C++ class that a lookup
// asks for (world().system<S>(), getComponent<T>()) gets a small dense number
// on its first ask; a World keeps its systems in a table by that number, and
// each component class keeps, by that number, whether its objects are also a
// T and where the T part sits. The first ask of a pair casts once; every
// later one is a table read.
//
// The counters are process-wide, like the type registry: they number C++
// classes, which are the same in every World and every run in the process.
// The tables hold relaxed atomics (a plain load each): a lookup from
// another thread is then never a data race.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace engine {

// Systems and components are numbered apart, so that each table stays small.
struct SystemSlots;
struct ComponentSlots;
struct RunStateSlots;

template <class Family>
std::size_t nextTypeSlot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

template <class Family, class T>
std::size_t typeSlot() {
  static const std::size_t slot = nextTypeSlot<Family>();
  return slot;
}

// For one component class (its exact class): is it also the class with slot
// i, and at what byte offset. Classes asked for beyond kSlots fall back to a
// cast each time.
class CastTable {
 public:
  static constexpr std::size_t kSlots = 128;
  static constexpr std::int32_t kUnknown = std::numeric_limits<std::int32_t>::min();
  static constexpr std::int32_t kNotA = kUnknown + 1;

  CastTable() {
    for (auto& e : m_offsets) e.store(kUnknown, std::memory_order_relaxed);
  }
  // A copied type description starts with no answers; they are cheap to find again.
  CastTable(const CastTable&) : CastTable() {}
  CastTable& operator=(const CastTable&) { return *this; }

  template <class T, class Base>
  T* cast(Base* object) const {
    const std::size_t slot = typeSlot<ComponentSlots, std::remove_cv_t<T>>();
    if (slot >= kSlots) return dynamic_cast<T*>(object);
    std::int32_t offset = m_offsets[slot].load(std::memory_order_relaxed);
    if (offset == kUnknown) {
      T* t = dynamic_cast<T*>(object);
      offset = t ? static_cast<std::int32_t>(reinterpret_cast<const char*>(t) -
                                             reinterpret_cast<const char*>(object))
                 : kNotA;
      m_offsets[slot].store(offset, std::memory_order_relaxed);
      return t;
    }
    if (offset == kNotA) return nullptr;
    using Byte = std::conditional_t<std::is_const_v<Base>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(object) + offset);
  }

 private:
  mutable std::array<std::atomic<std::int32_t>, kSlots> m_offsets;
};

}  // namespace engine
