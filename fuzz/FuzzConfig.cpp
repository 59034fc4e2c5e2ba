// The settings file (--config FILE), read as the game reads it: any bytes give a Config or a ConfigError.

#include "FuzzKit.h"
#include "app/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::QuietLog quiet;
  const auto file = fuzzkit::writeInput("fuzz_config.json", data, size);
  try {
    app::Config::load(file, fuzzkit::scratchAssets());
  } catch (const app::ConfigError&) {
  }
  return 0;
}
