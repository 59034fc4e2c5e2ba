/*
 * Keeps one TypeInfo per component class in a plain list and answers lookups by name or by C++
 * type with a linear search. Registration adds an entry first and then fills in its fields and
 * methods, which copying and describing walk in that order. Entries sit behind unique_ptr, so a
 * TypeInfo reference handed out stays valid while the list grows.
 */
#include "platform/engine/TypeRegistry.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"

namespace engine {

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
  for (const auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

void TypeInfo::copyFields(Component& dst, const Component& src, const CloneMap& map) const {
  for (const auto& f : fields) f.copy(dst, src, map);
}

std::string TypeInfo::describe() const {
  std::string s = name;
  for (const auto& f : fields) s += "  " + f.name + ":" + f.typeName;
  for (const auto& m : methods) s += "  " + m.name + (m.takesInt ? "(int)" : "()");
  return s;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::named(std::string_view name) const {
  for (const auto& t : m_types)
    if (t->name == name) return t.get();
  return nullptr;
}

TypeInfo& TypeRegistry::add(TypeInfo info) {
  for (auto& t : m_types)
    if (t->name == info.name) {
      // Two classes under one scene-file name would make files ambiguous.
      log::error("component type '" + info.name + "' registered twice; keeping the first");
      // The caller gets the entry that was kept, not its own; registerComponent compares cppType
      // afterwards, so it does not describe its class into another's entry.
      return *t;
    }
  m_types.push_back(std::make_unique<TypeInfo>(std::move(info)));
  return *m_types.back();
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  // A type that can be created wins over one that cannot: forType may have added an entry of the
  // same name without a factory.
  for (const auto& t : m_types)
    if (t->name == name && t->create) return t.get();
  for (const auto& t : m_types)
    if (t->name == name) return t.get();
  return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  for (const auto& t : m_types)
    if (t->cppType == type) return t.get();
  return nullptr;
}

const TypeInfo& TypeRegistry::forType(const std::type_info& type) {
  if (const TypeInfo* t = find(std::type_index(type))) return *t;
  // No factory is set, so World::cloneTree leaves components of such a class out of copies.
  TypeInfo info;
  info.name = typeNameOf(type);
  info.cppType = std::type_index(type);
  m_types.push_back(std::make_unique<TypeInfo>(std::move(info)));
  return *m_types.back();
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : m_types)
    if (t->create || !t->fields.empty()) out.push_back(t.get());
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

}  // namespace engine
