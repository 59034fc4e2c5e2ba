#pragma once
// The screens' scene names, as the ad code routes rewards by them.

#include <string_view>

namespace rewardscenes {

inline constexpr std::string_view LevelSelection = "LevelSelection";
inline constexpr std::string_view GamePlay = "GamePlay";
inline constexpr std::string_view BodyShop = "BodyShop";

}  // namespace rewardscenes
