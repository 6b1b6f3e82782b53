// The merging program's reading of .nlrf line files, with its MetaImage and
// PNG pictures: the first input byte gives the number of lines (1-3), the
// second which pictures to write, and the rest is cut into that many line
// files "f_line001.nlrf" ... of equal size in a scratch directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "fuzz/FixedSettings.h"
#include "fuzz/FuzzSupport.h"
#include "io/ImageGeometry.h"
#include "io/LineMerge.h"

namespace {

// Linear-scan placement of the lines' traces for the PNG picture.
echo::ImageGeometry linearGeometry(const echo::Probe& probe, std::int32_t nbLines) {
  echo::ImageGeometry geometry;
  for (std::int32_t i = 0; i < nbLines; ++i) {
    echo::TracePlacement trace;
    trace.originX = (static_cast<float>(i) - static_cast<float>(nbLines - 1) * 0.5f) * probe.pitch;
    geometry.traces.push_back(trace);
  }
  geometry.rangeStep = probe.soundSpeed / (2.0f * probe.samplingFrequency);
  geometry.traceWidth = probe.pitch;
  geometry.scanName = "linear";
  return geometry;
}

// The settings file of an image "f" of `nbLines` lines, written once per count.
const std::string& settingsFile(std::int32_t nbLines) {
  static std::string names[4];
  std::string& name = names[nbLines];
  if (name.empty()) {
    echo::Probe probe = echo::fuzz::fixedSettings().probe;
    echo::SimulationOptions options = echo::fuzz::fixedSettings().options;
    probe.nbLines = nbLines;
    options.imageName = "f";
    name = echo::fuzz::scratchDirectory() + "/settings_" + std::to_string(nbLines) + ".txt";
    std::FILE* file = std::fopen(name.c_str(), "w");
    std::fputs(echo::settingsText(probe, echo::fuzz::fixedSettings().space, options).c_str(), file);
    std::fclose(file);
  }
  return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::int32_t nbLines = 1 + data[0] % 3;
  echo::LineMergeOptions options;
  options.destination = echo::fuzz::scratchDirectory() + "/";
  options.writePicture = (data[1] & 1) != 0;
  options.writePng = (data[1] & 2) != 0;
  data += 2;
  size -= 2;

  const std::size_t part = size / static_cast<std::size_t>(nbLines);
  for (std::int32_t i = 0; i < nbLines; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/f_line%03d.nlrf", i + 1);
    std::FILE* file = std::fopen((echo::fuzz::scratchDirectory() + name).c_str(), "wb");
    std::fwrite(data + static_cast<std::size_t>(i) * part, 1, part, file);
    std::fclose(file);
  }

  echo::Probe probe;
  echo::Space space;
  echo::SimulationOptions settings;
  if (echo::readMergeSettings(settingsFile(nbLines), probe, space, settings) == echo::kSuccess) {
    echo::mergeLineFiles(options, settings, probe.nbLines, linearGeometry(probe, nbLines));
  }
  return 0;
}
