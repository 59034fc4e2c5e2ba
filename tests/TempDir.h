#pragma once
// A fresh folder of its own for one test, removed with the object: made by
// mkdtemp, so two checkouts (or two test processes) testing side by side on
// one machine never share a file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace testtmp {

class TempDir {
 public:
  explicit TempDir(std::string_view label) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("busgame-" + std::string(label) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
      return;
    }
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

// Where tests put pictures for a person to look at: inside this checkout's
// build folder, kept after the run.
inline std::filesystem::path reviewDir() {
  std::filesystem::path dir = std::filesystem::path(BUSGAME_BINARY).parent_path() / "test-output";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace testtmp
