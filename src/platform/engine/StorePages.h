#pragma once
// The rows of an SQLite file read straight from its pages, for a damaged store: SQLite stops at the first
// page it cannot read, whereas most rows of a damaged file usually sit on pages that are intact. Every
// table b-tree leaf page (type 0x0D) is read on its own, whatever the pages above it hold: its cells, each
// cell's payload (with its overflow pages) and the record in it. Pages on the free list are left out (they
// may hold old copies of rows), and so is page 1 (SQLite's own schema table). The newest committed pages
// of a log beside the file (-wal) are read in place of the file's, as SQLite would.
//
// What a row means is the owner's to judge: a leaf page of another table, or a row SQLite would refuse,
// reads as well-formed here, and a bit flipped inside a value is not seen at all (the file format has no
// check value per page). The owner checks every value before taking a row.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct StoredValue {
  enum class Type { Null, Integer, Real, Text, Blob };
  Type type = Type::Null;
  std::int64_t integer = 0;
  double real = 0.0;
  std::string bytes;  // text or blob
};

struct StoredRow {
  std::uint32_t page = 0;
  std::int64_t rowid = 0;
  std::vector<StoredValue> columns;
};

struct PageScan {
  std::vector<StoredRow> rows;
  std::size_t damagedCells = 0;     // cells on leaf pages whose payload or record does not parse
  std::size_t unreadablePages = 0;  // pages that are no kind of b-tree page SQLite writes
  std::size_t pages = 0;            // pages in the file (after the log)
};

// Reads every table leaf page of `file` (and of `file`-wal when it is a valid log of the same page size).
// A file that is missing or too large to read (over maxBytes) gives an empty scan.
PageScan scanLeafPages(const std::filesystem::path& file, std::size_t maxBytes = std::size_t{256} << 20);

}  // namespace engine
