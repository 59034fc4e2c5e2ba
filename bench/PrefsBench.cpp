// Cost of the store on the main thread. Targets: a committed write p99 <= 100 us and p99.9 <= 2 ms during
// play, with the checkpoint policy the game runs (one at each scene load); a read <= 1 us.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Prefs.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;

// A store in a fresh folder under /tmp, removed afterwards.
class TempStore {
 public:
  TempStore() {
    std::string pattern = "/tmp/prefs-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
    Prefs::open(m_dir);
  }
  ~TempStore() {
    Prefs::close();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;
  bool onFile() const { return !Prefs::path().empty(); }

 private:
  fs::path m_dir;
};

constexpr std::array<std::string_view, 8> kWrittenKeys = {
    keys::CurrentLevel, keys::LockLevels, keys::LastLevel, keys::HighScore,
    keys::Life,         keys::ParkPoint,  keys::Restart,   keys::RestartLevel};

double percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  std::size_t index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
  return sorted[index];
}

constexpr int kWrites = 10000;

// 10,000 committed setInt calls over the keys a level writes, timed one by one. Every `writesPerScene`
// writes a scene loads, which checkpoints the store as the World does (timed apart: a scene load is not a
// frame of play); with 0 no scene loads at all, so only the backstop checkpoint can run.
void committedWrites(benchmark::State& state, int writesPerScene) {
  TempStore store;
  if (!store.onFile()) {
    state.SkipWithError("no store file could be opened under /tmp");
    return;
  }
  std::vector<double> micros;
  std::vector<double> checkpointMicros;
  micros.reserve(kWrites);
  for (auto _ : state) {
    micros.clear();
    checkpointMicros.clear();
    for (int i = 0; i < kWrites; ++i) {
      const auto start = std::chrono::steady_clock::now();
      Prefs::setInt(kWrittenKeys[static_cast<std::size_t>(i) % kWrittenKeys.size()], i);
      const auto end = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      if (writesPerScene > 0 && (i + 1) % writesPerScene == 0) {
        const auto loadStart = std::chrono::steady_clock::now();
        Prefs::checkpoint();
        checkpointMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - loadStart).count());
      }
    }
  }
  std::sort(micros.begin(), micros.end());
  std::sort(checkpointMicros.begin(), checkpointMicros.end());
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["p999_us"] = percentile(micros, 0.999);
  state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();
  if (!checkpointMicros.empty()) {
    state.counters["checkpoint_p50_us"] = percentile(checkpointMicros, 0.50);
    state.counters["checkpoint_max_us"] = checkpointMicros.back();
  }
}

// About what a level writes between two scene loads (progress, lives, score, restart keys).
void BM_PrefsCommittedWrite_SceneEvery20Writes(benchmark::State& state) { committedWrites(state, 20); }
BENCHMARK(BM_PrefsCommittedWrite_SceneEvery20Writes)->Iterations(1)->Unit(benchmark::kMillisecond);

// The worst a player can do: 10,000 writes in one scene.
void BM_PrefsCommittedWrite_NoSceneLoad(benchmark::State& state) { committedWrites(state, 0); }
BENCHMARK(BM_PrefsCommittedWrite_NoSceneLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PrefsCommittedFloatWrite(benchmark::State& state) {
  TempStore store;
  float value = 0.0f;
  for (auto _ : state) {
    Prefs::setFloat(keys::SteeringMoveValue, value);
    value += 0.25f;
  }
}
BENCHMARK(BM_PrefsCommittedFloatWrite)->Unit(benchmark::kMicrosecond);

// Reads go to the in-memory copy; the store holds a realistic number of keys.
void BM_PrefsRead(benchmark::State& state) {
  TempStore store;
  for (int i = 0; i < 30; ++i) Prefs::setInt("Key" + std::to_string(i), i);
  for (std::string_view key : kWrittenKeys) Prefs::setInt(key, 1);
  Prefs::setFloat(keys::AudioListenerValue, 1.0f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Prefs::getInt(keys::HighScore));
    benchmark::DoNotOptimize(Prefs::getFloat(keys::AudioListenerValue));
    benchmark::DoNotOptimize(Prefs::getInt(keys::POLICY, 0));  // absent
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PrefsRead);

}  // namespace
