/*
 * Runs the rfstitch program through the fixture and checks its command-line handling from the
 * printed text and the exit status. One test asks for help in three argument orders and expects
 * the usage text first, with every option named. The other feeds malformed arguments against a
 * prepared two-line image and checks each exact one-line message and status 1. It also checks that
 * no merged file appears, and that picture options given without --png produce only a note.
 */
#include <gtest/gtest.h>

#include <string>

#include "rfstitch/RfstitchFixture.h"

namespace echo {
namespace {

TEST_F(RfstitchTest, HelpNamesTheProgramAndEveryOption) {
  // --HELP is accepted in upper case and served before --bogus is refused, and help also wins
  // after a complete --setting.
  for (const char* arguments : {"--help", "--HELP --bogus", "--setting save_settings.txt --help"}) {
    const testing::ProgramRun result = run(arguments);
    EXPECT_EQ(result.status, 0) << arguments;
    EXPECT_EQ(result.output.rfind(kUsage, 0), 0u) << arguments; // the usage comes first
    for (const char* option :
         {"--setting", "--path", "--dest_path", "--mhd", "--png", "--dynamic-range", "--tgc",
          "--sectorial", "--phasedarray", "--debug", "--help", "(default 40)", "_merge.nlrf",
          "_merge.png", "Example:\n  ./rfstitch --setting save_settings.txt"}) {
      EXPECT_NE(result.output.find(option), std::string::npos) << option;
    }
  }
}

// Each refusal is one line and comes before any work: the line files are
// there, yet no merged file is written.
TEST_F(RfstitchTest, RefusesWhatItDoesNotUnderstandBeforeAnyWork) {
  // Settings plus two one-channel lines of 300 samples, so every refusal below cannot come from
  // missing input.
  writeLines("nlrf_file", 2, 1, 300);
  struct Case {
    const char* arguments;
    const char* output;
  };
  const Case cases[] = {
      {"--setting save_settings.txt --bogus 3",
       "Unknown option --bogus (rfstitch --help lists the options)\n"},
      {"--setting save_settings.txt --MHDD", "Unknown option --MHDD (did you mean --mhd?)\n"},
      {"--setting save_settings.txt --dynamic_range 30",
       "Unknown option --dynamic_range (did you mean --dynamic-range?)\n"},
      {"--setting save_settings.txt extra",
       "Unexpected argument extra: rfstitch takes options only (rfstitch --help lists them)\n"},
      {"--setting --mhd", "The option --setting needs a value\n"},
      {"--mhd --setting", "The option --setting needs a value\n"},
      {"--setting save_settings.txt --png --dynamic-range",
       "The option --dynamic-range needs a value\n"},
      {"--setting save_settings.txt --png --dynamic-range 0",
       "The option --dynamic-range needs a positive number of decibels, not 0\n"},
      {"--setting save_settings.txt --png --tgc high",
       "The option --tgc needs a gain in dB/cm or auto, not high\n"},
      {"--setting save_settings.txt --png --sectorial 40.5",
       "The option --sectorial needs a radius in whole millimetres, not 40.5\n"},
      {"--setting save_settings.txt --png --phasedarray wide",
       "The option --phasedarray needs an angle in whole degrees, not wide\n"},
  };
  for (const Case& c : cases) {
    const testing::ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.output, c.output) << c.arguments;
    EXPECT_EQ(result.status, 1) << c.arguments;
    // An absent merge shows that the refusal happened before any merging.
    EXPECT_FALSE(exists("nlrf_file/img_merge.nlrf")) << c.arguments;
  }

  // Picture options without --png are noted, and the merge goes on.
  const testing::ProgramRun result = run("--setting save_settings.txt --tgc 1");
  EXPECT_EQ(result.output, "Note: --dynamic-range, --tgc, --sectorial and --phasedarray shape "
                           "the PNG picture, which --png asks for\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(exists("nlrf_file/img_merge.nlrf"));
}

} // namespace
} // namespace echo
