/*
 * Checks BinaryFileReader on files of int32 words followed by float32 values. Reads consume bytes
 * in file order and remainingBytes tracks what is left. holdsFloats tells whether a run fits
 * before readFloats is tried. A refused read leaves both its target and the file position as they
 * were, including when the announced count is too large to allocate or multiply. Missing files and
 * directories do not open and read nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "io/BinaryFileReader.h"
#include "support/TempDir.h"

namespace echo {
namespace {

// Writes int32 words followed by float32 values, as the counted input files are laid out.
void writeWords(const std::string& path, const std::vector<std::int32_t>& words,
                const std::vector<float>& values) {
  // The ASSERT makes this void helper return at once if the file cannot be created.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(words.data(), sizeof(std::int32_t), words.size(), file);
  std::fwrite(values.data(), sizeof(float), values.size(), file);
  std::fclose(file);
}

TEST(BinaryFileReader, ReadsCountsAndRunsOfValuesInFileOrder) {
  testing::TempDir dir;
  const std::string path = dir.file("counted.bin");
  writeWords(path, {2, -7}, {1.5f, -2.25f, 4.0f});

  BinaryFileReader reader(path);
  ASSERT_TRUE(reader.isOpen());
  // Two int32 words and three floats make 8 + 12 = 20 bytes.
  EXPECT_EQ(reader.remainingBytes(), 20u);
  std::int32_t first = 0;
  std::int32_t second = 0;
  ASSERT_TRUE(reader.readInt32(first));
  ASSERT_TRUE(reader.readInt32(second));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, -7);
  // After the two words, 12 bytes remain: room for three floats, not four.
  EXPECT_TRUE(reader.holdsFloats(3));
  EXPECT_FALSE(reader.holdsFloats(4));

  std::vector<float> values{9.0f, 9.0f, 9.0f, 9.0f};
  // The target is resized to the run length, from four values down to two.
  ASSERT_TRUE(reader.readFloats(2, values));
  EXPECT_EQ(values, (std::vector<float>{1.5f, -2.25f}));
  // A run of zero values succeeds and leaves an empty array.
  ASSERT_TRUE(reader.readFloats(0, values));
  EXPECT_TRUE(values.empty());
  // Trailing values are left for the caller, who may ignore them.
  EXPECT_EQ(reader.remainingBytes(), 4u);
}

TEST(BinaryFileReader, ShortFilesAreReportedWithoutTouchingTheTarget) {
  testing::TempDir dir;
  const std::string halfWord = dir.file("half_word.bin");
  {
    std::FILE* file = std::fopen(halfWord.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Two bytes are half of the four an int32 needs.
    std::fputs("ab", file);
    std::fclose(file);
  }
  BinaryFileReader shortCount(halfWord);
  ASSERT_TRUE(shortCount.isOpen());
  std::int32_t count = 5;
  EXPECT_FALSE(shortCount.readInt32(count));
  // A failed read must not write a partial value into the target.
  EXPECT_EQ(count, 5);

  const std::string shortData = dir.file("short_data.bin");
  // The count announces 4 floats, but the file holds only 3, which is 12 bytes.
  writeWords(shortData, {4}, {0.1f, 0.2f, 0.3f});
  BinaryFileReader reader(shortData);
  ASSERT_TRUE(reader.readInt32(count));
  std::vector<float> values{7.0f};
  EXPECT_FALSE(reader.readFloats(static_cast<std::size_t>(count), values));
  EXPECT_EQ(values, std::vector<float>{7.0f});
  // A refused run consumes nothing: what the file does hold is still there.
  EXPECT_EQ(reader.remainingBytes(), 12u);
  ASSERT_TRUE(reader.readFloats(3, values));
  EXPECT_EQ(values, (std::vector<float>{0.1f, 0.2f, 0.3f}));
  // Once every byte is consumed, any further read fails.
  EXPECT_FALSE(reader.readInt32(count));
}

TEST(BinaryFileReader, AnAbsurdCountAllocatesNothing) {
  testing::TempDir dir;
  const std::string path = dir.file("absurd.bin");
  // The largest int32 count, followed by a single float.
  writeWords(path, {0x7fffffff}, {1.0f});
  BinaryFileReader reader(path);
  std::int32_t count = 0;
  ASSERT_TRUE(reader.readInt32(count));

  std::vector<float> values;
  // The count squared is about 4.6·10¹⁸ floats, and size_t's maximum times four bytes does not fit
  // in size_t. Both must be refused by size alone.
  for (const std::size_t announced :
       {static_cast<std::size_t>(count) * static_cast<std::size_t>(count),
        std::numeric_limits<std::size_t>::max()}) {
    SCOPED_TRACE(announced);
    EXPECT_FALSE(reader.holdsFloats(announced));
    EXPECT_FALSE(reader.readFloats(announced, values));
    // A zero capacity shows nothing was reserved before the refusal.
    EXPECT_EQ(values.capacity(), 0u);
  }
}

TEST(BinaryFileReader, MissingFilesAndDirectoriesDoNotOpen) {
  testing::TempDir dir;
  // This covers both a path that does not exist and the temporary directory itself.
  for (const std::string& path : {dir.file("missing.bin"), dir.path().string()}) {
    SCOPED_TRACE(path);
    BinaryFileReader reader(path);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.remainingBytes(), 0u);
    std::int32_t count = 3;
    EXPECT_FALSE(reader.readInt32(count));
    EXPECT_EQ(count, 3);
  }
}

} // namespace
} // namespace echo
