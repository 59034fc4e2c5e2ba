/*
 * Decodes whole image files into RGBA bytes and encodes such bytes as PNG, leaving the codec work
 * to stb. The codecs are built without stdio, so both directions pass through a memory buffer: a
 * file is read in full before decoding, and a PNG is encoded in full before the output file is
 * opened. Each direction sets its own row flip, so an image written and read back keeps its row
 * order.
 */
#include "platform/render/ImageFile.h"

#include <cstring>
#include <fstream>
#include <iterator>

// The stb image codecs, compiled here with internal linkage so no other
// file of the program can clash with them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

std::optional<PixelImage> ImageFile::read(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open the file";
    return std::nullopt;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int w = 0, h = 0, channels = 0;
  stbi_set_flip_vertically_on_load(1);
  // The final 4 makes the decoder expand greyscale and RGB files to four channels, which the copy
  // below counts on; channels receives the file's own count.
  unsigned char* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (data == nullptr) {
    if (error) *error = std::string("not a readable image (") + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  PixelImage image;
  image.width = w;
  image.height = h;
  // The pixels belong to stb, so they are copied before being freed. A 2 by 3 image copies 2 * 3 *
  // 4 = 24 bytes.
  image.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return image;
}

bool ImageFile::writePng(const std::filesystem::path& file, const PixelImage& image) {
  // The encoder takes a bare pointer and trusts the dimensions, so a shorter vector would be read
  // past its end.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return false;
  std::vector<char> encoded;
  // stb takes a plain function pointer, so the lambda captures nothing and gets the vector through
  // context.
  auto sink = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<char>*>(context);
    out->insert(out->end(), static_cast<char*>(data), static_cast<char*>(data) + size);
  };
  // Rows are stored bottom first; PNG wants the top row first.
  stbi_flip_vertically_on_write(1);
  if (stbi_write_png_to_func(sink, &encoded, image.width, image.height, 4, image.rgba.data(),
                             image.width * 4) == 0)
    return false;
  // Opened only after encoding succeeds, so a failed encode leaves an existing file as it was.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
  return static_cast<bool>(out);
}

}  // namespace engine
