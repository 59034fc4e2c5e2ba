/*
 * Gives each Instance a slot in one shared table and turns a slot number and generation back into
 * a pointer. The constructor takes a slot and raises its generation, the destructor clears the
 * target and frees the slot, and resolveHandle() returns null for a handle that no longer matches.
 */
#include "platform/engine/Handle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace engine {
namespace {

struct Slot {
  Instance* target = nullptr;
  std::uint32_t generation = 0;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<std::uint32_t> free;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

std::string typeNameOf(const std::type_info& info) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                              std::free);
  std::string s = status == 0 && name ? name.get() : info.name();
  // Drop namespaces: log lines name classes the way level authors know them.
  auto template_start = s.find('<');
  // The search stops at the first '<', so engine::Ref<engine::Object> becomes Ref<engine::Object>
  // and keeps its front.
  auto scope = s.rfind("::", template_start);
  if (scope != std::string::npos) s = s.substr(scope + 2);
  return s;
}

Instance::Instance() {
  Table& t = table();
  if (!t.free.empty()) {
    m_index = t.free.back();
    t.free.pop_back();
  } else {
    m_index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  Slot& s = t.slots[m_index];
  // Generation 0 marks an unset Ref, so a wrap skips to 1. A slot reused after generation 1 gets
  // 2, and old handles to it stop matching.
  s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  s.target = this;
  m_generation = s.generation;
}

Instance::~Instance() {
  Table& t = table();
  t.slots[m_index].target = nullptr;
  t.free.push_back(m_index);
}

namespace detail {

Instance* resolveHandle(std::uint32_t index, std::uint32_t generation) {
  const Table& t = table();
  if (index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.target : nullptr;
}

void throwMissing(const std::type_info& type) {
  throw MissingReference("missing reference: the " + typeNameOf(type) + " is not set or has been destroyed");
}

}  // namespace detail
}  // namespace engine
