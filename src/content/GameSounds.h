#pragma once
// The game's sounds, made by code with the clip synthesiser's toolkit, so
// there are no sound files to ship or lose: "engine" (loop), "horn",
// "crash1".."crash7", "warning" (loop), "finish", "start", "life", "cash",
// "color", "click", "music" (loop). Loops are built from whole cycles, or
// wrap their tails around, so they repeat without a click. Scene files name
// them ("clip": "horn").

namespace content {

class GameSounds {
 public:
  static constexpr int kCrashVariants = 7;
  // Hands every clip maker to engine::ClipSynth; GameContent calls it once.
  static void registerAll();
};

}  // namespace content
