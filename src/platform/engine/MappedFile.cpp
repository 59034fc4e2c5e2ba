/*
 * Holds a regular file as read-only pages with a single owner. The constructor either sets the
 * pointer and size together or leaves both empty with a reason recorded, so a caller checks
 * empty() after construction. A move empties its source, which leaves each mapping with exactly
 * one munmap.
 */
#include "platform/engine/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

MappedFile::MappedFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    m_error = std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    m_error = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
    // A mapping of length zero is refused by mmap, so an empty file is turned away here with a
    // clearer reason.
    m_error = "not a file with any bytes in it";
  } else {
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      m_error = std::strerror(errno);
    } else {
      m_data = p;
      m_size = static_cast<std::size_t>(st.st_size);
    }
  }
  ::close(fd);  // the mapping keeps the file
}

MappedFile::~MappedFile() { unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_error(std::move(other.m_error)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // The old mapping goes first, because munmap needs the pointer and size that the next lines
    // overwrite.
    unmap();
    m_data = std::exchange(other.m_data, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_error = std::move(other.m_error);
  }
  return *this;
}

void MappedFile::unmap() {
  if (m_data != nullptr) ::munmap(m_data, m_size);
  m_data = nullptr;
  m_size = 0;
}

}  // namespace engine
