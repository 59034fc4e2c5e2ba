/*
 * Turns three argument-free methods into setActive calls on the component's own object and
 * registers them by name.
 */
#include "platform/engine/ActiveSwitch.h"

#include "platform/engine/EngineTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"

namespace engine {

void ActiveSwitch::Show() { object().setActive(true); }
void ActiveSwitch::Hide() { object().setActive(false); }
void ActiveSwitch::Toggle() { object().setActive(!object().activeSelf()); }

namespace {
// UI events name these strings, so renaming one breaks the scenes that use it.
void describe(TypeBuilder<ActiveSwitch>& t) {
  t.method("Show", &ActiveSwitch::Show)
      .method("Hide", &ActiveSwitch::Hide)
      .method("Toggle", &ActiveSwitch::Toggle);
}
}  // namespace

}  // namespace engine

// Members of the unnamed namespace are visible in engine, so engine::describe resolves here.
void engine::registerActiveSwitch(engine::TypeRegistry& registry) {
  engine::registerComponent<engine::ActiveSwitch>(registry, "ActiveSwitch", engine::describe);
}
