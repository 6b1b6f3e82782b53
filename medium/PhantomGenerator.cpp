#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <new>

#include "medium/FetusImage.h"
#include "medium/RandomDraws.h"
#include "medium/Scatterers.h"

namespace echo {
namespace {

// Largest reflector count per side of a "Grid" whose n x n count fits an int32.
constexpr double kMaxGridSide = 46340;

ErrorCode refuseCount(const Scatterers& set) {
  std::printf("The density %.1f gives a number of reflectors that a phantom of type %s cannot "
              "hold\n",
              static_cast<double>(set.density), set.type.c_str());
  return kInvalidPhantomCount;
}

// Number of resolution cells in the imaged box times the density, multiplied
// left to right in float and truncated; false when it is not a valid count.
bool densityDrivenCount(const Scatterers& set, std::int32_t& n) {
  const float product =
      set.density * 4.0f * set.xHalfWidth * set.yHalfWidth * set.zExtent / set.resolutionCellVolume;
  if (!(product > -1.0f && product < 2147483648.0f)) {
    return false;
  }
  n = static_cast<std::int32_t>(product);
  return true;
}

// Count of the line layouts: the density rounded half up (in double); their
// spacing divides by n - 1, so at least two reflectors are needed.
bool lineCount(const Scatterers& set, double largest, std::int32_t& n) {
  const double rounded = std::trunc(static_cast<double>(set.density) + 0.5);
  if (!(rounded >= 2 && rounded <= largest)) {
    return false;
  }
  n = static_cast<std::int32_t>(rounded);
  return true;
}

void allocateSet(Scatterers& set, std::int32_t n) {
  set.count = n;
  set.allocate();
}

void sortSet(Scatterers& set) {
  sortByX(set.x.data(), set.y.data(), set.z.data(), set.amplitude.data(), 0, set.count - 1);
}

float drawX(const Scatterers& set) { return (uniformDraw() - 0.5f) * 2 * set.xHalfWidth; }
float drawY(const Scatterers& set) { return (uniformDraw() - 0.5f) * 2 * set.yHalfWidth; }

// Fully developed speckle: uniform positions in the box, normal amplitudes.
void fillSpeckle(Scatterers& set) {
  for (std::size_t i = 0; i < set.x.size(); ++i) {
    set.x[i] = drawX(set);
    set.y[i] = drawY(set);
    set.z[i] = uniformDraw() * (set.zMaximum - set.zMinimum) + set.zMinimum;
    set.amplitude[i] = gaussianDraw();
  }
}

struct Disc {
  float x;      // m
  float z;      // m
  float radius; // m
};

// Echo-free cysts of decreasing size with depth, right of the axis.
constexpr Disc kCysts[] = {{0.010f, 0.040f, 0.003f},
                           {0.010f, 0.050f, 0.0025f},
                           {0.010f, 0.060f, 0.002f},
                           {0.010f, 0.070f, 0.0015f},
                           {0.010f, 0.080f, 0.001f}};
// Hyperechoic inclusions (x10 amplitude), left of the axis, shrinking upwards.
constexpr Disc kInclusions[] = {{-0.005f, 0.080f, 0.0025f},
                                {-0.005f, 0.070f, 0.002f},
                                {-0.005f, 0.060f, 0.0015f},
                                {-0.005f, 0.050f, 0.001f},
                                {-0.005f, 0.040f, 0.0005f}};
// Depths of the strong point targets that take the last five slots.
constexpr float kTargetDepths[] = {0.090f, 0.080f, 0.070f, 0.060f, 0.050f};
constexpr std::int32_t kTargetCount = 5;

bool isInside(const Disc& disc, float x, float z) {
  const float dx = x - disc.x;
  const float dz = z - disc.z;
  return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dz * dz))) < disc.radius;
}

void buildCystPhantom(Scatterers& set) {
  fillSpeckle(set);
  for (std::size_t i = 0; i < set.x.size(); ++i) {
    for (const Disc& cyst : kCysts) {
      if (isInside(cyst, set.x[i], set.z[i])) {
        set.amplitude[i] = 0;
      }
    }
    for (const Disc& inclusion : kInclusions) {
      if (isInside(inclusion, set.x[i], set.z[i])) {
        set.amplitude[i] *= 10;
      }
    }
  }
  const std::size_t firstTarget = set.x.size() - kTargetCount;
  for (std::size_t k = 0; k < kTargetCount; ++k) {
    set.x[firstTarget + k] = -0.015f;
    set.y[firstTarget + k] = 0;
    set.z[firstTarget + k] = kTargetDepths[k];
    set.amplitude[firstTarget + k] = 20;
  }
  sortSet(set);
}

// Nearest pixel index of a position scaled to 0...last; positions outside the
// image (or not a number) take the nearest edge.
std::size_t pixelIndex(float scaled, int last) {
  const float rounded = scaled * static_cast<float>(last) + 0.5f;
  if (!(rounded >= 0)) {
    return 0;
  }
  return static_cast<std::size_t>(std::min(static_cast<int>(rounded), last));
}

