#pragma once
// Outside text in a log line: a path, an SQLite message, an address, a key read from a data file. The
// one rule every such line follows, so a name holding a newline cannot forge a line of its own and an
// escape sequence cannot reach the terminal: the text is quoted, quotes and backslashes are escaped,
// control bytes (C0, DEL, C1) and invalid UTF-8 are written as \n, \t, \r or \xHH, and a text longer
// than maxBytes is cut there with its full length given ("..." (812 bytes)).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The default bound keeps a line readable; paths get more room, as a data folder may be deep.
inline constexpr std::size_t kLogTextBytes = 64;
inline constexpr std::size_t kLogPathBytes = 256;
// A message built from a data file (a load error naming a file, a JSON path and a key).
inline constexpr std::size_t kLogMessageBytes = 400;

std::string logText(std::string_view text, std::size_t maxBytes = kLogTextBytes);
std::string logPath(const std::filesystem::path& path);

}  // namespace engine
