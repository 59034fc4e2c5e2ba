/*
 * Shades every cell by its room first, then paints the planned way and the driven one over it, so
 * the later paint wins where they share a cell, and saves the pixels as a PNG.
 */
#include "gameplay/autopilot/MapPicture.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/ImageFile.h"

namespace autopilot {

bool writeMapPicture(const std::filesystem::path& file, const OccupancyGrid& grid, const Path& planned,
                     const std::vector<glm::vec2>& driven) {
  engine::PixelImage image;
  image.width = grid.columns();
  image.height = grid.rows();
  image.rgba.assign(std::size_t(image.width) * image.height * 4, 255);
  // Rows are stored bottom first, so the grid's first row (least Z, south)
  // is the picture's bottom and north is up.
  auto put = [&](glm::vec2 p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const int i = int((p.x - grid.min().x) / grid.cell()), j = int((p.y - grid.min().y) / grid.cell());
    if (i < 0 || j < 0 || i >= image.width || j >= image.height) return;
    std::uint8_t* px = &image.rgba[(std::size_t(j) * image.width + i) * 4];
    px[0] = r, px[1] = g, px[2] = b, px[3] = 255;
  };
  for (int j = 0; j < image.height; ++j)
    for (int i = 0; i < image.width; ++i) {
      const glm::vec2 p = grid.min() + (glm::vec2(i, j) + 0.5f) * grid.cell();
      const float room = grid.clearance(p);
      // Room is capped at 3 m, so free cells run from 120 to 255: 1.5 m gives 120 + 67 = 187. The
      // jump up from 0 keeps even the tightest free cell apart from a taken one.
      const auto shade = std::uint8_t(grid.taken(p) ? 0 : 120 + int(std::min(room, 3.f) / 3.f * 135.f));
      put(p, shade, shade, shade);
    }
  for (const PathPoint& p : planned)
    p.direction > 0 ? put(p.pose.position(), 40, 80, 255) : put(p.pose.position(), 230, 30, 30);
  for (glm::vec2 p : driven) put(p, 20, 170, 40);
  return engine::ImageFile::writePng(file, image);
}

}  // namespace autopilot
