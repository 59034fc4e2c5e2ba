#pragma once
// Reading and writing image files (PNG, JPEG, ...) as 8-bit RGBA rows from
// bottom to top, the way GL stores textures and framebuffers.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, bottom row first
};

class ImageFile {
 public:
  // Nothing when the file is missing or not an image; `error` says why.
  static std::optional<PixelImage> read(const std::filesystem::path& file, std::string* error = nullptr);
  static bool writePng(const std::filesystem::path& file, const PixelImage& image);
};

}  // namespace engine
