#pragma once
// The keys of engine::Prefs the game reads and writes. Screens hand data to each other only through
// these: a screen writes a key and loads the next scene, which reads it when its objects are created or
// start. Every key is read and written with one kind (int or float); an absent key reads 0 / 0.0.
// Levels are 0-based indices in the store (0..keys::kLastLevelIndex, state/Ranges.h) and shown from 1.

#include <string>
#include <string_view>

namespace keys {

// Progress.

// int: index of the level to play, 0..29; picks the level template of the gameplay scene.
inline constexpr std::string_view CurrentLevel = "CurrentLevel";
// int: highest unlocked level index, 0..29; levels 0..value are playable.
inline constexpr std::string_view LockLevels = "LockLevels";
// int: 1-based number of the level last started or ended, shown on the level selection screen.
inline constexpr std::string_view LastLevel = "LastLevel";
// int: the player's cash; raised by rewarded videos, spent on bus colours, never below 0.
inline constexpr std::string_view HighScore = "HighScore";
// int: spare lives, 0..MaxLifes of Player; the HUD lights value + 1 icons. Kept across levels and runs.
inline constexpr std::string_view Life = "Life";
// int, one key per bus colour 1..5: 1 once bought. Colour 0 is free and has no key.
inline constexpr std::string_view UnlockColor = "UnlockColor";

// The key of bus colour `index`: "UnlockColor" and the index in decimal ("UnlockColor3" for 3).
inline std::string unlockColorKey(int index) { return std::string(UnlockColor) + std::to_string(index); }

// int, one key per level index 0..29: the best stars a completion of the level earned, 1..3; absent
// (0) until it is first completed. Only ever raised.
inline constexpr std::string_view LevelStars = "LevelStars";
// float, one key per level index 0..29: the fastest completed run of the level, seconds from the start
// to the park; absent (0.0) until it is first completed. Only ever lowered.
inline constexpr std::string_view LevelBestSeconds = "LevelBestSeconds";

// The key of level `index`: the name and the index in decimal ("LevelStars4" for level 5).
inline std::string levelStarsKey(int index) { return std::string(LevelStars) + std::to_string(index); }
inline std::string levelBestSecondsKey(int index) {
  return std::string(LevelBestSeconds) + std::to_string(index);
}

// Gameplay memory, meaningful between two loads of the gameplay scene.

// int: parking point chosen by the last fresh level start; the next fresh start picks another.
inline constexpr std::string_view ParkPoint = "ParkPoint";
// int: parking point (not level) index of the level in play, reused by a restart.
inline constexpr std::string_view RestartLevel = "RestartLevel";
// int: 1 = the next gameplay load is a restart and reuses RestartLevel; set back to 0 once used.
inline constexpr std::string_view Restart = "Restart";
// int: copy of CurrentLevel taken at each gameplay start; nothing reads it. Not RestartLevel.
inline constexpr std::string_view restartlevelCopy = "restartlevel";
// int: 1 while the bus is in reverse gear, 0 in drive; reset to 0 at each gameplay start.
inline constexpr std::string_view Rev = "Rev";

// Settings.

// int: steering scheme, 0 = on-screen wheel, 1 = left/right buttons.
inline constexpr std::string_view MyControls = "MyControls";
// int: driving controls layout, 0 = first set, 1 = the "UI2" set; any other value binds none.
inline constexpr std::string_view UIPattern = "UIPattern";
// int: 1 = shadows off, 0 = shadows on.
inline constexpr std::string_view shadow = "shadow";
// int: picture quality, 1 low, 2 medium, 3 high (engine::QualityPreset's level + 1). Absent (0) until
// the first start picks one for the machine; from then on only the player changes it.
inline constexpr std::string_view QualityLevel = "QualityLevel";
// float: steering sensitivity from the settings slider, limited to the slider's range when applied.
inline constexpr std::string_view SteeringMoveValue = "SteeringMoveValue";
// float: global volume 0.0..1.0; the main menu's first run writes 1.0.
inline constexpr std::string_view AudioListenerValue = "AudioListenerValue";

// First-run and one-time flags.

// int: 1 once the main menu has run (its first run also writes the default volume).
inline constexpr std::string_view GameStart = "GameStart";
// int: 1 = the privacy policy was accepted; while 0 the consent panel shows.
inline constexpr std::string_view POLICY = "POLICY";
// int: 1 = a rate button was pressed; while 0 the rate panel opens at each level completion.
inline constexpr std::string_view RateUS = "RateUS";
// int: finished tutorial showings; the tutorial shows while it is 0 or 1. Grows without bound.
inline constexpr std::string_view GSFT = "GSFT";
// int: 1 once the paint shop has been opened.
inline constexpr std::string_view STARTGAME = "STARTGAME";
// int: 1 once a rewarded video of the first ad network failed to load; never reset, never read.
inline constexpr std::string_view RVFail = "RVFail";
// int: flips 0 -> 1 -> 0 on each run of LevelSelection.showadd; nothing else reads it.
inline constexpr std::string_view ads = "ads";

}  // namespace keys
