#pragma once
// Generation-checked handles. Every scene object and component is an Instance
// with a slot in one process-wide table; a Ref<T> names a slot and the
// generation it expects, so it reads as null once its target is destroyed and
// the slot reused. Pass Refs by value; keep them in fields across frames.
//
// Dereferencing a null Ref throws MissingReference. The engine catches it at
// the boundary of every step it runs and logs one line, so a missing object
// ends only the step that needed it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Readable name of a C++ type, for log lines.
std::string typeNameOf(const std::type_info& info);

class Instance {
 public:
  Instance();
  virtual ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  std::uint32_t handleIndex() const { return m_index; }
  std::uint32_t handleGeneration() const { return m_generation; }

 private:
  std::uint32_t m_index;
  std::uint32_t m_generation;
};

namespace detail {
Instance* resolveHandle(std::uint32_t index, std::uint32_t generation);
[[noreturn]] void throwMissing(const std::type_info& type);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) {
    if (target != nullptr) {
      const Instance* i = target;
      m_index = i->handleIndex();
      m_generation = i->handleGeneration();
    }
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  // Null once the target is gone. Never throws.
  T* get() const {
    if (m_generation == 0) return nullptr;
    return static_cast<T*>(detail::resolveHandle(m_index, m_generation));
  }
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* p = get();
    if (p == nullptr) detail::throwMissing(typeid(T));
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  // True when this Ref was never set (as opposed to pointing at a destroyed target).
  bool unset() const { return m_generation == 0; }

  friend bool operator==(const Ref& a, const Ref& b) {
    return a.m_index == b.m_index && a.m_generation == b.m_generation;
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  std::uint32_t index() const { return m_index; }
  std::uint32_t generation() const { return m_generation; }

 private:
  std::uint32_t m_index = 0;
  std::uint32_t m_generation = 0;
};

// A checked downcast between handles.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace engine
