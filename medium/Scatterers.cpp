#include "medium/Scatterers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>

#include "config/Probe.h"
#include "config/Space.h"
#include "config/Text.h"
#include "io/AtomicOutputFile.h"
#include "io/BinaryFileReader.h"

namespace echo {
namespace {

std::size_t sizeOf(std::int32_t count) { return static_cast<std::size_t>(std::max(count, 0)); }

// Writes the first count floats; false on a failed write or too few values.
bool writeFloats(AtomicOutputFile& file, const std::vector<float>& values, std::size_t count) {
  return values.size() >= count && file.write(values.data(), count * sizeof(float));
}

bool isAscending(const std::vector<float>& values) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i] - values[i - 1] < 0) {
      return false;
    }
  }
  return true;
}

} // namespace

Scatterers::Scatterers() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

void Scatterers::release() {
  x = {};
  y = {};
  z = {};
  amplitude = {};
  unrotatedX = {};
  unrotatedY = {};
  unrotatedZ = {};
  unrotatedAmplitude = {};
  selection = {};
}

void Scatterers::allocate() {
  x.assign(sizeOf(count), 0.0f);
  y.assign(sizeOf(count), 0.0f);
  z.assign(sizeOf(count), 0.0f);
  amplitude.assign(sizeOf(count), 0.0f);
}

void Scatterers::configure(float newDensity, const std::string& newType, const Space& space,
                           const Probe& probe) {
  // An imported set is kept; the type is recorded so that generate() knows
  // the reflectors were to come from a file.
  if (newType != "Import") {
    density = newDensity;
    release();
  }
  assignText(type, newType);
  xHalfWidth = space.xMax;
  yHalfWidth = space.yMax;
  zMinimum = space.zMin;
  zMaximum = space.zMax;
  zExtent = zMaximum - zMinimum;
  psfDepth = probe.transmitFocusZ;
  // Resolution cell: -6 dB beam widths at the transmit focus (lateral) and at
  // the elevation focus, times the half-maximum pulse length (axial).
  const float lateralSize =
      probe.transmitFocusZ * (1.02f * probe.soundSpeed) /
      (static_cast<float>(probe.nbActiveElements) * probe.centralFrequency * probe.pitch);
  const float elevationSize =
      probe.elevationFocus * (1.02f * probe.soundSpeed) / (probe.height * probe.centralFrequency);
  resolutionCellVolume = lateralSize * probe.pulseLength * elevationSize;
}

namespace {

// Reflectors of a file that fall outside the medium, with the span of their
// positions as read: a whole set outside most often means positions written
// in millimetres instead of metres.
struct SilencedExtent {
  std::int32_t count = 0;
  float yLow = 0, yHigh = 0, zLow = 0, zHigh = 0;

  void add(float y, float z) {
    if (count++ == 0) {
      yLow = yHigh = y;
      zLow = zHigh = z;
    }
    yLow = std::min(yLow, y);
    yHigh = std::max(yHigh, y);
    zLow = std::min(zLow, z);
    zHigh = std::max(zHigh, z);
  }

  void report(std::int32_t total, const Scatterers& medium) const {
    if (count == 0) {
      return;
    }
    const double mm = 1000.0;
    std::printf("%d of the %d scatterers lie outside the medium (y %g to %g mm, z %g to %g mm "
                "against |y| <= %g mm, z %g to %g mm) and return no echo; scatterer positions "
                "are in metres\n",
                count, total, static_cast<double>(yLow) * mm, static_cast<double>(yHigh) * mm,
                static_cast<double>(zLow) * mm, static_cast<double>(zHigh) * mm,
                static_cast<double>(medium.yHalfWidth) * mm,
                static_cast<double>(medium.zMinimum) * mm,
                static_cast<double>(medium.zMaximum) * mm);
  }
};

} // namespace

ErrorCode Scatterers::importFile(const std::string& fileName, const Space& space) {
  xHalfWidth = space.xMax;
  yHalfWidth = space.yMax;
  zMinimum = space.zMin;
  zMaximum = space.zMax;
  zExtent = zMaximum - zMinimum;
  count = 0;
  release();

  BinaryFileReader reader(fileName);
  if (!reader.isOpen()) {
    return kScattererFileError;
  }
  // The four arrays of N values must all be in the file before any is read.
  std::int32_t fileCount = -1;
  const bool complete =
      reader.readInt32(fileCount) && fileCount >= 0 &&
      reader.holdsFloats(4 * std::uint64_t{sizeOf(fileCount)}) &&
      reader.readFloats(sizeOf(fileCount), x) && reader.readFloats(sizeOf(fileCount), y) &&
      reader.readFloats(sizeOf(fileCount), z) && reader.readFloats(sizeOf(fileCount), amplitude);
  if (!complete) {
    release();
    std::printf("The scatterer file %s is truncated\n", fileName.c_str());
    return kScattererFileError;
  }
  count = fileCount;

  // Reflectors outside the medium are silenced, never removed: one beyond the
  // elevation slab, at or shallower than the first depth, or deeper than the
  // last keeps its place but returns no echo. Values that are not numbers
  // fail the range tests and are silenced too.
  SilencedExtent silenced;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const bool inSlab = std::fabs(y[i]) <= yHalfWidth;
    const bool inDepth = z[i] > zMinimum && z[i] <= zMaximum;
    if (!inSlab || !inDepth) {
      silenced.add(y[i], z[i]);
    }
    if (!inSlab) {
      y[i] = 0;
      amplitude[i] = 0;
    }
    if (!inDepth) {
      z[i] = zMinimum;
      amplitude[i] = 0;
    }
  }
  silenced.report(count, *this);
  if (!isAscending(x)) {
    sortByX(x.data(), y.data(), z.data(), amplitude.data(), 0, count - 1);
  }
  return kSuccess;
}

