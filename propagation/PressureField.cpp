/*
 * Holds the result of one propagation and moves it between memory, the Space grid and a
 * little-endian binary file. allocate sizes every axis and peak array and zeroes them, while
 * release empties all of them, the time-resolved ones included. windowFullField tapers a stored
 * time-resolved field at both ends of its time window. resampleToSpace replaces the peaks by their
 * bilinear interpolation on the Space grid. writeFieldFile and readFieldFile use one layout: a
 * seven-word header, the three axes, two or three peak arrays, then the optional full and reduced
 * fields. readFieldFile rejects any header whose sizes exceed what the file still holds.
 */
#include "propagation/PressureField.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <utility>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "io/AtomicOutputFile.h"
#include "io/BinaryFileReader.h"
#include "propagation/BilinearResample.h"

namespace echo {

// Arrays are written and read as raw memory bytes, so the file format follows the host byte order.
static_assert(std::endian::native == std::endian::little,
              "pressure-field files are little-endian and written from memory as they are");

namespace {

// nbX, nbY, nbPlanes, nbT (1 when no time field is held), peak count (2 or 3), full-field flag,
// reduced-field flag.
constexpr std::size_t kHeaderWords = 7;

// A negative size maps to 0, so it yields empty vectors rather than a huge size_t.
std::size_t countOf(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Number of values in one 3-D (x, y, z) peak array.
std::size_t volumeCount(std::int32_t nbX, std::int32_t nbY, std::int32_t nbPlanes) {
  return countOf(nbX) * countOf(nbY) * countOf(nbPlanes);
}

bool writeFloats(AtomicOutputFile& file, const std::vector<float>& values) {
  return file.write(values.data(), values.size() * sizeof(float));
}

// Product of sizes read from a file, false when it exceeds `limit` (or overflows).
bool boundedProduct(std::initializer_list<std::uint64_t> factors, std::uint64_t limit,
                    std::uint64_t& product) {
  // Checked after every factor, so an overflowing product is rejected before the next
  // multiplication. Example: {4, 5, 6} with limit 100 stops at 120 and returns false.
  product = 1;
  for (const std::uint64_t factor : factors) {
    if (__builtin_mul_overflow(product, factor, &product) || product > limit) {
      return false;
    }
  }
  return true;
}

} // namespace

void PressureField::allocate(std::int32_t nbXValue, std::int32_t nbYValue,
                             std::int32_t nbPlanesValue) {
  // Releasing first also empties fullField and reducedField, which this method does not size.
  release();
  nbX = nbXValue;
  nbY = nbYValue;
  nbPlanes = nbPlanesValue;
  // Until windowFullField runs, the time-resolved planes are taken to be the peak planes.
  nbFieldPlanes = nbPlanesValue;
  xAxis.assign(countOf(nbX), 0.0f);
  yAxis.assign(countOf(nbY), 0.0f);
  planeZ.assign(countOf(nbPlanes), 0.0f);
  fieldZ.assign(countOf(nbPlanes), 0.0f);
  const std::size_t volume = volumeCount(nbX, nbY, nbPlanes);
  peakLinear.assign(volume, 0.0f);
  peakNonlinear.assign(volume, 0.0f);
  peakExtra.assign(volume, 0.0f);
}

void PressureField::release() {
  xAxis = {};
  yAxis = {};
  planeZ = {};
  fieldZ = {};
  peakLinear = {};
  peakNonlinear = {};
  peakExtra = {};
  fullField = {};
  reducedField = {};
}

void PressureField::windowFullField(std::int32_t nbFieldPlanesValue, std::int32_t nbTValue,
                                    float zMax) {
  nbFieldPlanes = nbFieldPlanesValue;
  nbT = nbTValue;
  fieldZ.assign(countOf(nbFieldPlanes), 0.0f);
  // Depths are evenly spaced from 0 to zMax; with 3 planes and zMax = 0.04 m they are 0, 0.02 and
  // 0.04. A single plane stays at 0.
  for (std::size_t i = 0; i < fieldZ.size() && nbFieldPlanes > 1; ++i) {
    fieldZ[i] = static_cast<float>(i) / static_cast<float>(nbFieldPlanes - 1) * zMax;
  }

  // Cosine taper over the first and last tenth of the time window, so that the
  // circularly delayed planes start and end without a jump.
  std::vector<float> weight(countOf(nbT), 1.0f);
  for (std::size_t k = 0; k < weight.size() && nbT > 1; ++k) {
    // b runs from 0 to 1 over the window. At b = 0 the cosine argument is about -3.14, giving
    // weight 0. At b = 0.05 it is about -1.57, giving 0.5. At b = 0.1 the weight reaches 1.
    const double b = static_cast<float>(k) / static_cast<float>(nbT - 1);
    if (b < 0.1) {
      weight[k] = static_cast<float>((std::cos((b - 0.1) * 31.415928) + 1) * 0.5);
    } else if (b > 0.9) {
      weight[k] = static_cast<float>((std::cos((b - 0.9) * 31.415928) + 1) * 0.5);
    }
  }

  // Time is the slowest index: one contiguous block of x-y-z samples per time step.
  const std::size_t block = volumeCount(nbX, nbY, nbFieldPlanes);
  // Only whole time blocks that fullField really holds are tapered, so an empty or shorter array
  // is never overrun.
  for (std::size_t k = 0; k < weight.size() && block > 0 && (k + 1) * block <= fullField.size();
       ++k) {
    float* samples = fullField.data() + k * block;
    for (std::size_t s = 0; s < block; ++s) {
      samples[s] *= weight[k];
    }
  }
}

ErrorCode PressureField::resampleToSpace(const Probe& probe, const Space& space) {
  // For a phased-array scan or a negative focus depth, the field keeps its own x axis and only z
  // is resampled.
  const bool keepX = probe.phasedArrayScan || probe.transmitFocusZ < 0;
  const std::size_t volume = volumeCount(nbX, nbY, nbPlanes);
  const bool consistent =
      volume > 0 && peakLinear.size() == volume && peakNonlinear.size() == volume &&
      xAxis.size() == countOf(nbX) && planeZ.size() == countOf(nbPlanes) && space.nbZ > 0 &&
      space.zAxis.size() == countOf(space.nbZ) && (keepX || space.xAxis.size() == countOf(nbX));
  // On this path nothing has been modified yet, so the field stays usable.
  if (!consistent) {
    std::printf("The pressure field cannot be resampled: the space grid does not match it\n");
    return kInvalidSettings;
  }

  const std::size_t rowX = countOf(nbX);
  const std::size_t rowY = countOf(nbY);
  const std::size_t targetPlanes = countOf(space.nbZ);
  const float* targetX = keepX ? xAxis.data() : space.xAxis.data();
  std::vector<float> slice(rowX * countOf(nbPlanes));
  std::vector<float> resampled(rowX * targetPlanes);
  std::vector<float> newLinear(rowX * rowY * targetPlanes);
  std::vector<float> newNonlinear(newLinear.size());

  const auto resampleRow = [&](const std::vector<float>& peaks, std::vector<float>& target,
                               std::size_t iy) {
    // Peaks are plane-major, so the x-z slice at one iy is gathered row by row, resampled, then
    // scattered back with the same stride.
    for (std::size_t l = 0; l < countOf(nbPlanes); ++l) {
      std::copy_n(peaks.data() + rowX * (iy + rowY * l), rowX, slice.data() + rowX * l);
    }
    bilinearResample(xAxis.data(), nbX, planeZ.data(), nbPlanes, slice.data(), targetX, nbX,
                     space.zAxis.data(), space.nbZ, resampled.data());
    for (std::size_t iz = 0; iz < targetPlanes; ++iz) {
      std::copy_n(resampled.data() + rowX * iz, rowX, target.data() + rowX * (iy + rowY * iz));
    }
  };
  for (std::size_t iy = 0; iy < rowY; ++iy) {
    resampleRow(peakLinear, newLinear, iy);
    resampleRow(peakNonlinear, newNonlinear, iy);
  }

  // The time-resolved arrays are not resampled, so their plane count keeps the old number of peak
  // planes.
  nbFieldPlanes = nbPlanes;
  nbPlanes = space.nbZ;
  planeZ = space.zAxis;
  if (!probe.phasedArrayScan && probe.transmitFocusZ > 0) {
    xAxis = space.xAxis;
  }
  peakLinear = std::move(newLinear);
  peakNonlinear = std::move(newNonlinear);
  // The third peak array is not carried onto the new planes; dropping it keeps
  // a file written from this field consistent with its header.
  peakExtra = {};
  hasPeakExtra = false;
  return kSuccess;
}

ErrorCode PressureField::writeFieldFile(const std::string& path, bool includeReduced,
                                        bool includeFull) const {
  if (log != nullptr) {
    log->sayf(2, "Write the pressure field in the file %s\n", path.c_str());
  }
  // Absent arrays are skipped even when requested. hasTime still reflects any time field held,
  // which sets the header's nbT.
  const bool withFull = includeFull && !fullField.empty();
  const bool withReduced = includeReduced && !reducedField.empty();
  const bool hasTime = !fullField.empty() || !reducedField.empty();
  const std::size_t volume = volumeCount(nbX, nbY, nbPlanes);
  const bool consistent =
      xAxis.size() == countOf(nbX) && yAxis.size() == countOf(nbY) &&
      planeZ.size() == countOf(nbPlanes) && peakLinear.size() == volume &&
      peakNonlinear.size() == volume && (!hasPeakExtra || peakExtra.size() == volume) &&
      (!withFull || fullField.size() == volume * countOf(nbT)) &&
      (!withReduced || reducedField.size() == countOf(nbX) * countOf(nbPlanes) * countOf(nbT));
  // Nothing is written when a size disagrees, so the header never describes arrays of another
  // length.
  if (!consistent) {
    std::printf("The pressure field file %s is not written: the arrays do not match the field "
                "sizes\n",
                path.c_str());
    return kFieldFileWriteError;
  }

  // Written under a temporary name: a later run that reads fields instead of
  // propagating never finds a partly written one under this name.
  AtomicOutputFile file(path);
  const std::int32_t header[kHeaderWords] = {nbX,
                                             nbY,
                                             nbPlanes,
                                             hasTime ? nbT : 1,
                                             hasPeakExtra ? 3 : 2,
                                             withFull ? 1 : 0,
                                             withReduced ? 1 : 0};
  // Writes stop at the first failure, and commit runs only once every array is written.
  const bool written = file.write(header, sizeof header) && writeFloats(file, xAxis) &&
                       writeFloats(file, yAxis) && writeFloats(file, planeZ) &&
                       writeFloats(file, peakLinear) && writeFloats(file, peakNonlinear) &&
                       (!hasPeakExtra || writeFloats(file, peakExtra)) &&
                       (!withFull || writeFloats(file, fullField)) &&
                       (!withReduced || writeFloats(file, reducedField)) && file.commit();
  if (!written) {
    std::printf("Error writing the pressure field file %s: %s\n", path.c_str(),
                file.failure().c_str());
    return kFieldFileWriteError;
  }
  return kSuccess;
}

ErrorCode PressureField::readFieldFile(const std::string& path) {
  if (log != nullptr) {
    log->sayf(2, "Opening of the pressure field file located at %s\n", path.c_str());
  }
  BinaryFileReader reader(path);
  // When the file cannot be opened, the field already held is left untouched.
  if (!reader.isOpen()) {
    // Said whatever the log level: a line without its stored field is not computed.
    std::printf("Error opening the pressure field file %s\n", path.c_str());
    return kFieldFileReadError;
  }
  // The old field is dropped first so that two fields are never held at once.
  release();

  PressureField loaded;
  bool valid = false;
  bool outOfMemory = false;
  std::array<std::int32_t, kHeaderWords> header = {};
  bool headerRead = true;
  for (std::int32_t& word : header) {
    headerRead = headerRead && reader.readInt32(word);
  }
  if (headerRead) {
    // The seven header words, in the order writeFieldFile puts them.
    const auto [fileX, fileY, filePlanes, fileT, peakCount, fullFlag, reducedFlag] = header;
    const bool wordsKnown = fileX > 0 && fileY > 0 && filePlanes > 0 && fileT > 0 &&
                            (peakCount == 2 || peakCount == 3) &&
                            (fullFlag == 0 || fullFlag == 1) &&
                            (reducedFlag == 0 || reducedFlag == 1);
    // Every size is checked against what the file still holds before anything
    // is allocated.
    const std::uint64_t limit = reader.remainingBytes() / sizeof(float);
    std::uint64_t volume = 0;
    std::uint64_t full = 0;
    std::uint64_t reduced = 0;
    const bool sized =
        wordsKnown &&
        boundedProduct({std::uint64_t(fileX), std::uint64_t(fileY), std::uint64_t(filePlanes)},
                       limit, volume) &&
        (fullFlag == 0 || boundedProduct({volume, std::uint64_t(fileT)}, limit, full)) &&
        (reducedFlag == 0 ||
         boundedProduct({std::uint64_t(fileX), std::uint64_t(filePlanes), std::uint64_t(fileT)},
                        limit, reduced));
    const std::uint64_t needed = std::uint64_t(fileX) + std::uint64_t(fileY) +
                                 std::uint64_t(filePlanes) + std::uint64_t(peakCount) * volume +
                                 full + reduced;
    if (sized && reader.holdsFloats(needed)) {
      try {
        // May throw std::bad_alloc, which is reported as kOutOfMemory instead of a malformed file.
        loaded.allocate(fileX, fileY, filePlanes);
        loaded.nbT = fileT;
        loaded.hasPeakExtra = peakCount == 3;
        valid = reader.readFloats(countOf(fileX), loaded.xAxis) &&
                reader.readFloats(countOf(fileY), loaded.yAxis) &&
                reader.readFloats(countOf(filePlanes), loaded.planeZ) &&
                reader.readFloats(volume, loaded.peakLinear) &&
                reader.readFloats(volume, loaded.peakNonlinear) &&
                (!loaded.hasPeakExtra || reader.readFloats(volume, loaded.peakExtra)) &&
                (fullFlag == 0 || reader.readFloats(full, loaded.fullField)) &&
                (reducedFlag == 0 || reader.readFloats(reduced, loaded.reducedField));
        // Files store no separate field depths; allocate already made nbFieldPlanes equal to the
        // plane count.
        loaded.fieldZ = loaded.planeZ;
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
    }
  }

  // On any failure the object is left empty, with no peak arrays.
  if (!valid) {
    release();
    hasPeakExtra = false;
    if (outOfMemory) {
      std::printf("Not enough memory to read the pressure field file %s\n", path.c_str());
      return kOutOfMemory;
    }
    std::printf("The pressure field file %s is truncated or malformed\n", path.c_str());
    return kFieldFileReadError;
  }
  // release does not clear the path or the log, so the current line's path and the log carry over
  // into the loaded field.
  loaded.filePath = std::move(filePath);
  loaded.log = log;
  *this = std::move(loaded);
  return kSuccess;
}

} // namespace echo
