#pragma once
// What the fuzz targets share: the shipped assets, a scratch folder of their own whose assets link to the
// shipped ones (so a fuzzed file can name the real templates, materials and shaders), and a quiet log.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Log.h"
#include "platform/render/RenderAssets.h"

namespace fuzzkit {

// The shipped assets; materials, shaders and textures are found there by name.
inline std::filesystem::path shippedAssets() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::path(BUSGAME_SOURCE_DIR) / "assets";
    engine::RenderAssets::setRoot(d);
    return d;
  }();
  return dir;
}

// <tmp>/busgame-fuzz-<pid>/ with the shipped asset folders linked in; made once per process.
inline const std::filesystem::path& scratchAssets() {
  static const std::filesystem::path dir = [] {
    namespace fs = std::filesystem;
    fs::path d = fs::temp_directory_path() / ("busgame-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    for (const auto& e : fs::directory_iterator(shippedAssets()))
      fs::create_symlink(e.path(), d / e.path().filename());
    return d;
  }();
  return dir;
}

// Writes the input to a file of the scratch assets and returns its path there.
inline std::filesystem::path writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::filesystem::path file = scratchAssets() / name;
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

inline std::string text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Keeps the lines a bad input makes off the terminal, and memory flat over millions of inputs.
class QuietLog {
 public:
  ~QuietLog() { m_capture.clear(); }

 private:
  engine::log::Capture m_capture{true};
};

}  // namespace fuzzkit