ErrorCode Scatterers::saveFile(const std::string& fileName) const {
  // A partial file would read back as a shorter set: the set is written under
  // a temporary name and appears only whole.
  AtomicOutputFile file(fileName);
  const std::size_t n = sizeOf(count);
  const bool written = file.write(&count, sizeof count) && writeFloats(file, x, n) &&
                       writeFloats(file, y, n) && writeFloats(file, z, n) &&
                       writeFloats(file, amplitude, n) && file.commit();
  if (!written) {
    std::printf("Error writing the scatterer file %s: %s\n", fileName.c_str(),
                file.failure().c_str());
    return kScattererFileError;
  }
  return kSuccess;
}

void Scatterers::saveUnrotatedSet() {
  unrotatedX = x;
  unrotatedY = y;
  unrotatedZ = z;
  unrotatedAmplitude = amplitude;
}

void Scatterers::rotate(float angle, float lateralShift, float radius) {
  const auto co = static_cast<float>(std::cos(static_cast<double>(angle)));
  const auto si = static_cast<float>(std::sin(static_cast<double>(angle)));
  // A silenced reflector is parked left of every lateral window so that it
  // never enters a line's run of reflectors.
  const float parkingX = -3 * xHalfWidth;
  const std::size_t n = std::min(sizeOf(count), unrotatedX.size());
  for (std::size_t i = 0; i < n; ++i) {
    const float x0 = unrotatedX[i];
    const float z0 = unrotatedZ[i];
    x[i] = (z0 + radius) * si + x0 * co + lateralShift;
    y[i] = unrotatedY[i];
    z[i] = (z0 + radius) * co - x0 * si - radius;
    amplitude[i] = unrotatedAmplitude[i];
    if (std::fabs(x[i]) > xHalfWidth) {
      amplitude[i] = 0;
      x[i] = parkingX;
    }
    if (z[i] < zMinimum || z[i] > zMaximum) {
      amplitude[i] = 0;
      x[i] = parkingX;
      z[i] = zMinimum;
    }
  }
  sortByX(x.data(), y.data(), z.data(), amplitude.data(), 0, count - 1);
}

void Scatterers::resetSelection() {
  selection.resize(sizeOf(count));
  std::iota(selection.begin(), selection.end(), 0);
}

ErrorCode Scatterers::makeAxialLine(std::int32_t n, float zStart, float zEnd) {
  if (n < 1) {
    std::printf("An axial line needs at least one reflector, %d asked\n", n);
    count = 0;
    allocate();
    return kInvalidPhantomCount;
  }
  count = n;
  allocate();
  const float spacing = (zEnd - zStart) / static_cast<float>(n);
  zExtent = spacing;
  const float firstDepth = spacing * 0.5f + zStart;
  for (std::size_t i = 0; i < sizeOf(n); ++i) {
    z[i] = static_cast<float>(i) * spacing + firstDepth;
    amplitude[i] = 1.0f;
  }
  return kSuccess;
}

void sortByX(float* x, float* y, float* z, float* amplitude, std::int32_t first,
             std::int32_t last) {
  if (first < 0 || last <= first) {
    return;
  }
  const auto begin = static_cast<std::size_t>(first);
  const auto n = static_cast<std::size_t>(last - first) + 1;
  const std::vector<float> xs(x + begin, x + begin + n);
  const std::vector<float> ys(y + begin, y + begin + n);
  const std::vector<float> zs(z + begin, z + begin + n);
  const std::vector<float> as(amplitude + begin, amplitude + begin + n);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Ascending x; a position that is not a number goes after every number, which
  // keeps the ordering strict and weak.
  std::sort(order.begin(), order.end(), [&xs](std::size_t a, std::size_t b) {
    return xs[a] < xs[b] || (!std::isnan(xs[a]) && std::isnan(xs[b]));
  });
  for (std::size_t k = 0; k < n; ++k) {
    x[begin + k] = xs[order[k]];
    y[begin + k] = ys[order[k]];
    z[begin + k] = zs[order[k]];
    amplitude[begin + k] = as[order[k]];
  }
}

} // namespace echo
