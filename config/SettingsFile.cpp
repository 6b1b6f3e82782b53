#include "config/SettingsFile.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "config/Text.h"
#include "io/AtomicOutputFile.h"

namespace echo {
namespace {

// Canonical text of lines 1-43: the value in the file's unit, " :", the label.
constexpr std::array<const char*, kSettingsLineCount> kLineFormats = {
    "%f :Pitch [microm]\n",
    "%f :Kerf [microm]\n",
    "%f :Height [mm]\n",
    "%f :Transmit focus x [mm]\n",
    "%f :Transmit_focus y [mm]\n",
    "%f :Transmit focus z [mm]\n",
    "%f :Elevation focus [mm]\n",
    "%f :speed of sound [m/s]\n",
    "%f :density [m3]\n",
    "%d :Number of transmitted elements\n",
    "%d :Number of lines\n",
    "%f :fundamental frequency[MHz]\n",
    "%f :Sampling frequency[MHz]\n",
    "%f :Number of cycles\n",
    "%f :Delayed transmitted phase\n",
    "%f :Transmitted phase\n",
    "%s :Windows function transmitted\n",
    "%f :Intial pressure [kPa]\n",
    "%f :Attenuation reference [dB/cm/Mhz]\n",
    "%f :Gamma coefficient\n",
    "%s :Apodization in transmission\n",
    "%s :Apodization in reception\n",
    "%d :Discretisation in X dimension\n",
    "%d :Discretisation in Y dimension\n",
    "%d :Discretisation in Z dimension\n",
    "%d :Discretisation in T dimension\n",
    "%f :dz discreatisation in GASM[mm]\n",
    "%f :x maximum[mm]\n",
    "%f :y maximim[mm]\n",
    "%f :z minimum[mm]\n",
    "%f :z maximum[mm]\n",
    "%d :Do nonlinear propagation\n",
    "%d :Do one way field\n",
    "%d :Save all the field computed\n",
    "%d :Save prebeamformed image\n",
    "%s :image filename\n",
    "%s :field filename\n",
    "%s :path of field files\n",
    "%d :Used nonlinear propagation tools (0:GASM, 1:SVEA)\n",
    "%d :Scan type (0:Linear, 1:sectorial, 2:Phased array)\n",
    "%d :Reconstruction method (0:spatial impulse response, 1:D&S)\n",
    "%f :Sectorial radius [mm]\n",
    "%f :Angle range for phased array scanning (degree)\n",
};

// Lines 44-48, which only hand-written files carry.
constexpr std::array<const char*, kSettingsLineCountWithBlock - kSettingsLineCount> kBlockLabels = {
    "Phased array scan (1: yes)", "Start angle [rad]", "End angle [rad]", "Angle step [rad]",
    "Plane wave transmission (1: yes)"};

constexpr int kNoBlock = 2; // value of line 44 that marks the optional block as absent

// Sequential reader of the settings lines. A number is the blank-delimited
// text in front of the label (leading white space and empty lines skipped, as a
// scanf conversion skips them); it must be a number as a whole, so that
// "15x40" or "12.5" for a count is refused rather than read as 15 or 12. Each
// refused line is reported with the file line, its label and what it needs.
class SettingsReader {
public:
  SettingsReader(std::FILE* file, const std::string& fileName, bool report)
      : file_(file), fileName_(fileName), report_(report) {}

  // A real, then skip-line; 0 when the line holds no number.
  float real(int line) { return number<float>(line, "a number is needed"); }

  // An integer, then skip-line; 0 when the line holds no whole number.
  std::int32_t integer(int line) { return number<std::int32_t>(line, "a whole number is needed"); }

  // An integer that selects one of the choices listed in `need` (the allowed
  // values are first .. last), then skip-line. Another number is read as it
  // is and reported, since the reader's mapping would silently fall back to
  // the first choice.
  std::int32_t choice(int line, std::int32_t first, std::int32_t last, const char* need) {
    const int valueLine = fileLine_;
    const bool wasValid = valid_;
    const std::int32_t value = integer(line);
    if (valid_ == wasValid && (value < first || value > last)) {
      reportInvalidAt(valueLine, line, std::to_string(value), need);
    }
    return value;
  }

  // Line 44: an integer from first to last when present, without skip-line.
  // Returns false at the end of the file; another value is reported.
  bool optionalChoice(int line, std::int32_t first, std::int32_t last, const char* need,
                      std::int32_t& value) {
    if (!skipWhiteSpace()) {
      return false;
    }
    const std::string text = token();
    std::int32_t read = 0;
    if (!parse(text, read) || read < first || read > last) {
      reportInvalid(line, text, need);
      return false;
    }
    value = read;
    return true;
  }

