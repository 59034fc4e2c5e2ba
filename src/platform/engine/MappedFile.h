#pragma once
// A file mapped read-only into memory. Its pages are the operating system's
// file cache, read in as they are touched and never copied into the heap:
// for large files read here and there, such as fonts.

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

class MappedFile {
 public:
  MappedFile() = default;
  // Empty (with error() saying why) when the file cannot be opened, is
  // empty, or cannot be mapped.
  explicit MappedFile(const std::filesystem::path& file);
  ~MappedFile();
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const void* data() const { return m_data; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_data == nullptr; }
  const std::string& error() const { return m_error; }

 private:
  void unmap();
  void* m_data = nullptr;
  std::size_t m_size = 0;
  std::string m_error;
};

}  // namespace engine
