#pragma once
// Generated content (the sprite atlas, synthesised sounds, generated
// textures) kept in the data folder, so a start does not make it again:
// one file per item, <folder>/<kind>.bin, holding the key it was made
// under. The key is a hash of the generator's inputs: the program that
// holds the generators (host::buildIdentity: the GNU build id on the
// desktop, so any new build makes everything once more) and what the caller
// adds (names, sizes). A file that is
// missing, damaged or of another key reads as nothing and is made and
// written again; a cache that cannot be written only costs the next start
// the time to make it.
//
// Off until the app gives it a folder (tests and benchmarks make their
// content every time). Readers and writers may be on several threads.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class AssetCache {
 public:
  static void setFolder(const std::filesystem::path& folder);  // empty: off
  static const std::filesystem::path& folder();
  static bool enabled() { return !folder().empty(); }

  // The program's part of every key; 0 when the build has no identity (the cache is then off).
  static std::uint64_t programKey();
  // FNV-1a, to fold the caller's inputs into a key.
  static std::uint64_t hash(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);
  static std::uint64_t key(std::string_view inputs) { return hash(inputs, programKey()); }

  static std::optional<std::vector<std::uint8_t>> read(std::string_view kind, std::uint64_t key);
  // False (nothing said beyond a warning once) when it cannot be written.
  static bool write(std::string_view kind, std::uint64_t key, const std::vector<std::uint8_t>& bytes);
};

}  // namespace engine
