/*
 * Checks the two file-access helpers against real files in a temporary directory.
 * openFailureReason gives an empty string when a path opens as a regular file and a reason text
 * otherwise. prepareOutputDirectory checks an output directory, or creates it when asked, and
 * reports the first obstacle in the same way.
 */
#include "config/FileAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "support/TempDir.h"

namespace echo {
namespace {

namespace fs = std::filesystem;

TEST(OpenFailureReason, GivesTheSystemsReasonOrNothing) {
  testing::TempDir dir;
  std::ofstream(dir.file("present.bin")) << "x";
  EXPECT_EQ(openFailureReason(dir.file("present.bin")), "");
  EXPECT_EQ(openFailureReason(dir.file("absent.bin")), "No such file or directory");
  EXPECT_EQ(openFailureReason(dir.path().string()), "Is a directory");
  // /dev/null exists and opens, so its reason is the helper's own lower-case text rather than a
  // system message.
  EXPECT_EQ(openFailureReason("/dev/null"), "not a regular file");
}

TEST(PrepareOutputDirectory, CreatesMissingDirectoriesOnlyWhenAsked) {
  testing::TempDir dir;
  const std::string nested = dir.file("a/b");
  EXPECT_EQ(prepareOutputDirectory(nested, false), "");
  EXPECT_FALSE(fs::exists(nested)); // a check changes nothing
  EXPECT_EQ(prepareOutputDirectory(nested, true), "");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(fs::is_empty(nested)); // the write test leaves nothing behind

  std::ofstream(dir.file("file")) << "x";
  EXPECT_EQ(prepareOutputDirectory(dir.file("file"), true), "Not a directory");
  // A regular file inside the path stops both the check and the creation with the same reason.
  EXPECT_EQ(prepareOutputDirectory(dir.file("file/sub"), false), "Not a directory");
}

TEST(PrepareOutputDirectory, RefusesADirectoryThatTakesNoFiles) {
  // The superuser ignores permission bits, so the locked directory would accept files and the
  // expectations below could not hold.
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the superuser";
  }
  testing::TempDir dir;
  const fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  // Read and search only: the directory can be entered but takes no new entries.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(prepareOutputDirectory(locked.string(), true), "Permission denied");
  EXPECT_EQ(prepareOutputDirectory((locked / "new").string(), false), "Permission denied");
  // Creating under the locked directory fails, but only a non-empty reason is required here.
  EXPECT_NE(prepareOutputDirectory((locked / "new").string(), true), "");
  // Write permission is given back so the temporary directory can be removed.
  fs::permissions(locked, fs::perms::owner_all);
}

} // namespace
} // namespace echo
