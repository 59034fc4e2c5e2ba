/*
 * Loads, copies and runs the calls attached to a UI event. Loading checks each call against the
 * type registry and then binds its target, either at once or through a callback when the object
 * cannot be resolved yet. Invoking looks up the component and method again by name, so a binding
 * holds no pointer to either. Bindings run first, then the listeners added by code.
 */
#include "platform/ui/UiEvent.h"

#include "platform/engine/Log.h"
#include "platform/engine/LogText.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// Compares the exact type name, so a component of a derived type does not match its base's name.
// With several of the same type, the first in the object's list wins.
Component* componentNamed(Object& o, const std::string& typeName) {
  for (const auto& c : o.components())
    if (c->type().name == typeName) return c.get();
  return nullptr;
}

// Gives the choices for a load error, such as "PauseBtn(), CurrentLevel(int)".
std::string methodList(const TypeInfo& type) {
  std::string s;
  for (const auto& m : type.methods) s += (s.empty() ? "" : ", ") + m.name + (m.takesInt ? "(int)" : "()");
  return s.empty() ? "none" : s;
}

std::string callText(const UiEvent::Binding& b) {
  return b.component + "." + b.method + (b.arg ? "(" + std::to_string(*b.arg) + ")" : "");
}

}  // namespace

void UiEvent::invoke(World& world) const {
  // Handlers may add or remove listeners of this very event.
  const auto bindings = m_bindings;
  const auto listeners = m_listeners;
  for (const auto& b : bindings) {
    Object* o = b.target.get();
    Component* c = o ? componentNamed(*o, b.component) : nullptr;
    // The target or its component may have gone since loading; the log line tells the two cases
    // apart, and the loop goes on to the next binding.
    if (c == nullptr) {
      log::error("UI event " + callText(b) + ": " +
                 (o ? "'" + o->path() + "' has no " + b.component : "no object '" + b.targetPath + "'"));
      continue;
    }
    const MethodInfo* m = c->type().findMethod(b.method);
    if (m == nullptr) {
      log::error("UI event: " + logText(b.component) + " has no method " + logText(b.method));
      continue;
    }
    // Every method is called with an int; the 0 stands in for methods that take none.
    int arg = b.arg.value_or(0);
    world.guarded(c, b.method.c_str(), [&] { m->call(*c, arg); });
  }
  for (const auto& fn : listeners) world.guarded(nullptr, "UI event listener", fn);
}

void FieldTraits<UiEvent>::load(UiEvent& out, const nlohmann::json& j, LoadContext& ctx) {
  // Listeners are left alone, and a null value simply means no bindings.
  out.m_bindings.clear();
  if (j.is_null()) return;
  if (!j.is_array())
    ctx.fail(
        "expected a list of calls [{\"target\": \"Path\", \"component\": \"Type\", \"method\": \"Name\"}]");
  // Sized once: the deferred target fixups below keep pointers into it.
  out.m_bindings.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    ctx.push(i);
    const auto& e = j[i];
    UiEvent::Binding& b = out.m_bindings[i];
    if (!e.is_object()) ctx.fail("expected {\"target\": ..., \"component\": ..., \"method\": ...}");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
        ctx.push(it.key());
        ctx.fail("unknown key '" + it.key() + "' (a call has target, component, method and an optional arg)");
      }
    // This has to precede the lookups below: indexing a const JSON object with a missing key is
    // undefined behaviour.
    for (const char* key : {"target", "component", "method"})
      if (!e.contains(key)) ctx.fail(std::string("a call needs \"") + key + "\"");

    ctx.push("component");
    FieldTraits<std::string>::load(b.component, e["component"], ctx);
    // The component is resolved before the method and the target, as both checks depend on it. The
    // code relies on fail() not returning, since `type` is dereferenced right after.
    const TypeInfo* type = TypeRegistry::instance().find(b.component);
    if (type == nullptr) ctx.fail("unknown component type '" + b.component + "'");
    ctx.pop();

    ctx.push("method");
    FieldTraits<std::string>::load(b.method, e["method"], ctx);
    const MethodInfo* m = type->findMethod(b.method);
    if (m == nullptr)
      ctx.fail(b.component + " has no method '" + b.method + "' (it has: " + methodList(*type) + ")");
    ctx.pop();

    if (e.contains("arg")) {
      ctx.push("arg");
      int arg = 0;
      FieldTraits<int>::load(arg, e["arg"], ctx);
      // The argument must match the method in both directions: one that is not wanted is an error,
      // and so is one that is missing.
      if (!m->takesInt) ctx.fail(b.component + "." + b.method + " takes no argument");
      b.arg = arg;
      ctx.pop();
    } else if (m->takesInt) {
      ctx.fail(b.component + "." + b.method + " takes an int: add \"arg\"");
    }

    ctx.push("target");
    if (e["target"].is_string()) b.targetPath = e["target"].get<std::string>();
    bool deferred = false;
    // The callback may run after this pass of the loop has ended, so it holds the binding's
    // address by value. It holds ctx by reference, so ctx must outlive every deferred callback.
    UiEvent::Binding* slot = &b;
    auto assign = [slot, &ctx](Object* o) {
      if (o == nullptr) ctx.fail("a call needs a target object");
      if (componentNamed(*o, slot->component) == nullptr)
        ctx.fail("object '" + o->name() + "' has no " + slot->component);
      slot->target = Ref<Object>(o);
      if (slot->targetPath.empty()) slot->targetPath = o->name();
    };
    Object* now = resolveObjectField(e["target"], ctx, deferred, assign);
    // When resolution is deferred, `now` is not the answer yet, and assigning it would report a
    // missing target.
    if (!deferred) assign(now);
    // Two pops: one for "target", one for the list index pushed at the top of the loop.
    ctx.pop();
    ctx.pop();
  }
}

void FieldTraits<UiEvent>::copy(UiEvent& dst, const UiEvent& src, const CloneMap& map) {
  dst.m_bindings = src.m_bindings;
  // Targets go through the clone map, while the path, names and argument are copied as they are.
  // The destination's own listeners stay.
  for (auto& b : dst.m_bindings) b.target = map.remap(b.target);
}

}  // namespace engine
