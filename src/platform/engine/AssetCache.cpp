/*
 * Keeps one file per kind and gives its bytes back only when magic, key, length and checksum all
 * agree; any mismatch reads as nothing. read and write both begin with the folder and give up when
 * it is empty, which is also what setFolder leaves when the program key is 0. They must agree on
 * the layout: 24 bytes of header, the payload, then 8 bytes of checksum.
 */
#include "platform/engine/AssetCache.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/host/BuildIdentity.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'B', 'G', 'C', 'A', 'C', 'H', 'E', '1'};

struct State {
  std::mutex mutex;
  std::filesystem::path folder;
  std::atomic<bool> warned{false};
};
State& state() {
  static State s;
  return s;
}

// Lowest byte first whatever the machine: 0x0102 is stored as 02 01 and six zeros, and get64
// reverses it.
void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint64_t get64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= std::uint64_t(p[i]) << (8 * i);
  return v;
}
// Eight bytes a step: a damaged file is found without slowing a start.
std::uint64_t checksum(const std::vector<std::uint8_t>& bytes) {
  // The length is part of the start value, so it counts towards the sum as well as the bytes.
  std::uint64_t h = 14695981039346656037ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    h = (h ^ word) * 1099511628211ull;
    // Multiplying carries changes only upwards; the shift brings high bits back down so that they
    // affect the low ones in the next step.
    h ^= h >> 29;
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

}  // namespace

void AssetCache::setFolder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().folder = programKey() != 0 ? folder : std::filesystem::path();
}

const std::filesystem::path& AssetCache::folder() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().folder;
}

std::uint64_t AssetCache::programKey() {
  static const std::uint64_t key = [] {
    const std::string& identity = host::buildIdentity();
    return identity.empty() ? std::uint64_t(0) : hash(identity);
  }();
  return key;
}

std::uint64_t AssetCache::hash(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (char c : bytes) {
    // Without the cast a negative char would be sign-extended and flip the upper bits as well,
    // giving other keys where char is signed.
    h ^= static_cast<std::uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::optional<std::vector<std::uint8_t>> AssetCache::read(std::string_view kind, std::uint64_t key) {
  const std::filesystem::path dir = folder();
  if (dir.empty()) return std::nullopt;
  // Opened at the end so that tellg gives the file's length.
  std::ifstream in(dir / (std::string(kind) + ".bin"), std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff length = in.tellg();
  // 32 is header plus checksum, the size of a file with an empty payload. It also keeps the
  // subtraction below from wrapping.
  if (length < 32) return std::nullopt;
  in.seekg(0);
  // magic, key, size, payload, checksum of the payload; the payload is read
  // straight into what is returned (the atlas is megabytes: no second copy).
  std::uint8_t head[24];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  if (std::memcmp(head, kMagic, 8) != 0 || get64(head + 8) != key) return std::nullopt;
  const std::uint64_t size = get64(head + 16);
  // Compared before the vector is made, so a damaged size field cannot ask for a huge allocation.
  if (size != static_cast<std::uint64_t>(length) - 32) return std::nullopt;
  std::vector<std::uint8_t> payload(static_cast<std::size_t>(size));
  std::uint8_t sum[8];
  if (!in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(size)) ||
      !in.read(reinterpret_cast<char*>(sum), sizeof sum))
    return std::nullopt;
  if (checksum(payload) != get64(sum)) return std::nullopt;
  return payload;
}

bool AssetCache::write(std::string_view kind, std::uint64_t key, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path dir = folder();
  if (dir.empty()) return false;
  std::vector<std::uint8_t> file(kMagic, kMagic + 8);
  put64(file, key);
  put64(file, bytes.size());
  file.insert(file.end(), bytes.begin(), bytes.end());
  put64(file, checksum(bytes));
  std::error_code ec;
  // A failure here stays in ec, which skips the rename and leads to the clean-up below.
  std::filesystem::create_directories(dir, ec);
  // Written aside and renamed over: a reader never sees half a file.
  const auto target = dir / (std::string(kind) + ".bin");
  auto temp = target;
  // The process id and the kind keep other processes and other kinds from writing to the same
  // temporary name.
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(std::hash<std::string_view>{}(kind));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    // exchange returns the old value, so just one caller sees false and logs.
    if (!state().warned.exchange(true))
      log::warning("cannot write the generated-content cache in " + dir.string() +
                   "; it is made again at the next start");
    return false;
  }
  return true;
}

}  // namespace engine
