/*
 * Checks that AtomicOutputFile leaves its target untouched until commit. Dropping it uncommitted
 * keeps the old file and leaves no extra entry behind. A commit replaces the contents but keeps
 * the old permissions, and a symbolic link stays a link while the file it points to is replaced. A
 * directory target refuses to open and reports the system's error text, while a character device
 * is written in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/AtomicOutputFile.h"
#include "support/ScratchDisk.h"
#include "support/TempDir.h"

namespace echo {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicOutputFile, TargetChangesOnlyAtCommit) {
  testing::TempDir dir;
  const std::string name = dir.file("out.bin");
  std::ofstream(name) << "old";
  // Unusual permissions are set so the final check can tell they were carried over rather than
  // defaulted.
  fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    AtomicOutputFile file(name);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(file.print("new content"));
    // Printing before commit must not reach the target.
    EXPECT_EQ(contentsOf(name), "old");
    // Abandoned without commit: the old file stays, the temporary one goes.
  }
  EXPECT_EQ(contentsOf(name), "old");
  // A single entry shows the temporary file written to during the block was removed when the
  // object went out of scope.
  EXPECT_EQ(testing::entriesOf(dir.path()), std::vector<std::string>{"out.bin"});

  AtomicOutputFile file(name);
  ASSERT_TRUE(file.print("new content"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(file.failure(), "");
  EXPECT_EQ(contentsOf(name), "new content");
  EXPECT_EQ(testing::entriesOf(dir.path()), std::vector<std::string>{"out.bin"});
  // The replacement keeps the permissions of the file it replaced.
  EXPECT_EQ(fs::status(name).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicOutputFile, LinkIsKeptAndItsFileReplaced) {
  testing::TempDir dir;
  fs::create_directory(dir.path() / "data");
  std::ofstream(dir.file("data/real.bin")) << "old";
  // The relative link target resolves from the link's own directory, so the link points at
  // data/real.bin.
  fs::create_symlink("data/real.bin", dir.path() / "link.bin");

  AtomicOutputFile file(dir.file("link.bin"));
  ASSERT_TRUE(file.print("new"));
  ASSERT_TRUE(file.commit());
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.bin"));
  EXPECT_EQ(contentsOf(dir.file("data/real.bin")), "new");
  // No leftover entry may sit beside the real file after the replacement.
  EXPECT_EQ(testing::entriesOf(dir.path() / "data"), std::vector<std::string>{"real.bin"});
}

TEST(AtomicOutputFile, TargetsThatCannotBeReplaced) {
  testing::TempDir dir;
  fs::create_directory(dir.path() / "taken");
  AtomicOutputFile directory(dir.file("taken"));
  EXPECT_FALSE(directory.isOpen());
  EXPECT_FALSE(directory.print("x"));
  EXPECT_FALSE(directory.commit());
  // Every later call also fails once opening has failed, and the reason is kept as the plain error
  // text.
  EXPECT_EQ(directory.failure(), "Is a directory");
  EXPECT_EQ(testing::entriesOf(dir.path()), std::vector<std::string>{"taken"});

  // A device is written in place.
  AtomicOutputFile sink("/dev/null");
  EXPECT_TRUE(sink.print("discarded"));
  EXPECT_TRUE(sink.commit());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

} // namespace
} // namespace echo
