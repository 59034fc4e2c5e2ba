#pragma once
// A list of calls a widget makes when something happens (a click, a new
// slider value, a scroll): bindings from scene data, "on click ->
// GamePlay.PauseBtn" or "-> LevelSelection.CurrentLevel(7)", and listeners
// added by code.
//
// Scene data: [{"target": "Canvas/Controller", "component": "GamePlay",
// "method": "PauseBtn"}, {..., "method": "CurrentLevel", "arg": 7}]. The
// loader checks the target, the component type, the method and its argument
// count, so a typo is a load error naming the file and the JSON path.

#include <functional>
#include <optional>
#include <string>
#include <vector>

// clang-format off
// Fields.h needs Object complete.
#include "platform/engine/Object.h"
#include "platform/engine/Fields.h"
// clang-format on
#include "platform/engine/Handle.h"

namespace engine {

class World;

class UiEvent {
 public:
  struct Binding {
    Ref<Object> target;
    std::string targetPath;  // as written in the file, for log lines
    std::string component;
    std::string method;
    std::optional<int> arg;
  };

  // Runs each binding on the first component of its type on the target, then
  // each listener, every call inside the engine's error boundary: a missing
  // target or a throwing handler logs one line and the others still run.
  void invoke(World& world) const;

  // Listeners belong to the running code: copies of the object do not get them.
  void addListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }
  void removeAllListeners() { m_listeners.clear(); }

  const std::vector<Binding>& bindings() const { return m_bindings; }
  std::size_t listenerCount() const { return m_listeners.size(); }
  bool empty() const { return m_bindings.empty() && m_listeners.empty(); }

 private:
  friend struct FieldTraits<UiEvent>;
  std::vector<Binding> m_bindings;
  std::vector<std::function<void()>> m_listeners;
};

template <>
struct FieldTraits<UiEvent> {
  static const char* name() { return "event"; }
  static void load(UiEvent& out, const nlohmann::json& j, LoadContext& ctx);
  static void copy(UiEvent& dst, const UiEvent& src, const CloneMap& map);
};

}  // namespace engine
