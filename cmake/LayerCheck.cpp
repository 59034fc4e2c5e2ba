// Built twice by CMakeLists.txt, linking whole archives: with the platform
// alone (BUSGAME_PLATFORM_ONLY), and with the game and the platform but not
// the app. The links are the layer check; running it also checks that each
// layer's registration adds what the layer holds.
#include <cstdio>

#include "platform/PlatformTypes.h"
#include "platform/engine/TypeRegistry.h"
#ifndef BUSGAME_PLATFORM_ONLY
#include "ads/AdsTypes.h"
#include "effects/EffectsTypes.h"
#include "gameplay/GameplayTypes.h"
#include "menus/MenuTypes.h"
#include "shop/ShopTypes.h"
#include "world/WorldTypes.h"
#endif

int main() {
  engine::TypeRegistry& registry = engine::TypeRegistry::instance();
  engine::registerPlatformTypes(registry);
  const char* expected[] = {"Rigidbody",   "MeshRenderer",      "Button",
                            "AudioSource", "VehicleController", "Lifetime"};
#ifndef BUSGAME_PLATFORM_ONLY
  registerWorldTypes(registry);
  registerGameplayTypes(registry);
  registerMenuTypes(registry);
  registerShopTypes(registry);
  registerAdsTypes(registry);
  registerEffectsTypes(registry);
  const char* game[] = {"GamePlay", "TraficAI",      "MainMenu",
                        "BodyShop", "AdsManagerKiv", "Camera_SuperHexagon"};
  for (const char* name : game)
    if (registry.find(name) == nullptr) {
      std::fprintf(stderr, "the game's registration does not add '%s'\n", name);
      return 1;
    }
#endif
  for (const char* name : expected)
    if (registry.find(name) == nullptr) {
      std::fprintf(stderr, "the platform's registration does not add '%s'\n", name);
      return 1;
    }
  std::printf("%zu component types registered\n", registry.all().size());
  return 0;
}
