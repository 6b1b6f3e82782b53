#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TypicalRecords.h"

namespace echo {

inline const std::string kUsage =
    "Executable file to merge the produced RF lines. The excutable file must be located at the "
    "same place as echosim.\n\nThe executable has to be launch with :\n./rfstitch --setting "
    "setting_file [option]\n\n  --setting setting_file: this option is neccessary to indicate "
    "where the setting file is save\nAn optionnal argument is defined by: \n\n  --debug: put on "
    "the debug mode and display outputs in the console\n\n";

inline std::string fileBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A working directory with save_settings.txt for an image "img" of `nbLines`
// lines, and the line files that the grid program would leave.
class RfstitchTest : public ::testing::Test {
protected:
  void SetUp() override {
    options_.imageName = "img";
    options_.fieldFilesPath = dir_.path().string();
  }

  void writeSettings(std::int32_t nbLines) {
    probe_.nbLines = nbLines;
    ASSERT_EQ(writeSettingsFile(probe_, space_, options_), kSuccess);
  }

  // Line `line` (from 1) of K channels x S samples, as the grid program writes it.
  void writeLineData(const std::string& directory, std::int32_t line, std::int32_t nbChannels,
                     std::int32_t nbSamples, const std::vector<float>& data) {
    std::filesystem::create_directories(dir_.file(directory));
    Probe probe = probe_;
    Space space = space_;
    probe.nbRfChannels = nbChannels;
    space.nbSamples = nbSamples;
    char name[64];
    std::snprintf(name, sizeof name, "/img_line%03d.nlrf", line);
    ASSERT_EQ(writeNlrfLine(dir_.file(directory) + name, data.data(), probe, space), kSuccess);
  }

  // Line `line` (from 1) with K channels of S samples: sample s of channel h is
  // 1000 line + 100 h + s/8, so every value tells where it came from.
  void writeLine(const std::string& directory, std::int32_t line, std::int32_t nbChannels,
                 std::int32_t nbSamples) {
    std::vector<float> data(static_cast<std::size_t>(nbChannels * nbSamples));
    for (std::int32_t h = 0; h < nbChannels; ++h) {
      for (std::int32_t s = 0; s < nbSamples; ++s) {
        data[static_cast<std::size_t>(h * nbSamples + s)] = 1000.0f * static_cast<float>(line) +
                                                            100.0f * static_cast<float>(h) +
                                                            static_cast<float>(s) / 8.0f;
      }
    }
    writeLineData(directory, line, nbChannels, nbSamples, data);
  }

  void writeLines(const std::string& directory, std::int32_t nbLines, std::int32_t nbChannels,
                  std::int32_t nbSamples) {
    writeSettings(nbLines);
    for (std::int32_t line = 1; line <= nbLines; ++line) {
      writeLine(directory, line, nbChannels, nbSamples);
    }
  }

  // The merge as the line files define it: line 1's header with word 8 = the
  // number of lines, then the data of every line in order.
  std::string expectedMerge(const std::string& directory, std::int32_t nbLines) const {
    std::string merged;
    for (std::int32_t line = 1; line <= nbLines; ++line) {
      char name[64];
      std::snprintf(name, sizeof name, "/img_line%03d.nlrf", line);
      const std::string bytes = fileBytes(dir_.file(directory) + name);
      merged += line == 1 ? bytes : bytes.substr(72);
    }
    const float lines = static_cast<float>(nbLines);
    std::memcpy(merged.data() + 32, &lines, sizeof lines);
    return merged;
  }

  testing::ProgramRun run(const std::string& arguments) const {
    return testing::runProgram("rfstitch", arguments, dir_.path().string());
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(dir_.file(name)); }

  testing::TempDir dir_;
  Probe probe_ = testing::typicalLinearProbe();
  Space space_ = testing::typicalSpace();
  SimulationOptions options_;
};

} // namespace echo
