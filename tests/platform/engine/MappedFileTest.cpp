// A mapped file shows the file's bytes; what cannot be mapped comes back
// empty with a reason, never as a crash.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/MappedFile.h"

namespace {

namespace fs = std::filesystem;

class MappedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps the folders of different tests apart.
    m_dir = fs::temp_directory_path() /
            ("busgame-mapped-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Returns the path, so that a call can stand directly as the argument of MappedFile.
  fs::path write(const std::string& name, const std::string& bytes) {
    fs::path p = m_dir / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  fs::path m_dir;
};

TEST_F(MappedFileTest, ShowsTheFilesBytesAndMovesWithoutCopying) {
  // The length is given because the text holds a zero byte: without it the string would end after
  // "font".
  const std::string bytes("font\0data\xff", 10);
  engine::MappedFile file(write("face.ttf", bytes));
  ASSERT_FALSE(file.empty()) << file.error();
  ASSERT_EQ(file.size(), bytes.size());
  EXPECT_EQ(std::memcmp(file.data(), bytes.data(), bytes.size()), 0);

  const void* at = file.data();
  engine::MappedFile moved(std::move(file));
  // The same address after the move means that the mapping itself was handed over.
  EXPECT_EQ(moved.data(), at);
  EXPECT_TRUE(file.empty());  // NOLINT(bugprone-use-after-move): the source is left empty
  // Assigning an empty file over a mapped one leaves it empty.
  moved = engine::MappedFile();
  EXPECT_TRUE(moved.empty());
}

TEST_F(MappedFileTest, WhatCannotBeMappedIsEmptyWithAReason) {
  const fs::path missing = m_dir / "missing.ttf";
  const fs::path empty = write("empty.ttf", "");
  // A missing file, a file of no bytes and a folder: each must give an error text, not an
  // exception.
  for (const fs::path& p : {missing, empty, m_dir}) {
    engine::MappedFile file(p);
    EXPECT_TRUE(file.empty()) << p;
    EXPECT_EQ(file.size(), 0u) << p;
    EXPECT_FALSE(file.error().empty()) << p;
  }
}

}  // namespace
