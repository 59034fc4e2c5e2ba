#pragma once
// The component registry: each component class describes its fields (by the
// names scene files use) and its callable methods once. The scene loader,
// copying, invoke-by-name and UI event bindings all go through it.
//
//   void describe(engine::TypeBuilder<GamePlay>& t) {
//     t.field("SwipeHand", &GamePlay::SwipeHand);
//     t.method("PauseBtn", &GamePlay::PauseBtn);
//   }
//   void registerGamePlay(engine::TypeRegistry& registry) {
//     engine::registerComponent<GamePlay>(registry, "GamePlay", describe);
//   }
//
// Each folder has one function that registers its classes
// (engine::registerPhysicsTypes, registerGameplayTypes, ...); the app calls
// them at start-up (app::registerGame), and so do the test program and the
// benchmarks. Nothing registers itself during static initialisation, so the
// platform and the game can be static libraries and the linker sees every
// dependency.
//
// The registry is the one process-wide table of the engine: it describes
// C++ classes, which are the same for every World and every run in the
// process, and it is filled once before any World exists.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/TypeSlot.h"

namespace engine {

class Component;

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
  std::function<void(Component& dst, const Component& src, const CloneMap&)> copy;
};

struct MethodInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Component&, int)> call;
};

class TypeInfo {
 public:
  std::string name;
  std::type_index cppType{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  // Which classes a component of exactly this class also is (Component::as).
  CastTable casts;
  // The per-frame steps the class has (stepsOf); every step for a class
  // known only by its C++ type.
  std::uint8_t steps = kEveryStep;

  const FieldInfo* findField(std::string_view n) const;
  const MethodInfo* findMethod(std::string_view n) const;
  void copyFields(Component& dst, const Component& src, const CloneMap& map) const;
  // "Name  field:type ...  method() method(int) ...", for --list-components.
  std::string describe() const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();
  // The type registered under `name`, or null. Unlike find(name) this also
  // sees a type with no fields and no factory.
  const TypeInfo* named(std::string_view name) const;
  TypeInfo& add(TypeInfo info);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  // For components made in code from a class nobody registered (tests):
  // a type with the class's name and no fields or methods.
  const TypeInfo& forType(const std::type_info& type);
  std::vector<const TypeInfo*> all() const;  // sorted by name

 private:
  std::vector<std::unique_ptr<TypeInfo>> m_types;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

  template <class F, class C>
  requires std::is_base_of_v<C, T> TypeBuilder& field(std::string name, F C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldTraits<F>::name();
    f.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      FieldTraits<F>::load(static_cast<T&>(c).*member, j, ctx);
    };
    f.copy = [member](Component& dst, const Component& src, const CloneMap& map) {
      FieldTraits<F>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, map);
    };
    m_info.fields.push_back(std::move(f));
    return *this;
  }

  template <class C>
  requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, void (C::*fn)()) {
    m_info.methods.push_back(
        MethodInfo{std::move(name), false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C>
  requires std::is_base_of_v<C, T> TypeBuilder& method(std::string name, void (C::*fn)(int)) {
    m_info.methods.push_back(
        MethodInfo{std::move(name), true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }

 private:
  TypeInfo& m_info;
};

template <class T>
void registerComponent(TypeRegistry& registry, std::string name, void (*describe)(TypeBuilder<T>&)) {
  // Registering the same class again (a second app or test program start in
  // one process) is a no-op; a different class under a taken name is
  // refused by add() with one error line.
  if (const TypeInfo* known = registry.named(name); known != nullptr && known->cppType == typeid(T)) return;
  TypeInfo info;
  info.name = std::move(name);
  info.cppType = std::type_index(typeid(T));
  info.steps = stepsOf<T>();
  if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
  TypeInfo& stored = registry.add(std::move(info));
  if (stored.cppType != typeid(T)) return;
  if (describe != nullptr) {
    TypeBuilder<T> b(stored);
    describe(b);
  }
}

}  // namespace engine

// The registration macro of old builds is gone; a file that still uses it
// gets this message instead of a parse error.
#define ENGINE_COMPONENT(Type, Name, Describe)                                                       \
  static_assert(false,                                                                               \
                "ENGINE_COMPONENT is gone: define register<Class>(engine::TypeRegistry&) calling "   \
                "engine::registerComponent, declare it in the folder's <Folder>Types.h and call it " \
                "from the folder's register function");
