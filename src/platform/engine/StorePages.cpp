/*
 * Recovers table rows from the raw bytes of an SQLite file without going through SQLite, so damage
 * in one page does not stop the others from being read. scanLeafPages loads the file and its
 * write-ahead log into memory and hands both to a Scanner. The Scanner works out the page size,
 * lets committed log images stand in for the file's pages, marks the free pages, then walks the
 * rest in page order. Each table leaf is split into cells, each cell's payload is gathered and
 * decoded as a record, and whatever fails a bounds check is counted, not returned.
 */
#include "platform/engine/StorePages.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> readAll(const fs::path& file, std::size_t maxBytes) {
  // The error_code overload makes a missing or inaccessible file an empty result instead of an
  // exception, and the size is checked before anything is loaded.
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec || size > maxBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t be16(const unsigned char* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// A varint of the file format at p (1..9 bytes, before end). Returns its length, 0 when it runs past end.
std::size_t varint(const unsigned char* p, const unsigned char* end, std::uint64_t* value) {
  // Each of the first eight bytes adds seven bits, and a clear high bit ends the number; a ninth
  // byte gives all eight of its bits, making 64. For example 0x81 0x00 gives 1, then 1 * 128 + 0 =
  // 128, with length 2.
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    if (i == 8) {
      *value = (v << 8) | p[i];
      return 9;
    }
    v = (v << 7) | (p[i] & 0x7f);
    if ((p[i] & 0x80) == 0) {
      *value = v;
      return i + 1;
    }
  }
  return 0;
}

// The page size the header gives, or 0 when it gives none the format allows.
std::uint32_t headerPageSize(const std::string& file) {
  // The 16 bytes compared include the literal's terminating zero, which is part of the file's
  // signature.
  if (file.size() < 100 || std::memcmp(file.data(), "SQLite format 3", 16) != 0) return 0;
  const std::uint32_t size = be16(reinterpret_cast<const unsigned char*>(file.data()) + 16);
  // 65536 does not fit in the two-byte field, so the format writes it as 1.
  if (size == 1) return 65536;
  return size >= 512 && size <= 32768 && (size & (size - 1)) == 0 ? size : 0;
}

// The newest committed image of each page in a valid log of the same page size, as SQLite reads it.
std::unordered_map<std::uint32_t, std::size_t> logPages(const std::string& log, std::uint32_t pageSize,
                                                        std::uint32_t* pagesAfterCommit) {
  std::unordered_map<std::uint32_t, std::size_t> committed;
  if (log.size() < 32) return committed;
  const auto* h = reinterpret_cast<const unsigned char*>(log.data());
  const std::uint32_t magic = be32(h);
  if ((magic != 0x377f0682 && magic != 0x377f0683) || be32(h + 8) != pageSize) return committed;
  // The low bit of the magic number tells in which byte order the checksum reads its words; the
  // stored fields themselves are big-endian either way.
  const bool bigEndian = (magic & 1) != 0;
  std::uint32_t s0 = 0, s1 = 0;
  // The sums s0 and s1 run on from the header through every frame, so a frame verifies only if all
  // before it did. That is why the first mismatch ends the walk.
  auto sum = [&](const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::uint32_t a, b;
      if (bigEndian) {
        a = be32(p + i);
        b = be32(p + i + 4);
      } else {
        std::memcpy(&a, p + i, 4);
        std::memcpy(&b, p + i + 4, 4);
      }
      s0 += a + s1;
      s1 += b + s0;
    }
  };
  sum(h, 24);
  if (s0 != be32(h + 24) || s1 != be32(h + 28)) return committed;
  std::unordered_map<std::uint32_t, std::size_t> pending;
  for (std::size_t at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
    const unsigned char* frame = h + at;
    if (std::memcmp(frame + 8, h + 16, 8) != 0) break;  // a frame of an earlier run of the log
    sum(frame, 8);
    sum(frame + 24, pageSize);
    if (s0 != be32(frame + 16) || s1 != be32(frame + 20)) break;
    // Frames wait in pending until one carries a nonzero page count, which marks a commit. With
    // frames for page 3, page 5 (commit) and page 3 again, the last is dropped and page 3 keeps
    // its first image. Offsets point past the 24-byte frame header.
    pending[be32(frame)] = at + 24;
    if (const std::uint32_t pages = be32(frame + 4); pages != 0) {
      for (const auto& [page, offset] : pending) committed[page] = offset;
      pending.clear();
      *pagesAfterCommit = pages;
    }
  }
  return committed;
}

class Scanner {
 public:
  Scanner(std::string file, std::string log) : m_file(std::move(file)), m_log(std::move(log)) {}