  // "%s :": one blank-delimited word (cut to 511 characters), then the white
  // space and one colon that follow it, then skip-line. A colon that is not on
  // the word's line is found on the next line, which skip-line then discards.
  std::string word(int line) {
    std::string value;
    if (startValue(line)) {
      int c = std::getc(file_);
      while (c != EOF && !std::isspace(c)) {
        if (value.size() < kMaxTextLength) {
          value.push_back(static_cast<char>(c));
        }
        c = std::getc(file_);
      }
      std::ungetc(c, file_);
      if (skipWhiteSpace()) {
        c = std::getc(file_);
        if (c != ':') {
          std::ungetc(c, file_);
        }
      }
    }
    skipLine();
    return value;
  }

  // read-path: every character from the current position, blanks included, up
  // to the first " :" (cut to 511 characters), then skip-line.
  std::string path(int line) {
    std::string value;
    int c = std::getc(file_);
    if (c == EOF) {
      reportMissing(line);
    }
    while (c != EOF) {
      if (c == ' ') {
        const int next = std::getc(file_);
        if (next == ':') {
          break;
        }
        std::ungetc(next, file_);
      }
      if (c == '\n') {
        ++fileLine_;
      }
      if (value.size() < kMaxTextLength) {
        value.push_back(static_cast<char>(c));
      }
      c = std::getc(file_);
    }
    skipLine();
    return value;
  }

  // skip-line: up to and including the next end-of-line, or to the end of the file.
  void skipLine() {
    int c = std::getc(file_);
    while (c != EOF && c != '\n') {
      c = std::getc(file_);
    }
    if (c == '\n') {
      ++fileLine_;
    }
  }

  // False once a line was refused or the file ended early.
  bool valid() const { return valid_; }

private:
  template <class T> T number(int line, const char* need) {
    T value = 0;
    if (startValue(line)) {
      const std::string text = token();
      if (!parse(text, value)) {
        reportInvalid(line, text, need);
      }
    }
    skipLine();
    return value;
  }

  // The value text: up to the first white space or colon.
  std::string token() {
    std::string text;
    int c = std::getc(file_);
    while (c != EOF && !std::isspace(c) && c != ':') {
      text.push_back(static_cast<char>(c));
      c = std::getc(file_);
    }
    std::ungetc(c, file_);
    return text;
  }

  static bool parse(const std::string& text, float& value) {
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE) {
      return false;
    }
    value = parsed;
    return true;
  }

  static bool parse(const std::string& text, std::int32_t& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE ||
        parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > std::numeric_limits<std::int32_t>::max()) {
      return false;
    }
    value = static_cast<std::int32_t>(parsed);
    return true;
  }

  // Skips white space as a scanf conversion does; false at the end of the file.
  bool skipWhiteSpace() {
    int c = std::getc(file_);
    while (c != EOF && std::isspace(c)) {
      if (c == '\n') {
        ++fileLine_;
      }
      c = std::getc(file_);
    }
    if (c == EOF) {
      return false;
    }
    std::ungetc(c, file_);
    return true;
  }

  bool startValue(int line) {
    if (skipWhiteSpace()) {
      return true;
    }
    reportMissing(line);
    return false;
  }

  void reportInvalid(int line, const std::string& text, const char* need) {
    reportInvalidAt(fileLine_, line, text.empty() ? "no value" : "\"" + text + "\"", need);
  }

  void reportInvalidAt(int fileLine, int line, const std::string& shown, const char* need) {
    valid_ = false;
    if (!report_) {
      return;
    }
    std::printf("Settings file %s: line %d (%s) holds %s; %s\n", fileName_.c_str(), fileLine,
                std::string(settingsLineLabel(line)).c_str(), shown.c_str(), need);
  }

  // Reported once: every later line is missing as well.
  void reportMissing(int line) {
    valid_ = false;
    if (endReported_ || !report_) {
      return;
    }
    endReported_ = true;
    const int expected =
        line > kSettingsLineCount ? kSettingsLineCountWithBlock : kSettingsLineCount;
    std::printf("Settings file %s ends after %d of its %d lines; every line holds a value "
                "followed by \" :\" and its label\n",
                fileName_.c_str(), line - 1, expected);
  }

  std::FILE* file_;
  const std::string& fileName_;
  bool report_;      // print each refused line
  int fileLine_ = 1; // line of the file at the read position
  bool endReported_ = false;
  bool valid_ = true;
};

constexpr const char* kFlagChoice = "0 or 1 is needed";

bool isOne(std::int32_t value) { return value == 1; }

