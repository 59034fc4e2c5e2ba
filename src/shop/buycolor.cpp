/*
 * Takes the swatch's state from the store once, at start: a stored 1 clears Locked and hides the
 * lock overlay, any other value leaves it locked.
 */
#include "shop/buycolor.h"

#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/TypeRegistry.h"
#include "shop/ShopTypes.h"

void buycolor::start() {
  const bool bought = engine::Prefs::getInt(Unlock) == 1;
  Locked = !bought;
  if (bought) unlocking();
}

// Changes the overlay alone; Locked and the stored value are not touched here.
void buycolor::unlocking() { object().child(0)->setActive(false); }

namespace {
void describe(engine::TypeBuilder<buycolor>& t) {
  t.field("Locked", &buycolor::Locked).field("price", &buycolor::price).field("Unlock", &buycolor::Unlock);
  t.method("unlocking", &buycolor::unlocking);
}
}  // namespace
void registerBuycolor(engine::TypeRegistry& registry) {
  engine::registerComponent<buycolor>(registry, "buycolor", describe);
}
