// Writes the game's icon as PNG files for the desktop, one per size:
//   busgame_icon DIR SIZE...   ->   DIR/<SIZE>.png
// The build runs it; the install puts the files in the hicolor icon theme.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/AppIcon.h"
#include "platform/render/ImageFile.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "%s: an icon size is 16..1024, got '%s'\n", argv[0], argv[i]);
      return 2;
    }
    const auto top = content::paintAppIcon(size);
    engine::PixelImage image{size, size, std::vector<std::uint8_t>(top.size())};
    const std::size_t row = std::size_t(size) * 4;
    for (int y = 0; y < size; ++y)  // the file writer takes the bottom row first
      std::copy_n(top.begin() + std::ptrdiff_t(row * std::size_t(y)), row,
                  image.rgba.begin() + std::ptrdiff_t(row * std::size_t(size - 1 - y)));
    const auto file = dir / (std::to_string(size) + ".png");
    if (!engine::ImageFile::writePng(file, image)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
      return 1;
    }
  }
  return 0;
}
