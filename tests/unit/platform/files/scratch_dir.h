// A scratch directory of its own for each test of the file layer, and a look at what it holds
// afterwards.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

class Scratch_Dir_Test : public ::testing::Test {
 protected:
  std::string root;  // with a trailing "/"

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "drev-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern + "/";
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Every entry of the scratch directory, to see that nothing was left behind.
  std::set<std::string> Entries(const std::string& dir = "") {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root + dir)) names.insert(e.path().filename().string());
    return names;
  }
};

}  // namespace test_support