  PageScan run() {
    PageScan scan;
    m_pageSize = headerPageSize(m_file);
    // A damaged header: SQLite's default page size is by far the likeliest.
    if (m_pageSize == 0) m_pageSize = 4096;
    // The usable size is the page less the reserved bytes that header byte 20 declares at the end
    // of each page; a damaged header is not asked for them. 480 is the smallest usable size the
    // format allows, and the payload arithmetic in readCell relies on it.
    m_usable = m_pageSize;
    if (headerPageSize(m_file) != 0) m_usable -= static_cast<unsigned char>(m_file[20]);
    if (m_usable < 480) return scan;
    std::uint32_t logged = 0;
    m_logged = logPages(m_log, m_pageSize, &logged);
    m_pages = static_cast<std::uint32_t>(m_file.size() / m_pageSize);
    // The last commit in the log states the database's size in pages, which overrides the file's
    // length: pages may still be in the log alone, or the file may be longer than the committed
    // database.
    if (logged != 0) m_pages = logged;
    scan.pages = m_pages;
    markFreePages();
    // Page 1 is left out because it holds the schema table, not the owner's rows.
    for (std::uint32_t page = 2; page <= m_pages; ++page) {
      // Free pages can still hold old cells, so reading them could bring deleted rows back.
      if (m_free.count(page) != 0) continue;
      const unsigned char* data = this->page(page);
      if (data == nullptr) continue;
      switch (data[0]) {
        case 0x0d:
          readLeaf(page, data, &scan);
          break;
        // An overflow page starts with the big-endian number of the next one, so its first byte is
        // 0 for page numbers below 16777216. The three types below are index interior, table
        // interior and index leaf pages, which hold no table rows.
        case 0x00:  // an overflow page, or a page never written
        case 0x02:
        case 0x05:
        case 0x0a:
          break;
        default: {
          // A damaged type byte on a page that is otherwise a leaf: its cells may still read. What reads
          // is kept (the owner checks every value); the page still counts as unreadable.
          ++scan.unreadablePages;
          // A separate scan keeps this page's damaged cells out of the totals, so it is counted
          // once, as unreadable.
          PageScan guess;
          readLeaf(page, data, &guess);
          for (StoredRow& row : guess.rows) scan.rows.push_back(std::move(row));
        }
      }
    }
    return scan;
  }

 private:
  const unsigned char* page(std::uint32_t number) const {
    if (number == 0 || number > m_pages) return nullptr;
    // The log's image comes before the file's, so a row is not read in both its old and new
    // versions. The pointer returned points into m_log or m_file, which stay unchanged during the
    // scan.
    if (auto it = m_logged.find(number); it != m_logged.end())
      return reinterpret_cast<const unsigned char*>(m_log.data()) + it->second;
    const std::size_t at = std::size_t{number - 1} * m_pageSize;
    if (at + m_pageSize > m_file.size()) return nullptr;
    return reinterpret_cast<const unsigned char*>(m_file.data()) + at;
  }

  // The free list: trunk pages, each naming leaf pages. A damaged list ends the walk where it breaks.
  void markFreePages() {
    const unsigned char* first = page(1);
    if (first == nullptr) return;
    std::uint32_t trunk = be32(first + 32);
    // A failed insert means the page is already marked, which stops a list that loops back on
    // itself.
    while (trunk != 0 && m_free.insert(trunk).second) {
      const unsigned char* t = page(trunk);
      if (t == nullptr) return;
      const std::uint32_t leaves = be32(t + 4);
      // A trunk page has room for its two four-byte fields and then (usable - 8) / 4 leaf numbers,
      // 1022 for 4096 usable bytes; a larger count is damage.
      if (leaves > (m_usable - 8) / 4) return;
      for (std::uint32_t i = 0; i < leaves; ++i) m_free.insert(be32(t + 8 + 4 * i));
      trunk = be32(t);
    }
  }

  void readLeaf(std::uint32_t number, const unsigned char* data, PageScan* scan) {
    const std::uint32_t cells = be16(data + 3);
    // The cell pointers, two bytes each, follow the 8-byte page header; a count whose array would
    // overrun the page makes the whole page unreadable.
    if (8 + 2 * cells > m_usable) {
      ++scan->unreadablePages;
      return;
    }
    for (std::uint32_t i = 0; i < cells; ++i) {
      StoredRow row;
      row.page = number;
      if (readCell(data, be16(data + 8 + 2 * i), cells, &row))
        scan->rows.push_back(std::move(row));
      else
        ++scan->damagedCells;
    }
  }

