#include "io/LineMerge.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/MetaImage.h"
#include "io/NlrfFile.h"

namespace echo {
namespace {

// The merged file is written under a temporary name and renamed once every
// line is in it, so that an interrupted merge never leaves a file that looks
// complete.
class PendingFile {
public:
  explicit PendingFile(std::string fileName)
      : fileName_(std::move(fileName)), partName_(fileName_ + ".part") {}
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
    if (!committed_) {
      std::remove(partName_.c_str());
    }
  }

  bool open() {
    file_ = std::fopen(partName_.c_str(), "wb");
    return file_ != nullptr;
  }
  bool isOpen() const { return file_ != nullptr; }

  ErrorCode write(const float* data, std::size_t count) {
    if (std::fwrite(data, sizeof(float), count, file_) == count) {
      return kSuccess;
    }
    std::printf("Error writing the file %s\n", partName_.c_str());
    return kNlrfFileError;
  }

  ErrorCode commit() {
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || std::rename(partName_.c_str(), fileName_.c_str()) != 0) {
      std::printf("Error writing the file %s\n", fileName_.c_str());
      return kNlrfFileError;
    }
    committed_ = true;
    return kSuccess;
  }

private:
  std::string fileName_;
  std::string partName_;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

std::string lineFileName(const std::string& destination, const std::string& imageName,
                         std::int32_t line) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", line);
  return destination + imageName + "_line" + number + ".nlrf";
}

// The merge proper, after the settings are known.
ErrorCode mergeLines(const LineMergeOptions& options, const SimulationOptions& settings,
                     std::int32_t nbLines, const std::string& mergedName) {
  PendingFile merged(mergedName);
  NlrfHeader header{};
  std::int32_t nbSamples = 0;
  std::int32_t nbChannels = 0;
  std::vector<float> line;    // K channels x S samples of the line being copied
  std::vector<float> picture; // centre channel of every line, source of the B-mode picture
  for (std::int32_t i = 1; i <= nbLines; ++i) {
    const std::string inputName = lineFileName(options.destination, settings.imageName, i);
    if (options.debug) {
      std::printf("input: %s\n", inputName.c_str());
    }
    NlrfReader reader;
    ErrorCode code = reader.open(inputName, 1);
    if (code != kSuccess) {
      return code;
    }
    if (i == 1) {
      header = reader.header();
      nbSamples = reader.nbSamples();
      nbChannels = reader.nbChannels();
      line.resize(static_cast<std::size_t>(nbSamples) * static_cast<std::size_t>(nbChannels));
      if (options.writePicture) {
        picture.resize(static_cast<std::size_t>(nbLines) * static_cast<std::size_t>(nbSamples));
      }
    } else if (reader.nbSamples() != nbSamples || reader.nbChannels() != nbChannels) {
      std::printf("Error in the nlrf file %s: %d channel(s) x %d samples per line where line 1 "
                  "has %d x %d\n",
                  inputName.c_str(), reader.nbChannels(), reader.nbSamples(), nbChannels,
                  nbSamples);
      return kNlrfFileError;
    }
    code = reader.read(line.data(), static_cast<std::int64_t>(line.size()));
    if (code != kSuccess) {
      return code;
    }
    reader.close();
    if (options.writePicture) {
      // The picture shows the centre channel of per-element data (channel 0 of a beamformed line).
      const float* centre = line.data() + static_cast<std::size_t>(nbChannels / 2) * nbSamples;
      std::copy(centre, centre + nbSamples,
                picture.begin() + static_cast<std::ptrdiff_t>(i - 1) * nbSamples);
    }
    if (i == 1) {
      header[8] = static_cast<float>(nbLines);
      if (!merged.open()) {
        return kNlrfFileError;
      }
      code = merged.write(header.data(), header.size());
    }
    if (code == kSuccess) {
      code = merged.write(line.data(), line.size());
    }
    if (code != kSuccess) {
      return code;
    }
  }
  const ErrorCode code = merged.commit();
  if (code != kSuccess || !options.writePicture) {
    return code;
  }
  header[10] = 1.0f;
  return writeMergedMetaImage(picture, header, options.destination, settings);
}

} // namespace

ErrorCode mergeLineFiles(const LineMergeOptions& options) {
  Probe probe;
  Space space;
  SimulationOptions settings;
  settings.fieldFilesPath = "./";
  ErrorCode code = readSettingsFile(options.settingsFile, probe, space, settings);
  if (code == kSuccess) {
    code = validateSettings(probe, space);
  }
  if (code != kSuccess) {
    return code;
  }
  if (probe.nbLines < 1) {
    std::printf("No line to merge: the settings file %s sets the number of lines to %d\n",
                options.settingsFile.c_str(), probe.nbLines);
    return kInvalidSettings;
  }
  const std::string mergedName = options.destination + settings.imageName + "_merge.nlrf";
  if (options.debug) {
    std::printf("output: %s\n\n", mergedName.c_str());
  }
  try {
    return mergeLines(options, settings, probe.nbLines, mergedName);
  } catch (const std::bad_alloc&) {
    std::printf("Not enough memory to merge the lines of %s\n", mergedName.c_str());
    return kOutOfMemory;
  }
}

} // namespace echo
