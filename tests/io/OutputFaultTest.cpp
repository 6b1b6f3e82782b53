#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "medium/NonlinearParameter.h"
#include "medium/Scatterers.h"
#include "propagation/BetaSampling.h"
#include "propagation/PressureField.h"
#include "psf/PointSpreadFunction.h"
#include "support/ScratchDisk.h"
#include "support/TempDir.h"

// Every writer of the programs on a full disk, a disk that fills while the file
// is written, /dev/full, a missing and a read-only directory: the writer's own
// code, a message naming the file and the system's reason, and never a file
// that looks complete (nor a temporary one) left behind.
namespace echo {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDiskBytes = 64 * 1024;
const std::string kNoSpace = "No space left on device";

struct Writer {
  std::string kind;
  std::string fileName; // the name the writer is given inside a directory
  ErrorCode failure;    // the writer's code for a file it cannot write
  bool largerThanDisk;  // writes more than kDiskBytes
  std::function<ErrorCode(const std::string& path)> write;
};

// One RF line of `samples` samples, beamformed.
ErrorCode writeLine(const std::string& path, std::int32_t samples, std::int32_t lineIndex) {
  Probe probe;
  probe.nbRfChannels = 1;
  Space space;
  space.nbSamples = samples;
  const std::vector<float> data(static_cast<std::size_t>(samples), 0.5f);
  return lineIndex < 0 ? writeNlrfLine(path, data.data(), probe, space)
                       : appendNlrfLine(path, data.data(), probe, space, lineIndex);
}

std::vector<Writer> writers() {
  return {
      {"RF line", "img_line001.nlrf", kNlrfFileError, true,
       [](const std::string& path) { return writeLine(path, 20000, -1); }},
      {"first line of an image", "img.nlrf", kNlrfFileError, true,
       [](const std::string& path) { return writeLine(path, 20000, 0); }},
      {"merged image", "img_merge.nlrf", kNlrfFileError, true,
       [](const std::string& path) {
         const std::vector<float> line(5000, 0.25f);
         NlrfImageWriter writer;
         ErrorCode result = writer.begin(path, NlrfHeader{});
         for (int k = 0; k < 4 && result == kSuccess; ++k) {
           result = writer.writeLine(line.data(), line.size());
         }
         return result == kSuccess ? writer.finish() : result;
       }},
      {"pressure field", "field_000.bin", kFieldFileWriteError, true,
       [](const std::string& path) {
         PressureField field;
         field.allocate(50, 20, 20);
         return field.writeFieldFile(path, false, false);
       }},
      {"sampled nonlinear parameter", "beta_000.bin", kOpenFileError, true,
       [](const std::string& path) {
         NonlinearParameter beta;
         beta.betaPlaneFile = path;
         std::vector<float> samples;
         return sampleBetaOnGrid(beta, 0.0f, std::vector<float>(100, 0.0f),
                                 std::vector<float>(200, 0.0f), true, samples);
       }},
      {"2-D array", "posit_0.bin", kOpenFileError, true,
       [](const std::string& path) {
         return saveArray2d(path, std::vector<float>(20000, 1.0f), 200, 100);
       }},
      {"scatterers", "scatterers.bin", kScattererFileError, true,
       [](const std::string& path) {
         Scatterers set;
         set.count = 5000;
         set.allocate();
         return set.saveFile(path);
       }},
      // The settings writer is given a directory and writes its fixed name there.
      {"settings", "save_settings.txt", kSettingsFileError, false,
       [](const std::string& path) {
         SimulationOptions options;
         options.fieldFilesPath = fs::path(path).parent_path().string();
         return writeSettingsFile(Probe{}, Space{}, options);
       }},
  };
}

struct Outcome {
  ErrorCode code;
  std::string output;
};

Outcome run(const Writer& writer, const std::string& path) {
  ::testing::internal::CaptureStdout();
  const ErrorCode code = writer.write(path);
  return {code, ::testing::internal::GetCapturedStdout()};
}

// The writer's code and one message naming the file and the reason.
void expectRefused(const Writer& writer, const Outcome& outcome, const std::string& path,
                   const std::string& reason) {
  EXPECT_EQ(outcome.code, writer.failure) << writer.kind;
  EXPECT_NE(outcome.output.find(path + ": " + reason), std::string::npos)
      << writer.kind << " printed: " << outcome.output;
}

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Written straight to /dev/full, or through a link of the writer's file name
// to it: the device is written in place, never replaced.
TEST(OutputFaults, DevFullIsReportedAndStaysADevice) {
  testing::TempDir dir;
  for (const Writer& writer : writers()) {
    const std::string link = dir.file(writer.fileName);
    fs::create_symlink("/dev/full", link);
    for (const std::string& path : {std::string("/dev/full"), link}) {
      if (path == "/dev/full" && writer.fileName == "save_settings.txt") {
        continue; // the settings writer chooses its own name
      }
      expectRefused(writer, run(writer, path), path, kNoSpace);
      struct stat device {};
      ASSERT_EQ(stat("/dev/full", &device), 0);
      EXPECT_TRUE(S_ISCHR(device.st_mode)) << writer.kind << " replaced /dev/full";
      EXPECT_TRUE(fs::is_symlink(link)) << writer.kind;
    }
  }
}

TEST(OutputFaults, MissingDirectoryIsNamedAndNotCreated) {
  testing::TempDir dir;
  for (const Writer& writer : writers()) {
    const std::string path = dir.file("absent/" + writer.fileName);
    expectRefused(writer, run(writer, path), path, "No such file or directory");
  }
  EXPECT_TRUE(testing::entriesOf(dir.path()).empty());
}

TEST(OutputFaults, ReadOnlyDirectoryIsNamedAndLeftEmpty) {
  // Root writes through permission bits: a read-only mount stands in for them.
  testing::ScratchDisk disk(kDiskBytes, true);
  testing::TempDir plain;
  fs::path directory = disk.path();
  std::string reason = "Read-only file system";
  if (!disk.ready()) {
    if (geteuid() == 0) {
      GTEST_SKIP() << disk.skipReason();
    }
    fs::permissions(plain.path(), fs::perms::owner_read | fs::perms::owner_exec);
    directory = plain.path();
    reason = "Permission denied";
  }
  for (const Writer& writer : writers()) {
    const std::string path = (directory / writer.fileName).string();
    expectRefused(writer, run(writer, path), path, reason);
  }
  EXPECT_TRUE(testing::entriesOf(directory).empty());
  fs::permissions(plain.path(), fs::perms::owner_all);
}

TEST(OutputFaults, FullDiskKeepsThePreviousFileWhole) {
  for (const Writer& writer : writers()) {
    testing::ScratchDisk disk(kDiskBytes, false);
    if (!disk.ready()) {
      GTEST_SKIP() << disk.skipReason();
    }
    const std::string path = disk.file(writer.fileName);
    std::ofstream(path) << "previous run\n";
    disk.fill("filler");
    expectRefused(writer, run(writer, path), path, kNoSpace);
    EXPECT_EQ(contentsOf(path), "previous run\n") << writer.kind;
    std::vector<std::string> expected = {"filler", writer.fileName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::entriesOf(disk.path()), expected) << writer.kind;
  }
}

TEST(OutputFaults, DiskFillingWhileWritingLeavesNoFragment) {
  for (const Writer& writer : writers()) {
    if (!writer.largerThanDisk) {
      continue;
    }
    testing::ScratchDisk disk(kDiskBytes, false);
    if (!disk.ready()) {
      GTEST_SKIP() << disk.skipReason();
    }
    const std::string path = disk.file(writer.fileName);
    expectRefused(writer, run(writer, path), path, kNoSpace);
    EXPECT_TRUE(testing::entriesOf(disk.path()).empty()) << writer.kind;
  }
}

// A line appended to an image goes in whole or not at all, so that the lines
// already in the file stay readable; a file the append created goes again.
TEST(OutputFaults, AppendedLineIsWholeOrAbsent) {
  testing::ScratchDisk disk(kDiskBytes, false);
  if (!disk.ready()) {
    GTEST_SKIP() << disk.skipReason();
  }
  const std::string image = disk.file("img.nlrf");
  ASSERT_EQ(writeLine(image, 1000, 0), kSuccess);
  const std::string before = contentsOf(image);
  disk.fill("filler");

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(writeLine(image, 1000, 1), kNlrfFileError);
  EXPECT_EQ(writeLine(disk.file("late.nlrf"), 1000, 3), kNlrfFileError);
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find(image + ": " + kNoSpace), std::string::npos) << output;
  EXPECT_EQ(contentsOf(image), before);
  EXPECT_EQ(testing::entriesOf(disk.path()), (std::vector<std::string>{"filler", "img.nlrf"}));
}

} // namespace
} // namespace echo
