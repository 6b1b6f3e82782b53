#include "io/LineMerge.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/AtomicOutputFile.h"
#include "io/MetaImage.h"
#include "io/NlrfFile.h"
#include "io/PlaneWaveCompound.h"

namespace echo {
namespace {

std::string lineFileName(const std::string& destination, const std::string& imageName,
                         std::int32_t line) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d", line);
  return destination + imageName + "_line" + number + ".nlrf";
}

// What the pictures are made of, gathered line by line: the centre channel of
// every line (the MetaImage picture, and the PNG picture of one trace per
// line), or the plane-wave compound of every line's element columns.
class PictureSources {
public:
  // Only references to the options and the geometry are kept, so both must outlive this object, as
  // the arguments of mergeLineFiles do.
  PictureSources(const LineMergeOptions& options, const ImageGeometry& pngGeometry,
                 std::int32_t nbLines)
      : options_(options), geometry_(pngGeometry), nbLines_(nbLines) {}

  // Sizes the sources from line 1; 411 when the PNG geometry does not fit the lines.
  ErrorCode start(std::int32_t nbChannels, std::int32_t nbSamples) {
    nbChannels_ = nbChannels;
    nbSamples_ = nbSamples;
    const bool compound = options_.writePng && !geometry_.compoundFirstDepths.empty();
    if (options_.writePng) {
      // A compound takes one trace per channel (element column) and one first depth per line;
      // otherwise the PNG has one trace per line.
      const std::size_t expected = static_cast<std::size_t>(compound ? nbChannels : nbLines_);
      if (geometry_.traces.size() != expected ||
          (compound &&
           geometry_.compoundFirstDepths.size() != static_cast<std::size_t>(nbLines_))) {
        std::printf("Cannot write the PNG picture: the settings place %zu traces, the line files "
                    "hold %d line(s) of %d channel(s)\n",
                    geometry_.traces.size(), nbLines_, nbChannels);
        return kPictureError;
      }
    }
    // Centre channels are kept only when a picture uses them: nbLines rows of nbSamples values.
    if (options_.writePicture || (options_.writePng && !compound)) {
      centres_.resize(static_cast<std::size_t>(nbLines_) * static_cast<std::size_t>(nbSamples));
    }
    if (compound) {
      compound_.emplace(geometry_.compoundFirstDepths, nbChannels, nbSamples, geometry_.rangeStep);
    }
    return kSuccess;
  }

  // `line` is 0-based and must be below nbLines. `data` holds nbChannels blocks of nbSamples
  // values.
  void add(std::int32_t line, const std::vector<float>& data) {
    if (!centres_.empty()) {
      // The centre channel of per-element data (channel 0 of a beamformed line).
      const float* centre = data.data() + static_cast<std::size_t>(nbChannels_ / 2) *
                                              static_cast<std::size_t>(nbSamples_);
      std::copy(centre, centre + nbSamples_,
                centres_.begin() + static_cast<std::ptrdiff_t>(line) * nbSamples_);
    }
    if (compound_) {
      compound_->add(line, data.data());
    }
  }

  // The header is taken by value, so setting word 10 changes only the pictures' copy.
  ErrorCode write(NlrfHeader header, const SimulationOptions& settings) const {
    header[10] = 1.0f;
    ErrorCode result = kSuccess;
    if (options_.writePicture) {
      result = writeMergedMetaImage(centres_, header, options_.destination, settings);
    }
    if (options_.writePng) {
      const std::string name = options_.destination + settings.imageName + "_merge.png";
      ErrorCode png = kSuccess;
      if (compound_) {
        // Every compound column gets the compound's first depth in place of the per-line range.
        ImageGeometry columns = geometry_;
        for (TracePlacement& column : columns.traces) {
          column.firstRange = compound_->firstDepth();
        }
        png = writeBModePng(name, compound_->image(), compound_->nbCompoundSamples(), columns,
                            header[0], header[1], options_.png);
      } else {
        png = writeBModePng(name, centres_, nbSamples_, geometry_, header[0], header[1],
                            options_.png);
      }
      if (png != kSuccess) {
        removeStaleOutput(name); // an earlier merge's picture would not match this one
      }
      // The first failure is returned, so a MetaImage error takes precedence over a PNG error.
      result = result != kSuccess ? result : png;
    }
    return result;
  }

private:
  const LineMergeOptions& options_;
  const ImageGeometry& geometry_;
  std::int32_t nbLines_;
  std::int32_t nbChannels_ = 0;
  std::int32_t nbSamples_ = 0;
  std::vector<float> centres_;
  std::optional<PlaneWaveCompound> compound_;
};

} // namespace