  bool readCell(const unsigned char* data, std::uint32_t at, std::uint32_t cells, StoredRow* row) const {
    // A cell cannot start inside the page header or the pointer array, nor past the usable bytes.
    if (at < 8 + 2 * cells || at >= m_usable) return false;
    const unsigned char* end = data + m_usable;
    const unsigned char* p = data + at;
    std::uint64_t size = 0, rowid = 0;
    std::size_t n = varint(p, end, &size);
    if (n == 0 || size > (std::uint64_t{1} << 30)) return false;
    p += n;
    if ((n = varint(p, end, &rowid)) == 0) return false;
    p += n;
    row->rowid = static_cast<std::int64_t>(rowid);
    // How much of the payload the page holds; the rest follows on a chain of overflow pages.
    const std::uint64_t most = m_usable - 35;
    const std::uint64_t least = ((m_usable - 12) * 32 / 255) - 23;
    // With 4096 usable bytes, most is 4061 and least 489. A payload of 5000 keeps 489 + 4511 %
    // 4092 = 908 bytes here, and the other 4092 fill one overflow page. For 4500 the formula gives
    // 4500, over most, so 489 stay.
    std::uint64_t local = size;
    if (size > most) {
      local = least + (size - least) % (m_usable - 4);
      if (local > most) local = least;
    }
    if (p + local + (local < size ? 4 : 0) > end) return false;
    std::string payload(reinterpret_cast<const char*>(p), local);
    if (local < size) {
      std::uint32_t next = be32(p + local);
      // The chain must supply the full size: page 0, a page out of range or one already visited
      // rejects the cell, so a looping chain ends.
      std::set<std::uint32_t> seen;
      while (payload.size() < size) {
        const unsigned char* o = page(next);
        if (o == nullptr || !seen.insert(next).second) return false;
        const std::size_t take = std::min<std::uint64_t>(size - payload.size(), m_usable - 4);
        payload.append(reinterpret_cast<const char*>(o + 4), take);
        next = be32(o);
      }
    }
    return readRecord(payload, &row->columns);
  }

  static bool readRecord(const std::string& payload, std::vector<StoredValue>* columns) {
    const auto* begin = reinterpret_cast<const unsigned char*>(payload.data());
    const unsigned char* end = begin + payload.size();
    std::uint64_t headerSize = 0;
    std::size_t n = varint(begin, end, &headerSize);
    if (n == 0 || headerSize < n || headerSize > payload.size()) return false;
    const unsigned char* type = begin + n;
    const unsigned char* headerEnd = begin + headerSize;
    const unsigned char* body = headerEnd;
    while (type < headerEnd) {
      std::uint64_t serial = 0;
      if ((n = varint(type, headerEnd, &serial)) == 0) return false;
      type += n;
      StoredValue value;
      static const std::size_t kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
      if (serial == 0) {
        value.type = StoredValue::Type::Null;
      } else if (serial <= 6) {
        // Serial types 1 to 6 are big-endian integers of these widths. Starting from -1 when the
        // top bit is set extends the sign: the bytes 0xFF 0x38 give -200.
        const std::size_t bytes = kIntBytes[serial];
        if (body + bytes > end) return false;
        std::int64_t v = (body[0] & 0x80) != 0 ? -1 : 0;
        for (std::size_t i = 0; i < bytes; ++i)
          v = static_cast<std::int64_t>((static_cast<std::uint64_t>(v) << 8) | body[i]);
        value.type = StoredValue::Type::Integer;
        value.integer = v;
        body += bytes;
      } else if (serial == 7) {
        if (body + 8 > end) return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | body[i];
        std::memcpy(&value.real, &bits, 8);
        value.type = StoredValue::Type::Real;
        body += 8;
      } else if (serial == 8 || serial == 9) {
        value.type = StoredValue::Type::Integer;
        value.integer = serial == 9 ? 1 : 0;
      } else if (serial >= 12) {
        // From 12 up, even types are blobs and odd ones text, with the length in the type itself:
        // 19 is text of (19 - 12) / 2 = 3 bytes.
        const std::uint64_t bytes = (serial - 12) / 2;
        if (bytes > static_cast<std::uint64_t>(end - body)) return false;
        value.type = serial % 2 == 0 ? StoredValue::Type::Blob : StoredValue::Type::Text;
        value.bytes.assign(reinterpret_cast<const char*>(body), bytes);
        body += bytes;
      } else {
        return false;  // 10 and 11 are kept for internal use and never stored
      }
      columns->push_back(std::move(value));
    }
    // A record's values fill its payload exactly.
    return body == end;
  }

  std::string m_file;
  std::string m_log;
  std::uint32_t m_pageSize = 0;
  std::uint32_t m_usable = 0;
  std::uint32_t m_pages = 0;
  // Page number to the offset of its image in m_log.
  std::unordered_map<std::uint32_t, std::size_t> m_logged;
  // Trunk and leaf pages of the free list, filled before the page walk starts.
  std::set<std::uint32_t> m_free;
};

}  // namespace

PageScan scanLeafPages(const fs::path& file, std::size_t maxBytes) {
  std::optional<std::string> bytes = readAll(file, maxBytes);
  // An unreadable or oversized store gives an empty scan, whereas a log that is missing or over
  // the limit counts as empty and the file is scanned alone.
  if (!bytes) return {};
  fs::path log = file;
  log += "-wal";
  std::optional<std::string> logBytes = readAll(log, maxBytes);
  return Scanner(std::move(*bytes), logBytes ? std::move(*logBytes) : std::string()).run();
}

}  // namespace engine
