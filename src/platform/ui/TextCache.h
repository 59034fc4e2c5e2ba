#pragma once
// Text images for the UI: one GL texture per label, drawn by the label's
// FontFace when its text, pixel size, style or wrap width changes and kept
// until then. Glyphs are white with premultiplied alpha, so the label's colour is
// a vertex tint and changing it costs nothing. Labels not drawn for a while
// (hidden panels, destroyed objects) give their texture back.
// Needs a current GL context for every call.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/ui/FontFace.h"
#include "platform/ui/Text.h"

namespace engine {

struct TextImage {
  unsigned texture = 0;
  int width = 0;
  int height = 0;
};

class TextCache {
 public:
  TextCache(std::filesystem::path regularFont, std::filesystem::path boldFont);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Null when the font cannot be opened (logged once) or the text is empty.
  const TextImage* get(const Text& text, int pixelSize, int wrapWidth, long long frame);
  // Frees the textures of labels not drawn in the last `idleFrames` frames.
  void sweep(long long frame, long long idleFrames = 300);
  void release();
  std::size_t size() const { return m_entries.size(); }
  // Texture builds so far (tests check that a steady label builds once).
  long long builds() const { return m_builds; }

 private:
  struct Entry {
    std::string text;
    int pixelSize = 0;
    int wrapWidth = 0;
    bool bold = false;
    TextAlignment alignment = TextAlignment::Center;
    TextImage image;
    long long lastUsed = 0;
  };
  FontFace* face(bool bold);
  bool build(Entry& e);

  std::filesystem::path m_regular;
  std::filesystem::path m_bold;
  // Opened on first use; every size of a face reads from one mapping of its file.
  std::unique_ptr<FontFace> m_regularFace;
  std::unique_ptr<FontFace> m_boldFace;
  bool m_fontFailed = false;
  std::unordered_map<std::uint64_t, Entry> m_entries;
  long long m_builds = 0;
};

}  // namespace engine