ErrorCode readMergeSettings(const std::string& settingsFile, Probe& probe, Space& space,
                            SimulationOptions& settings) {
  settings.fieldFilesPath = "./";
  ErrorCode code = readSettingsFile(settingsFile, probe, space, settings);
  if (code == kSettingsFileError) {
    // errno is read at once, before printf can change it.
    const int error = errno;
    std::printf("Cannot open the settings file %s: %s\n", settingsFile.c_str(),
                std::strerror(error));
  }
  if (code == kSuccess) {
    code = validateSettings(probe, space);
  }
  // The settings can be valid and still set no lines, and then there is nothing to merge.
  if (code == kSuccess && probe.nbLines < 1) {
    std::printf("No line to merge: the settings file %s sets the number of lines to %d\n",
                settingsFile.c_str(), probe.nbLines);
    code = kInvalidSettings;
  }
  return code;
}

ErrorCode mergeLineFiles(const LineMergeOptions& options, const SimulationOptions& settings,
                         std::int32_t nbLines, const ImageGeometry& pngGeometry,
                         bool* outputFailed) {
  // Only output steps report through here. Input errors return without touching *outputFailed, so
  // the caller can tell a failed input from a failed output.
  const auto failedOutput = [outputFailed](ErrorCode code) {
    if (outputFailed != nullptr) {
      *outputFailed = code != kSuccess;
    }
    return code;
  };
  const std::string mergedName = options.destination + settings.imageName + "_merge.nlrf";
  if (options.debug) {
    std::printf("output: %s\n\n", mergedName.c_str());
  }
  try {
    NlrfImageWriter merged; // the merged file appears only once every line is in it
    PictureSources pictures(options, pngGeometry, nbLines);
    NlrfHeader header{};
    std::int32_t nbSamples = 0;
    std::int32_t nbChannels = 0;
    std::vector<float> line; // K channels x S samples of the line being copied
    // Lines are numbered from 1 in the file names and from 0 in pictures.add.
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
      // The first line decides the header, the sizes and the line buffer. The picture sources are
      // checked against them before any output begins.
      if (i == 1) {
        header = reader.header();
        nbSamples = reader.nbSamples();
        nbChannels = reader.nbChannels();
        line.resize(static_cast<std::size_t>(nbSamples) * static_cast<std::size_t>(nbChannels));
        code = pictures.start(nbChannels, nbSamples);
        if (code != kSuccess) {
          return code;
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
      pictures.add(i - 1, line);
      if (i == 1) {
        header[8] = static_cast<float>(nbLines);
        code = merged.begin(mergedName, header);
      }
      if (code == kSuccess) {
        code = merged.writeLine(line.data(), line.size());
      }
      if (code != kSuccess) {
        return failedOutput(code);
      }
    }
    // The pictures are written only when the merged file was finished without error.
    const ErrorCode code = merged.finish();
    return failedOutput(code != kSuccess ? code : pictures.write(header, settings));
  } catch (const std::bad_alloc&) {
    std::printf("Not enough memory to merge the lines of %s\n", mergedName.c_str());
    return kOutOfMemory;
  }
}

} // namespace echo
