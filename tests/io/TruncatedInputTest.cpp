#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "medium/NonlinearParameter.h"
#include "medium/Scatterers.h"
#include "probe/Apodization.h"
#include "probe/TransmitPulse.h"
#include "propagation/PressureField.h"
#include "psf/PsfExtraction.h"
#include "psf/PsfGridSettings.h"
#include "support/AllocationProbe.h"
#include "support/TempDir.h"
#include "support/TypicalRecords.h"

// Every reader of the programs' input files, given a complete file cut at
// every byte and a header announcing more values than memory could hold:
// each cut file and each absurd header is refused with the reader's code and
// a message naming the file, and the absurd header before anything is
// allocated for it.
namespace echo {
namespace {

constexpr std::int32_t kHuge = 0x7fffffff;
// Far more than any buffer a reader needs for the small files below.
constexpr std::size_t kAllocationBound = 1 << 20;

// Little-endian file contents built from int32 words and float32 values.
struct Bytes {
  std::vector<char> data;

  Bytes& words(std::initializer_list<std::int32_t> values) {
    for (const std::int32_t value : values) {
      append(&value, sizeof value);
    }
    return *this;
  }
  Bytes& floats(const std::vector<float>& values) {
    append(values.data(), values.size() * sizeof(float));
    return *this;
  }
  void append(const void* source, std::size_t size) {
    const auto* begin = static_cast<const char*>(source);
    data.insert(data.end(), begin, begin + size);
  }
};

void writeFile(const std::string& path, const std::vector<char>& bytes, std::size_t size) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

// The typical acquisition with three elements and beamformed lines.
Probe smallProbe() {
  Probe probe = testing::typicalLinearProbe();
  probe.nbElements = 3;
  probe.nbRfChannels = 1;
  probe.nbCycles = 2.0f;
  return probe;
}

Space smallSpace() { return testing::typicalSpace(); }

// An .nlrf image of `lines` beamformed lines of `samples` samples.
Bytes nlrfImage(float lines, float samples) {
  NlrfHeader header = makeNlrfHeader(smallProbe(), smallSpace());
  header[8] = lines;
  header[9] = samples;
  header[11] = lines;
  Bytes bytes;
  bytes.floats({header.begin(), header.end()});
  const auto values = static_cast<std::size_t>(lines) * static_cast<std::size_t>(samples);
  return bytes.floats(std::vector<float>(values < 4096 ? values : 0, 0.5f));
}

// The merging program's reading of one line file: header, then one line.
ErrorCode readNlrfLine(const std::string& path) {
  NlrfReader reader;
  ErrorCode result = reader.open(path, 1);
  if (result == kSuccess) {
    std::vector<float> line(static_cast<std::size_t>(reader.nbSamples()) *
                            static_cast<std::size_t>(reader.nbChannels()));
    result = reader.read(line.data(), static_cast<std::int64_t>(line.size()));
  }
  return result;
}

ErrorCode readPsfImage(const std::string& path) {
  const Probe probe = smallProbe();
  const Space space = smallSpace();
  Scatterers scatterers;
  MessageLog log;
  log.setLevel(0);
  std::vector<PointSpreadFunction> psfs;
  return extractPsfs(makePsfGridSettings(2, probe, space), path, 2, psfs, probe, space, scatterers,
                     log);
}

struct Reader {
  std::string kind;
  Bytes complete;    // a file the reader accepts
  Bytes absurd;      // a header announcing more than any memory holds
  ErrorCode refused; // the reader's code for a short or absurd file
  std::function<ErrorCode(const std::string& path)> read;
  std::function<ErrorCode(const std::string& path)> readAbsurd = nullptr; // `read` when unset
  // Cuts from this length on leave every value in the file (a text file whose
  // last line loses only its label); 0 for the whole file.
  std::size_t valuesEnd = 0;
};

// The canonical settings text of the typical acquisition, and where its last
// line (line 43) starts.
Bytes settingsFile(std::size_t& lastLineStart) {
  Probe probe = testing::typicalLinearProbe();
  probe.transmitWindowName = "Hanning";
  probe.apodizationTxName = "Hanning";
  probe.apodizationRxName = "Hanning";
  SimulationOptions options;
  options.imageName = "img";
  options.fieldFileName = "field";
  options.fieldFilesPath = ".";
  const std::string text = settingsText(probe, testing::typicalSpace(), options);
  lastLineStart = text.rfind('\n', text.size() - 2) + 1;
  Bytes bytes;
  bytes.append(text.data(), text.size());
  return bytes;
}

std::vector<Reader> readers() {
  std::vector<Reader> list;
  std::size_t lastLine = 0;
  // A settings file announces no array: it has no absurd count to try.
  Reader settings{"settings", settingsFile(lastLine), Bytes{}, kInvalidSettings,
                  [](const std::string& path) {
                    Probe probe;
                    Space space;
                    SimulationOptions options;
                    return readSettingsFile(path, probe, space, options);
                  }};
  settings.valuesEnd = lastLine;
  list.push_back(settings);
  list.push_back({"scatterers", Bytes{}.words({2}).floats({0, 1e-4f, 0, 0, 2e-3f, 2.5e-3f, 1, -1}),
                  Bytes{}.words({kHuge}), kScattererFileError, [](const std::string& path) {
                    Scatterers set;
                    return set.importFile(path, smallSpace());
                  }});
  list.push_back({"nonlinearity map", Bytes{}.words({2, 2}).floats({3.5f, 4, 4.5f, 5}),
                  Bytes{}.words({kHuge, kHuge}), kBetaFileError, [](const std::string& path) {
                    NonlinearParameter map;
                    return map.loadFile(path, 1e-3f, 3e-3f);
                  }});
  list.push_back({"apodization", Bytes{}.words({3}).floats({0.5f, 1, 0.5f}), Bytes{}.words({kHuge}),
                  kOpenFileError,
                  [](const std::string& path) {
                    Probe probe = smallProbe();
                    return loadApodizationFile(probe, true, path);
                  },
                  [](const std::string& path) {
                    // A probe of as many elements, so that the count is taken as announced.
                    Probe probe = smallProbe();
                    probe.nbElements = kHuge;
                    return loadApodizationFile(probe, true, path);
                  }});
  list.push_back({"transmitted signal", Bytes{}.words({3}).floats({0, 1, 0, 0, -1, 0}),
                  Bytes{}.words({kHuge}), kOpenFileError, [](const std::string& path) {
                    Probe probe = smallProbe();
                    return loadTransmitSignalFile(probe, path, "Hanning");
                  }});
  list.push_back({"pressure field",
                  Bytes{}
                      .words({2, 1, 2, 1, 2, 0, 0})
                      .floats({-1e-3f, 1e-3f, 0, 1e-3f, 2e-3f, 1, 2, 3, 4, 5, 6, 7, 8}),
                  Bytes{}.words({kHuge, kHuge, kHuge, kHuge, 3, 1, 1}), kFieldFileReadError,
                  [](const std::string& path) {
                    PressureField field;
                    return field.readFieldFile(path);
                  }});
  list.push_back(
      {"nlrf line (merge)", nlrfImage(1, 4), nlrfImage(1e6f, 1e6f), kNlrfFileError, readNlrfLine});
  list.push_back({"nlrf image (PSF extraction)", nlrfImage(3, 4), nlrfImage(2e9f, 1000),
                  kNlrfFileError, readPsfImage});
  return list;
}

class TruncatedInput : public ::testing::TestWithParam<Reader> {
protected:
  // Reads `bytes` cut to `size` and returns what the reader printed.
  std::string readCut(const std::string& name, const Bytes& bytes, std::size_t size,
                      ErrorCode& code) {
    const std::string path = dir_.file(name);
    writeFile(path, bytes.data, size);
    const Reader& reader = GetParam();
    ::testing::internal::CaptureStdout();
    code =
        &bytes == &reader.absurd && reader.readAbsurd ? reader.readAbsurd(path) : reader.read(path);
    return ::testing::internal::GetCapturedStdout();
  }