// Speckle whose amplitude follows the grey levels of the fetus picture.
void buildFetusPhantom(Scatterers& set) {
  // The brightest structures scale with the number of reflectors, so that bone
  // keeps standing out of dense speckle. The table itself stays constant.
  std::vector<float> image;
  image.reserve(static_cast<std::size_t>(kFetusImageRows) * kFetusImageColumns);
  for (const auto& row : kFetusImage) {
    image.insert(image.end(), std::begin(row), std::end(row));
  }
  const float boneLevel = static_cast<float>(set.count) * 0.00918695424f;
  for (float& level : image) {
    if (level > 250) {
      level = boneLevel;
    }
  }
  for (float& lateral : set.x) {
    lateral = drawX(set);
  }
  for (std::size_t i = 0; i < set.x.size(); ++i) {
    set.y[i] = drawY(set);
    const float depthFraction = uniformDraw();
    set.z[i] = (set.zMaximum - set.zMinimum) * depthFraction + set.zMinimum;
    const float g = gaussianDraw();
    const std::size_t row = pixelIndex(depthFraction, kFetusImageRows - 1);
    const std::size_t column =
        pixelIndex(set.x[i] / set.xHalfWidth * 0.5f + 0.5f, kFetusImageColumns - 1);
    set.amplitude[i] = g * image[row * kFetusImageColumns + column];
  }
  sortSet(set);
}

// Unit reflectors on the diagonal of the imaged rectangle, first depth on the left.
void buildDiagonal(Scatterers& set) {
  const auto intervals = static_cast<float>(set.count - 1);
  for (std::int32_t i = 0; i < set.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    set.x[k] = static_cast<float>(2 * i) / intervals * set.xHalfWidth - set.xHalfWidth;
    set.z[k] = static_cast<float>(i) / intervals * (set.zMaximum - set.zMinimum) + set.zMinimum;
    set.amplitude[k] = 1.0f;
  }
}

// Unit reflectors on the probe axis from the first to the last depth.
void buildVertical(Scatterers& set) {
  const auto intervals = static_cast<float>(set.count - 1);
  for (std::int32_t i = 0; i < set.count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    set.z[k] = static_cast<float>(i) / intervals * (set.zMaximum - set.zMinimum) + set.zMinimum;
    set.amplitude[k] = 1.0f;
  }
}

// n x n unit reflectors, stored column after column (ascending x).
void buildGrid(Scatterers& set, std::int32_t n) {
  const auto intervals = static_cast<float>(n - 1);
  for (std::int32_t i = 0; i < n; ++i) {
    const float lateral = set.xHalfWidth * (static_cast<float>(2 * i) / intervals) - set.xHalfWidth;
    for (std::int32_t j = 0; j < n; ++j) {
      const auto k =
          static_cast<std::size_t>(i) * static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
      set.x[k] = lateral;
      set.z[k] = static_cast<float>(j) / intervals * (set.zMaximum - set.zMinimum) + set.zMinimum;
      set.amplitude[k] = 1.0f;
    }
  }
}

ErrorCode buildFromType(Scatterers& set) {
  const std::string& type = set.type;
  std::int32_t n = 0;
  if (type == "Random" || type == "Fetus" || type == "Cyst") {
    if (!densityDrivenCount(set, n) || (type == "Cyst" && n > 0 && n < kTargetCount)) {
      return refuseCount(set);
    }
    allocateSet(set, n);
    if (n == 0) {
      return kSuccess;
    }
    if (type == "Random") {
      fillSpeckle(set);
      sortSet(set);
    } else if (type == "Fetus") {
      buildFetusPhantom(set);
    } else {
      buildCystPhantom(set);
    }
    return kSuccess;
  }
  if (type == "Diagonal" || type == "Vertical" || type == "Grid") {
    const double largest = type == "Grid" ? kMaxGridSide : std::numeric_limits<std::int32_t>::max();
    if (!lineCount(set, largest, n)) {
      return refuseCount(set);
    }
    if (type == "Diagonal") {
      allocateSet(set, n);
      buildDiagonal(set);
    } else if (type == "Vertical") {
      allocateSet(set, n);
      buildVertical(set);
    } else {
      allocateSet(set, n * n);
      buildGrid(set, n);
    }
    return kSuccess;
  }
  if (type == "PSF") {
    allocateSet(set, 1);
    set.z[0] = set.psfDepth;
    set.amplitude[0] = 1.0f;
    return kSuccess;
  }
  if (type == "Import") {
    std::printf("Reflectors already defined\n");
    return kSuccess;
  }
  return kUnknownPhantom;
}

} // namespace

ErrorCode Scatterers::generate() {
  if (!amplitude.empty()) {
    return kSuccess;
  }
  std::printf("Density (number of reflectors/resolution cell) chose of %.1f with a type of %s\n",
              static_cast<double>(density), type.c_str());
  // No set is held: start from an empty one, so that a refused type or count
  // leaves a consistent empty set.
  count = 0;
  release();
  try {
    return buildFromType(*this);
  } catch (const std::bad_alloc&) {
    std::printf("Not enough memory for a phantom of type %s with %d reflectors\n", type.c_str(),
                count);
    count = 0;
    release();
    return kOutOfMemory;
  }
}

} // namespace echo