void readLines(SettingsReader& in, Probe& probe, Space& space, SimulationOptions& options) {
  probe.pitch = in.real(1) * 1e-6f;
  probe.kerf = in.real(2) * 1e-6f;
  probe.height = in.real(3) * 0.001f;
  probe.transmitFocusX = in.real(4) * 0.001f;
  probe.transmitFocusY = in.real(5) * 0.001f;
  probe.transmitFocusZ = in.real(6) * 0.001f;
  probe.elevationFocus = in.real(7) * 0.001f;
  probe.soundSpeed = in.real(8);
  probe.density = in.real(9);
  probe.nbActiveElements = in.integer(10);
  probe.nbLines = in.integer(11);
  probe.centralFrequency = in.real(12) * 1e6f;
  probe.samplingFrequency = in.real(13) * 1e6f;
  probe.nbCycles = in.real(14);
  probe.delayedTransmittedPhase = in.real(15);
  probe.transmittedPhase = in.real(16);
  assignText(probe.transmitWindowName, in.word(17));
  probe.initialPressure = in.real(18) * 1000.0f;
  probe.attenuationReference = in.real(19);
  probe.gammaCoefficient = in.real(20);
  assignText(probe.apodizationTxName, in.word(21));
  assignText(probe.apodizationRxName, in.word(22));
  probe.elementWidth = probe.pitch - probe.kerf;
  space.nbX = in.integer(23);
  space.nbY = in.integer(24);
  space.nbZ = in.integer(25);
  space.nbT = in.integer(26);
  space.dz = in.real(27) * 0.001f;
  space.xMax = in.real(28) * 0.001f;
  space.yMax = in.real(29) * 0.001f;
  space.zMin = in.real(30) * 0.001f;
  space.zMax = in.real(31) * 0.001f;
  options.doNonlinearPropagation = isOne(in.choice(32, 0, 1, kFlagChoice));
  options.doOneWayField = isOne(in.choice(33, 0, 1, kFlagChoice));
  options.saveAllField = isOne(in.choice(34, 0, 1, kFlagChoice));
  options.savePrebeamformed = isOne(in.choice(35, 0, 1, kFlagChoice));
  assignText(options.imageName, in.word(36));
  assignText(options.fieldFileName, in.word(37));
  assignText(options.fieldFilesPath, in.path(38));
  options.useSvea = isOne(in.choice(39, 0, 1, "0 (GASM) or 1 (SVEA) is needed"));
  options.useGasm = !options.useSvea;
  const std::int32_t scanType =
      in.choice(40, 0, 2, "0 (linear), 1 (sectorial) or 2 (phased array) is needed");
  probe.sectorialScan = scanType == 1;
  probe.phasedArrayScan = scanType == 2;
  options.reconstructionDas =
      isOne(in.choice(41, 0, 1, "0 (spatial impulse response) or 1 (delay and sum) is needed"));
  probe.sectorialRadius = in.real(42) * 0.001f;
  probe.phasedArrayAngle = in.real(43);

  std::int32_t marker = kNoBlock;
  in.optionalChoice(44, 0, 2, "0 or 1 (a phased-array block follows) or 2 (no block) is needed",
                    marker);
  if (marker == kNoBlock) {
    probe.planeWave = false;
    return;
  }
  in.skipLine();
  probe.phasedArrayScan = isOne(marker);
  probe.angleStart = in.real(45);
  probe.angleEnd = in.real(46);
  probe.angleStep = in.real(47);
  probe.planeWave = isOne(in.choice(48, 0, 1, kFlagChoice));
}

// Helpers of the writer: one settings line with the value in the file's unit.
template <class Value> void writeLine(std::string& text, int line, Value value) {
  const char* format = kLineFormats[static_cast<std::size_t>(line - 1)];
  const int length = std::snprintf(nullptr, 0, format, value);
  const std::size_t start = text.size();
  text.resize(start + static_cast<std::size_t>(length) + 1);
  std::snprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, value);
  text.pop_back(); // the terminating zero
}
void writeLine(std::string& text, int line, const std::string& value) {
  writeLine(text, line, value.c_str());
}
void writeFlag(std::string& text, int line, bool value) { writeLine(text, line, value ? 1 : 0); }

// The writer's unit conversions are done in double.
double scaled(float value, double factor) { return static_cast<double>(value) * factor; }

