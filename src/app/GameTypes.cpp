/*
 * Fills the shared type registry with the platform's component types, then with those of each game
 * folder through one call per folder, and ends with the generated content, which is registered
 * without the registry.
 */
#include "app/GameTypes.h"

#include "ads/AdsTypes.h"
#include "content/GameContent.h"
#include "effects/EffectsTypes.h"
#include "gameplay/GameplayTypes.h"
#include "menus/MenuTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/engine/TypeRegistry.h"
#include "shop/ShopTypes.h"
#include "world/WorldTypes.h"

void app::registerGame() {
  engine::TypeRegistry& registry = engine::TypeRegistry::instance();
  engine::registerPlatformTypes(registry);
  registerWorldTypes(registry);
  registerGameplayTypes(registry);
  registerMenuTypes(registry);
  registerShopTypes(registry);
  registerAdsTypes(registry);
  registerEffectsTypes(registry);
  content::GameContent::registerAll();
}
