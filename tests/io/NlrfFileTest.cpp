/*
 * Tests the .nlrf writers and reader against each other. writeNlrfLine stores an 18-float header
 * followed by one line. appendNlrfLine starts the file over with a header for line index 0 and
 * adds data only for any other index. NlrfReader opens a file, checks its header and size against
 * the number of lines asked, then hands the data out in file order. Helpers read files back as raw
 * bytes or floats, and write cut or edited copies. NlrfReaderTest builds its file in SetUp through
 * the append writer, so the reader tests rely on the writers' layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "support/TempDir.h"
#include "support/TypicalRecords.h"

namespace echo {
namespace {

// A file that cannot be opened yields an empty vector, because the stream then reads nothing.
std::vector<unsigned char> fileBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<float> fileFloats(const std::string& name) {
  const std::vector<unsigned char> bytes = fileBytes(name);
  // Trailing bytes that do not fill a whole float are dropped; for example, a 71-byte file gives
  // 17 floats.
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

// Only the first `bytes` bytes of values are written, so a count below values.size() * 4 makes a
// cut file, as the 71-byte case below uses.
void writeBytes(const std::string& name, const std::vector<float>& values, std::size_t bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(bytes));
}

struct Acquisition {
  Probe probe;
  Space space;
};

// The typical acquisition with K channels of S samples per line.
Acquisition acquisition(std::int32_t nbChannels, std::int32_t nbSamples) {
  // nbCycles and transmittedPhase reappear as header words 16 and 17 (2.0 and 90.0) in the first
  // test.
  Acquisition a{testing::typicalLinearProbe(), testing::typicalSpace()};
  a.probe.nbRfChannels = nbChannels;
  a.probe.nbCycles = 2.0f;
  a.probe.transmittedPhase = 90.0f;
  a.space.nbSamples = nbSamples;
  return a;
}

std::vector<float> ramp(std::size_t count, float start) {
  std::vector<float> values(count);
  for (std::size_t i = 0; i < count; ++i) {
    values[i] = start + static_cast<float>(i);
  }
  return values;
}

TEST(NlrfWriters, HeaderWordsAndBeamformedLine) {
  testing::TempDir dir;
  const Acquisition a = acquisition(1, 5);
  const std::vector<float> line = ramp(5, 1.0f);
  ASSERT_EQ(writeNlrfLine(dir.file("line.nlrf"), line.data(), a.probe, a.space), kSuccess);

  const std::vector<unsigned char> bytes = fileBytes(dir.file("line.nlrf"));
  // The 72 header bytes are 18 floats, and the 5 samples of one channel add 20 bytes, for 92 in
  // all.
  ASSERT_EQ(bytes.size(), 72u + 4u * 5u);
  // 128 lines stored as the float 128.0, little-endian.
  const std::vector<unsigned char> lines(bytes.begin() + 32, bytes.begin() + 36);
  // Bytes 32 to 35 are header word 8, the line count.
  EXPECT_EQ(lines, (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x43}));

  const std::vector<float> words = fileFloats(dir.file("line.nlrf"));
  // Word 9 is the sample count (5) and word 10 the channel count (1); the ramp 1 to 5 follows the
  // 18 header words.
  const std::vector<float> expected = {
      3.5e6f, 40e6f,  1540.0f, 5e5f,  1000.0f, 3e-4f, 5e-5f, 5e-3f, 128.0f, 5.0f, 1.0f, 64.0f,
      0.03f,  0.025f, 0.001f,  0.06f, 2.0f,    90.0f, 1.0f,  2.0f,  3.0f,   4.0f, 5.0f};
  EXPECT_EQ(words, expected);
}

TEST(NlrfWriters, AppendedLinesFollowOneHeaderAndLineZeroStartsAgain) {
  testing::TempDir dir;
  const std::string name = dir.file("image.nlrf");
  const Acquisition a = acquisition(2, 3); // two channels of three samples
  for (std::int32_t k = 0; k < 3; ++k) {
    // Line k holds 10k to 10k+5, so each value tells its line and its position.
    const std::vector<float> line = ramp(6, 10.0f * static_cast<float>(k));
    ASSERT_EQ(appendNlrfLine(name, line.data(), a.probe, a.space, k), kSuccess);
  }
  std::vector<float> words = fileFloats(name);
  ASSERT_EQ(words.size(), 18u + 3u * 6u);
  EXPECT_EQ(words[10], 2.0f);
  EXPECT_EQ(words[18 + 6 + 4], 14.0f); // line 1, channel 1, sample 1

  const std::vector<float> again = ramp(6, 100.0f);
  ASSERT_EQ(appendNlrfLine(name, again.data(), a.probe, a.space, 0), kSuccess);
  words = fileFloats(name);
  ASSERT_EQ(words.size(), 18u + 6u);
  EXPECT_EQ(words[18], 100.0f);
}

TEST(NlrfWriters, AppendingToAMissingFileWritesTheDataAlone) {
  testing::TempDir dir;
  const Acquisition a = acquisition(1, 4);
  const std::vector<float> line = ramp(4, 7.0f);
  // Line index 2 on a missing file writes no header, so the file holds the 4 samples alone.
  ASSERT_EQ(appendNlrfLine(dir.file("late.nlrf"), line.data(), a.probe, a.space, 2), kSuccess);
  EXPECT_EQ(fileFloats(dir.file("late.nlrf")), line);
}

TEST(NlrfWriters, UnwritableFileGives400) {
  testing::TempDir dir;
  const Acquisition a = acquisition(1, 4);
  const std::vector<float> line(4, 0.0f);
  // The directory "absent" is never created, so both writers fail for either line index.
  const std::string name = dir.file("absent/line.nlrf");
  EXPECT_EQ(writeNlrfLine(name, line.data(), a.probe, a.space), kNlrfFileError);
  EXPECT_EQ(appendNlrfLine(name, line.data(), a.probe, a.space, 0), kNlrfFileError);
  EXPECT_EQ(appendNlrfLine(name, line.data(), a.probe, a.space, 1), kNlrfFileError);
}

// SetUp writes three lines of 2 channels x 3 samples; line k holds 10k to 10k+5. openOutput
// captures stdout during open.
class NlrfReaderTest : public ::testing::Test {
protected:
  // A file of three lines of 2 channels x 3 samples, written by the writers.
  void SetUp() override {
    const Acquisition a = acquisition(2, 3);
    for (std::int32_t k = 0; k < 3; ++k) {
      const std::vector<float> line = ramp(6, 10.0f * static_cast<float>(k));
      ASSERT_EQ(appendNlrfLine(name_, line.data(), a.probe, a.space, k), kSuccess);
    }
  }

  // Opens `name` and returns what the reader printed.
  std::string openOutput(NlrfReader& reader, const std::string& name, std::int64_t lines,
                         ErrorCode expected) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(reader.open(name, lines), expected);
    return ::testing::internal::GetCapturedStdout();
  }

  testing::TempDir dir_;
  std::string name_ = dir_.file("image.nlrf");
};

TEST_F(NlrfReaderTest, ReadsHeaderAndLinesInFileOrder) {
  NlrfReader reader;
  EXPECT_EQ(openOutput(reader, name_, 3, kSuccess), "");
  EXPECT_EQ(reader.nbSamples(), 3);
  EXPECT_EQ(reader.nbChannels(), 2);
  // header() gives the raw words; word 8 is the 128.0 written from the probe, not the 3 lines
  // actually stored.
  EXPECT_EQ(reader.header()[8], 128.0f);
  std::vector<float> data(12);
  ASSERT_EQ(reader.read(data.data(), 12), kSuccess);
  EXPECT_EQ(data[6], 10.0f); // line 1, channel 0, sample 0
  ASSERT_EQ(reader.read(data.data(), 6), kSuccess);
  EXPECT_EQ(data[0], 20.0f);
  // A read past the end of the data is refused.
  ::testing::internal::CaptureStdout();
  // All 18 data floats have been consumed, so even one more is refused.
  EXPECT_EQ(reader.read(data.data(), 1), kNlrfFileError);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error in the nlrf file " + name_ + ": the data part ends early\n");
}

TEST_F(NlrfReaderTest, RefusesFilesThatCannotHoldTheLinesAsked) {
  std::vector<float> words = fileFloats(name_);
  const std::string prefix = "Error in the nlrf file ";
  NlrfReader reader;

  EXPECT_EQ(openOutput(reader, dir_.file("absent.nlrf"), 1, kNlrfFileError),
            "Error opening the file " + dir_.file("absent.nlrf") + "\n");
  // 4 lines x 2 channels x 3 samples x 4 bytes = 96, against the 72 data bytes (3 lines x 24)
  // after the header.
  EXPECT_EQ(openOutput(reader, name_, 4, kNlrfFileError),
            prefix + name_ +
                ": 4 line(s) of 2 channel(s) x 3 samples need 96 data bytes, the file holds 72\n");

  const std::string bad = dir_.file("bad.nlrf");
  writeBytes(bad, words, 71);
  // Even with 0 lines asked, a 71-byte file is refused because the header itself is incomplete.
  EXPECT_EQ(openOutput(reader, bad, 0, kNlrfFileError),
            prefix + bad + ": the file is shorter than its 72-byte header\n");

  struct Case {
    float samples, channels;
    std::string announced;
  };
  // The cases are zero samples, negative channels, NaN, a count beyond int32 range (3e9), and
  // 65536 x 65536 = 2^32 values per line; the message prints the floats as read, e.g. 3e+09 and
  // nan.
  const Case cases[] = {{0.0f, 2.0f, "0 samples and 2 channels"},
                        {3.0f, -1.0f, "3 samples and -1 channels"},
                        {NAN, 2.0f, "nan samples and 2 channels"},
                        {3e9f, 1.0f, "3e+09 samples and 1 channels"},
                        {65536.0f, 65536.0f, "65536 samples and 65536 channels"}};
  for (const Case& c : cases) {
    // Only words 9 and 10 (samples and channels) change; the rest of the file stays valid.
    words[9] = c.samples;
    words[10] = c.channels;
    writeBytes(bad, words, words.size() * sizeof(float));
    EXPECT_EQ(openOutput(reader, bad, 1, kNlrfFileError),
              prefix + bad + ": the header announces " + c.announced + " per line\n");
  }
  // After a refusal the reader holds no file.
  std::vector<float> data(1);
  // The last open failed on the bad file, so read has nothing to read from.
  EXPECT_EQ(reader.read(data.data(), 1), kNlrfFileError);
}

} // namespace
} // namespace echo