void writeLines(std::string& file, const Probe& probe, const Space& space,
                const SimulationOptions& options) {
  writeLine(file, 1, scaled(probe.pitch, 1e6));
  writeLine(file, 2, scaled(probe.kerf, 1e6));
  writeLine(file, 3, scaled(probe.height, 1000.0));
  writeLine(file, 4, scaled(probe.transmitFocusX, 1000.0));
  writeLine(file, 5, scaled(probe.transmitFocusY, 1000.0));
  writeLine(file, 6, scaled(probe.transmitFocusZ, 1000.0));
  writeLine(file, 7, scaled(probe.elevationFocus, 1000.0));
  writeLine(file, 8, static_cast<double>(probe.soundSpeed));
  writeLine(file, 9, static_cast<double>(probe.density));
  writeLine(file, 10, probe.nbActiveElements);
  writeLine(file, 11, probe.nbLines);
  writeLine(file, 12, scaled(probe.centralFrequency, 1e-6));
  writeLine(file, 13, scaled(probe.samplingFrequency, 1e-6));
  writeLine(file, 14, static_cast<double>(probe.nbCycles));
  writeLine(file, 15, static_cast<double>(probe.delayedTransmittedPhase));
  writeLine(file, 16, static_cast<double>(probe.transmittedPhase));
  writeLine(file, 17, probe.transmitWindowName);
  writeLine(file, 18, scaled(probe.initialPressure, 0.001));
  writeLine(file, 19, static_cast<double>(probe.attenuationReference));
  writeLine(file, 20, static_cast<double>(probe.gammaCoefficient));
  writeLine(file, 21, probe.apodizationTxName);
  writeLine(file, 22, probe.apodizationRxName);
  writeLine(file, 23, space.nbX);
  writeLine(file, 24, space.nbY);
  writeLine(file, 25, space.nbZ);
  writeLine(file, 26, space.nbT);
  writeLine(file, 27, scaled(space.dz, 1000.0));
  writeLine(file, 28, scaled(space.xMax, 1000.0));
  writeLine(file, 29, scaled(space.yMax, 1000.0));
  writeLine(file, 30, scaled(space.zMin, 1000.0));
  writeLine(file, 31, scaled(space.zMax, 1000.0));
  writeFlag(file, 32, options.doNonlinearPropagation);
  writeFlag(file, 33, options.doOneWayField);
  writeFlag(file, 34, options.saveAllField);
  writeFlag(file, 35, options.savePrebeamformed);
  writeLine(file, 36, options.imageName);
  writeLine(file, 37, options.fieldFileName);
  writeLine(file, 38, options.fieldFilesPath);
  writeFlag(file, 39, options.useSvea);
  writeLine(file, 40,
            static_cast<std::int32_t>(probe.sectorialScan) +
                2 * static_cast<std::int32_t>(probe.phasedArrayScan));
  writeFlag(file, 41, options.reconstructionDas);
  writeLine(file, 42, scaled(probe.sectorialRadius, 1000.0));
  writeLine(file, 43, static_cast<double>(probe.phasedArrayAngle));
}

} // namespace

std::string_view settingsLineLabel(int line) {
  if (line >= 1 && line <= kSettingsLineCount) {
    // The label follows the four characters "%f :" and stops before the end-of-line.
    const std::string_view format = kLineFormats[static_cast<std::size_t>(line - 1)];
    return format.substr(4, format.size() - 5);
  }
  if (line > kSettingsLineCount && line <= kSettingsLineCountWithBlock) {
    return kBlockLabels[static_cast<std::size_t>(line - kSettingsLineCount - 1)];
  }
  return {};
}

ErrorCode readSettingsFile(const std::string& fileName, Probe& probe, Space& space,
                           SimulationOptions& options, SettingsReport report) {
  std::FILE* file = std::fopen(fileName.c_str(), "r");
  if (file == nullptr) {
    return kSettingsFileError;
  }
  SettingsReader reader(file, fileName, report == SettingsReport::print);
  readLines(reader, probe, space, options);
  std::fclose(file);
  options.storeFullField = false;
  options.storeReducedField = false;
  probe.nbElements = probe.nbActiveElements;
  return reader.valid() ? kSuccess : kInvalidSettings;
}

std::string settingsText(const Probe& probe, const Space& space, const SimulationOptions& options) {
  std::string text;
  writeLines(text, probe, space, options);
  return text;
}

ErrorCode writeSettingsFile(const Probe& probe, const Space& space,
                            const SimulationOptions& options) {
  const std::string fileName = options.fieldFilesPath + "/save_settings.txt";
  // Written under a temporary name: a full disk never leaves a settings file
  // cut short (or empty) in place of the previous one.
  AtomicOutputFile file(fileName);
  if (!file.print(settingsText(probe, space, options)) || !file.commit()) {
    std::printf("Error writing the settings file %s: %s\n", fileName.c_str(),
                file.failure().c_str());
    return kSettingsFileError;
  }
  return kSuccess;
}

} // namespace echo
