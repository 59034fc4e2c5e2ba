#include "platform/engine/LogText.h"

namespace engine {
namespace {

// The length of the UTF-8 sequence at text[at] when it is valid and not a control character, else 0.
std::size_t printableSequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead >= 0x20 && lead < 0x7f) return 1;
  std::size_t length = lead >= 0xf0 && lead < 0xf5   ? 4
                       : lead >= 0xe0                ? 3
                       : lead >= 0xc2 && lead < 0xe0 ? 2
                                                     : 0;
  if (length == 0 || at + length > text.size()) return 0;
  char32_t code = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3f);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  // C1 controls (U+0080-U+009F) act on some terminals; surrogates and overlong forms are not text.
  if (code < least[length] || code < 0xa0 || (code >= 0xd800 && code < 0xe000) || code > 0x10ffff) return 0;
  return length;
}

}  // namespace

std::string logText(std::string_view text, std::size_t maxBytes) {
  std::string out = "\"";
  std::size_t at = 0;
  while (at < text.size() && at < maxBytes) {
    const char c = text[at];
    std::size_t length = 0;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++at;
    } else if (length = printableSequence(text, at); length > 0 && at + length <= maxBytes) {
      out.append(text.substr(at, length));
      at += length;
    } else if (length > 0) {
      break;  // a character the bound would split is left out whole
    } else {
      static const char* const kHex = "0123456789abcdef";
      const auto b = static_cast<unsigned char>(c);
      out += c == '\n'   ? "\\n"
             : c == '\t' ? "\\t"
             : c == '\r' ? "\\r"
                         : std::string{'\\', 'x', kHex[b >> 4], kHex[b & 15]};
      ++at;
    }
  }
  out += '"';
  if (at < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string logPath(const std::filesystem::path& path) { return logText(path.native(), kLogPathBytes); }

}  // namespace engine
