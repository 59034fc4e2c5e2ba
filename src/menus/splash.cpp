#include "menus/splash.h"

#include "menus/MenuTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/World.h"

void splash::start() { invoke("loadlevel", time); }

void splash::loadlevel() { world().loadScene("MainMenu"); }

void describeSplash(engine::TypeBuilder<splash>& t) {
  t.field("time", &splash::time);
  // Registered so the timed call can find it by name; no control binds it.
  t.method("loadlevel", &splash::loadlevel);
}
void registerSplash(engine::TypeRegistry& registry) {
  engine::registerComponent<splash>(registry, "splash", describeSplash);
}
