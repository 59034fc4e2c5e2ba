/*
 * Hands one registry to the register function of each paint shop class.
 */
#include "shop/ShopTypes.h"

void registerShopTypes(engine::TypeRegistry& registry) {
  registerBodyShop(registry);
  registerBuycolor(registry);
  registerShowcaseTurn(registry);
  registerTimedFill(registry);
}