  testing::TempDir dir_;
};

TEST_P(TruncatedInput, EveryCutIsRefusedWithTheFileNamed) {
  const Reader& reader = GetParam();
  ErrorCode code = kSuccess;
  const std::string output =
      readCut("complete.bin", reader.complete, reader.complete.data.size(), code);
  // The PSF path goes on to the extraction proper, which this tiny image does not suit.
  EXPECT_NE(code, reader.refused) << output;

  const std::size_t end = reader.valuesEnd > 0 ? reader.valuesEnd : reader.complete.data.size();
  for (std::size_t size = 0; size < end; ++size) {
    const std::string cutOutput = readCut("cut.bin", reader.complete, size, code);
    EXPECT_EQ(code, reader.refused) << "cut at " << size;
    EXPECT_NE(cutOutput.find(dir_.file("cut.bin")), std::string::npos)
        << "cut at " << size << ": " << cutOutput;
  }
}

TEST_P(TruncatedInput, AbsurdCountsAreRefusedBeforeAnyAllocation) {
  const Reader& reader = GetParam();
  if (reader.absurd.data.empty()) {
    return; // the file kind holds no count
  }
  ErrorCode code = kSuccess;
  testing::largestAllocation() = 0;
  const std::string output = readCut("absurd.bin", reader.absurd, reader.absurd.data.size(), code);
  EXPECT_LT(testing::largestAllocation(), kAllocationBound);
  EXPECT_EQ(code, reader.refused);
  EXPECT_NE(output.find(dir_.file("absurd.bin")), std::string::npos) << output;
}

std::string readerName(const ::testing::TestParamInfo<Reader>& info) {
  std::string name;
  for (const char c : info.param.kind) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Readers, TruncatedInput, ::testing::ValuesIn(readers()), readerName);

} // namespace
} // namespace echo
