// UI text without GL: the time FontFace takes to lay out and draw one label
// (the coverage image the text cache uploads), at the sizes a 1280 x 720
// screen draws labels at. Each iteration draws a label whose text differs
// from the one before (a counter, as the HUD's cash and timer do), so the
// layout and the image are made afresh while glyphs drawn before are reused,
// as in play. BM_TextLabelFirstDraw opens the face anew each time: a label
// whose glyphs were never drawn at its size.
//
// Run with `build-rel/busgame_bench --benchmark_filter=Text`.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/ui/FontFace.h"
#include "platform/ui/UiSystem.h"

namespace {

std::filesystem::path shippedFont() {
  return std::filesystem::path(BUSGAME_SOURCE_DIR) / "assets" / engine::UiSystem::Settings().fontPath;
}

std::string label(long long n) {
  return n % 2 != 0
             ? "Cash " + std::to_string(n * 37)
             : "Level " + std::to_string(n % 30 + 1) + " is locked: finish the levels before it first.";
}

void BM_TextLabel(benchmark::State& state) {
  engine::FontFace face(shippedFont());
  if (face.empty()) state.SkipWithError(face.error().c_str());
  const int px = int(state.range(0));
  long long n = 0;
  for (auto _ : state) {
    engine::TextBitmap image = face.render(label(n++), px, 500, engine::TextAlignment::Center);
    benchmark::DoNotOptimize(image.coverage.data());
  }
}
BENCHMARK(BM_TextLabel)->Arg(16)->Arg(27)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_TextLabelFirstDraw(benchmark::State& state) {
  const int px = int(state.range(0));
  long long n = 0;
  for (auto _ : state) {
    engine::FontFace face(shippedFont());
    engine::TextBitmap image = face.render(label(n++), px, 500, engine::TextAlignment::Center);
    benchmark::DoNotOptimize(image.coverage.data());
  }
}
BENCHMARK(BM_TextLabelFirstDraw)->Arg(27)->Unit(benchmark::kMicrosecond);

}  // namespace
