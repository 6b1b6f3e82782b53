/*
 * Runs the rfstitch program in a scratch directory prepared by the fixture and checks what it
 * prints, its exit status and the files it leaves. Each test first writes per-line nlrf files and
 * a settings file, then compares the merged file byte for byte with expectedMerge. Picture options
 * add a MetaImage or PNG beside the merged file. The tests check that a failing picture or line
 * file leaves no partial or stale output, and that usage text appears only for command-line and
 * settings faults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/MetaImage.h"
#include "rfstitch/RfstitchFixture.h"

namespace echo {
namespace {

TEST_F(RfstitchTest, MergesBeamformedLines) {
  writeLines("nlrf_file", 3, 1, 40);
  const testing::ProgramRun result = run("--setting save_settings.txt");
  // A successful merge without --debug prints nothing.
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
  const std::string merged = fileBytes(dir_.file("nlrf_file/img_merge.nlrf"));
  // Three lines of one channel by 40 samples, at 4 bytes per sample, give 3 x 1 x 40 x 4 = 480
  // data bytes after the 72 leading bytes, written here as 12 x 40.
  EXPECT_EQ(merged.size(), 72u + 12u * 40u);
  EXPECT_EQ(merged, expectedMerge("nlrf_file", 3));
  EXPECT_FALSE(exists("nlrf_file/img_merge.mhd"));
}

TEST_F(RfstitchTest, OptionsMatchWhateverTheCaseAndPathStandsInForSetting) {
  writeLines("nlrf_file", 2, 1, 16);
  // Upper-case option names are accepted; --debug lists the output file, a blank line, then every
  // input in line order.
  testing::ProgramRun result = run("--DEBUG --SETTING save_settings.txt");
  EXPECT_EQ(result.output, "output: ./nlrf_file/img_merge.nlrf\n\n"
                           "input: ./nlrf_file/img_line001.nlrf\n"
                           "input: ./nlrf_file/img_line002.nlrf\n");
  EXPECT_EQ(result.status, 0);
  // The merged file is removed so that the --path run must write it again, or the final check
  // would prove nothing.
  std::filesystem::remove(dir_.file("nlrf_file/img_merge.nlrf"));
  result = run("--path save_settings.txt");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(fileBytes(dir_.file("nlrf_file/img_merge.nlrf")), expectedMerge("nlrf_file", 2));
}

// Per-element lines keep every channel in the merged file; the picture shows
// channel trunc(K/2) of each line.
TEST_F(RfstitchTest, PrebeamformedLinesWithPictureInADestinationDirectory) {
  // Five channels per line by 300 samples are written into out, which --dest_path then names as
  // the place for the merged file and the picture.
  writeLines("out", 3, 5, 300);
  const testing::ProgramRun result = run("--MHD --dest_path out --setting save_settings.txt");
  EXPECT_EQ(result.output,
            "saving mhd file in out/img_merge.mhd\nsaving raw file in out/img_merge.raw\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(fileBytes(dir_.file("out/img_merge.nlrf")), expectedMerge("out", 3));

  // The same picture from the centre channels by the picture writer.
  std::vector<float> centre(3 * 300);
  const std::string merged = fileBytes(dir_.file("out/img_merge.nlrf"));
  for (std::size_t line = 0; line < 3; ++line) {
    std::memcpy(centre.data() + line * 300, merged.data() + 72 + ((line * 5 + 2) * 300) * 4,
                300 * sizeof(float));
  }
  NlrfHeader header;
  std::memcpy(header.data(), merged.data(), sizeof header);
  header[10] = 1.0f;
  std::filesystem::create_directory(dir_.file("reference"));
  ::testing::internal::CaptureStdout();
  // Standard output is captured around the call so that the writer's saving messages do not reach
  // the test log.
  ASSERT_EQ(writeMergedMetaImage(centre, header, dir_.file("reference") + "/", options_), kSuccess);
  ::testing::internal::GetCapturedStdout();
  const std::string picture = fileBytes(dir_.file("out/img_merge.raw"));
  // One byte per pixel and 256 pixels per line, not 300, matching DimSize 256 by 3 lines.
  EXPECT_EQ(picture.size(), 3u * 256u);
  EXPECT_EQ(picture, fileBytes(dir_.file("reference/img_merge.raw")));
  EXPECT_NE(fileBytes(dir_.file("out/img_merge.mhd")).find("DimSize = 256 3 1\n"),
            std::string::npos);
}

// A picture that cannot be written is named with its reason, without the usage
// text, and no picture of an earlier merge stays beside the new merged file.
TEST_F(RfstitchTest, FailedPictureLeavesNoStalePicture) {
  writeLines("nlrf_file", 3, 1, 300);
  // A first run leaves a full set of outputs, so the second run has earlier pictures that must not
  // survive.
  ASSERT_EQ(run("--setting save_settings.txt --mhd --png").status, 0);
  ASSERT_TRUE(exists("nlrf_file/img_merge.mhd"));
  ASSERT_TRUE(exists("nlrf_file/img_merge.png"));
  // Directories now stand where the raw pixels and the PNG would go.
  std::filesystem::remove(dir_.file("nlrf_file/img_merge.raw"));
  std::filesystem::create_directory(dir_.file("nlrf_file/img_merge.raw"));
  std::filesystem::remove(dir_.file("nlrf_file/img_merge.png"));
  std::filesystem::create_directory(dir_.file("nlrf_file/img_merge.png"));
  const testing::ProgramRun result = run("--setting save_settings.txt --mhd --png");
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("nlrf_file/img_merge.raw"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Usage"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("--setting"), std::string::npos) << result.output;
  EXPECT_FALSE(exists("nlrf_file/img_merge.mhd"));
  // The PNG path is now a directory and must stay one: it is neither deleted nor replaced by a
  // file.
  EXPECT_TRUE(std::filesystem::is_directory(dir_.file("nlrf_file/img_merge.png")));
  // The merged file is still written even though the picture fails.
  EXPECT_EQ(fileBytes(dir_.file("nlrf_file/img_merge.nlrf")), expectedMerge("nlrf_file", 3));
}

TEST_F(RfstitchTest, BadLineFilesStopTheMergeWithoutAMergedFile) {
  const std::string failure = "Error opening the nlrf files\n" + kUsage;
  const std::string line2 = "./nlrf_file/img_line002.nlrf";

  writeSettings(3);
  writeLine("nlrf_file", 1, 1, 32);
  writeLine("nlrf_file", 3, 1, 32);
  testing::ProgramRun result = run("--setting save_settings.txt");
  EXPECT_EQ(result.output, "Error opening the file " + line2 + "\n" + failure);
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists("nlrf_file/img_merge.nlrf"));
  // No partial merged file is left behind either.
  EXPECT_FALSE(exists("nlrf_file/img_merge.nlrf.part"));

  // Cut inside its data.
  writeLine("nlrf_file", 2, 1, 32);
  // This keeps the 72 leading bytes plus 31 of the 32 samples, so the file holds 124 data bytes
  // where 128 are needed.
  std::filesystem::resize_file(dir_.file(line2), 72 + 4 * 31);
  result = run("--setting save_settings.txt");
  EXPECT_EQ(result.output,
            "Error in the nlrf file " + line2 +
                ": 1 line(s) of 1 channel(s) x 32 samples need 128 data bytes, the file holds "
                "124\n" +
                failure);
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists("nlrf_file/img_merge.nlrf"));

  // Other sizes than line 1.
  writeLine("nlrf_file", 2, 2, 32);
  result = run("--mhd --setting save_settings.txt");
  EXPECT_EQ(result.output, "Error in the nlrf file " + line2 +
                               ": 2 channel(s) x 32 samples per line where line 1 has 1 x 32\n" +
                               failure);
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(exists("nlrf_file/img_merge.nlrf"));
  EXPECT_FALSE(exists("nlrf_file/img_merge.raw"));
}

TEST_F(RfstitchTest, LinesTooShortForThePictureAreStillMerged) {
  // 255 samples is one fewer than the 256 the picture needs, so the merge succeeds and only the
  // picture is refused, with status 1.
  writeLines("nlrf_file", 2, 1, 255);
  const testing::ProgramRun result = run("--setting save_settings.txt --mhd");
  // A picture that cannot be made is no command-line mistake: no usage text.
  EXPECT_EQ(result.output,
            "Cannot write the B-mode picture: its lines hold 255 samples, at least 256 are "
            "needed\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(fileBytes(dir_.file("nlrf_file/img_merge.nlrf")), expectedMerge("nlrf_file", 2));
  EXPECT_FALSE(exists("nlrf_file/img_merge.raw"));
}

TEST_F(RfstitchTest, CommandLineAndSettingsFaults) {
  struct Case {
    std::string arguments;
    std::string output;
  };
  // Only the last case names this settings file, which announces zero lines.
  writeSettings(0);
  const Case cases[] = {
      {"", kUsage},
      {"--mhd --debug", kUsage},
      {"--setting absent.txt", "Cannot open the settings file absent.txt: No such file or "
                               "directory\nError opening the settings files\n" +
                                   kUsage},
      {"--setting save_settings.txt",
       "No line to merge: the settings file save_settings.txt sets the number of lines to 0\n" +
           kUsage},
  };
  for (const Case& c : cases) {
    const testing::ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.output, c.output) << c.arguments;
    EXPECT_EQ(result.status, 1) << c.arguments;
  }

  probe_.pitch = 0.0f;
  writeSettings(2);
  const testing::ProgramRun result = run("--setting save_settings.txt");
  EXPECT_EQ(result.output,
            "Invalid settings: line 1 (Pitch [microm]) holds 0; a positive value is needed\n" +
                kUsage);
  EXPECT_EQ(result.status, 1);
}

} // namespace
} // namespace echo
