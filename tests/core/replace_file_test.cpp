/*
 * Tests replaceFileContents, which writes a byte buffer to a path and reports ok or an error text.
 * Each test gets its own folder in the temp directory, named from the pid and the test name. SetUp
 * empties that folder and TearDown removes it. TearDown also clears the write failure hook, so a
 * hook one test sets cannot reach the next. The checks cover exact bytes, the umask-based mode, no
 * leftover entries, the old file kept after a failure, and refused targets.
 */
#include "core/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace wobble {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("wobble-replace-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same pid and test name left there.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Runs even when a test fails part-way, so a failing hook never outlives its test.
    setWriteFailureHookForTesting(nullptr);
    fs::remove_all(folder_);
  }

  static std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator keeps every raw byte, including 0 and 255, which the exact-bytes check
    // needs.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<fs::path> entries() const {
    std::vector<fs::path> all;
    for (const auto& e : fs::directory_iterator(folder_)) all.push_back(e.path().filename());
    return all;
  }

  fs::path folder_;
};

TEST_F(ReplaceFileTest, WritesExactlyTheBytesWithNormalPermissions) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 0, 255};
  const auto path = folder_ / "out.wav";
  const FileWriteResult result = replaceFileContents(path.string(), bytes);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(read(path), bytes);
  EXPECT_EQ(entries(), std::vector<fs::path>{"out.wav"});  // no temporary left behind
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // umask can only be read by setting it, so it is set to 0 and then put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022, for example, a new file is expected to have mode 0644.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ReplaceFileTest, ReplacesAnExistingFileWhole) {
  const auto path = folder_ / "old";
  std::ofstream(path, std::ios::binary) << "a much longer old content";
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  ASSERT_TRUE(replaceFileContents(path.string(), bytes).ok);
  EXPECT_EQ(read(path), bytes);
}

TEST_F(ReplaceFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothingElse) {
  const auto path = folder_ / "keep.wav";
  std::ofstream(path, std::ios::binary) << "old";
  // Every write is made to fail, whatever its size, to copy a full disk or an I/O error.
  setWriteFailureHookForTesting([](std::size_t) { return false; });
  const std::vector<std::uint8_t> bytes(1000, 7);
  const FileWriteResult result = replaceFileContents(path.string(), bytes);
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(read(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(entries(), std::vector<fs::path>{"keep.wav"});
}

TEST_F(ReplaceFileTest, APathThatCannotBeCreatedFailsWithAReason) {
  // A regular file as the folder part fails even for root.
  const auto notAFolder = folder_ / "plain";
  std::ofstream(notAFolder) << "x";
  const std::vector<std::uint8_t> bytes = {1};
  // Making the file fails because a regular file stands where a folder is needed, which gives
  // ENOTDIR's text.
  const FileWriteResult result = replaceFileContents((notAFolder / "out.wav").string(), bytes);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "Not a directory");
  EXPECT_EQ(entries(), std::vector<fs::path>{"plain"});
}

TEST_F(ReplaceFileTest, AFolderOfThatNameIsNotReplaced) {
  const auto folderTarget = folder_ / "taken";
  fs::create_directory(folderTarget);
  const std::vector<std::uint8_t> bytes = {1};
  EXPECT_FALSE(replaceFileContents(folderTarget.string(), bytes).ok);
  EXPECT_TRUE(fs::is_directory(folderTarget));
  EXPECT_EQ(entries(), std::vector<fs::path>{"taken"});
}

}  // namespace
}  // namespace wobble
