#include <cmath>
#include <cstdio>

#include "medium/NonlinearParameter.h"
#include "probe/FloatConstants.h"

namespace echo {
namespace {

constexpr float kBackgroundBeta = 3.5f;

// Calls shape(x, z, cell) for every cell of the map, x-major.
template <class Shape> void forEachCell(NonlinearParameter& map, Shape shape) {
  const auto rows = static_cast<std::size_t>(map.nbZ);
  for (std::size_t ix = 0; ix < static_cast<std::size_t>(map.nbX); ++ix) {
    for (std::size_t iz = 0; iz < rows; ++iz) {
      shape(map.xAxis[ix], map.zAxis[iz], map.betaMap[ix * rows + iz]);
    }
  }
}

float rootOf(float value) { return static_cast<float>(std::sqrt(static_cast<double>(value))); }

// An elliptic region below the probe axis: semi-axis a along depth, b laterally.
void defineEllipse(NonlinearParameter& map, float value, float lastX) {
  const float a = 0.5f * lastX;
  const float b = 0.25f * lastX;
  const float e = rootOf(a * a - b * b) / a;
  const float zc = 0.625f * map.zMax;
  forEachCell(map, [&](float x, float z, float& cell) {
    const float depthOffset = z - zc;
    const float theta = depthOffset == 0 ? kPiFloat / 2
                                         : static_cast<float>(std::atan(static_cast<double>(
                                               std::fabs(x) / std::fabs(depthOffset))));
    const auto cosine = static_cast<float>(std::cos(static_cast<double>(theta)));
    const float boundary = b / rootOf(1 - e * e * cosine * cosine);
    if (boundary >= rootOf(x * x + depthOffset * depthOffset)) {
      cell = value;
    }
  });
  std::printf("Parameter of the elipses:\na -> %f\nb -> %f\ne -> %f\nxc -> %f\nzc -> %f\n\n",
              static_cast<double>(a), static_cast<double>(b), static_cast<double>(e), 0.0,
              static_cast<double>(zc));
}

// Three discs of radius 5.1 mm at increasing depth from left to right.
void defineBubbles(NonlinearParameter& map, float value) {
  constexpr float kRadius = 0.0051f;
  constexpr float kCentres[3][2] = {{-0.0125f, 0.05f}, {0.0f, 0.06f}, {0.0125f, 0.07f}};
  forEachCell(map, [&](float x, float z, float& cell) {
    for (const auto& centre : kCentres) {
      const float dx = x - centre[0];
      const float dz = z - centre[1];
      if (rootOf(dx * dx + dz * dz) <= kRadius) {
        cell = value;
      }
    }
  });
}

// A 1 cm thick band descending from 3 cm at the left edge to zMax + 3 cm at the right.
void definePipe(NonlinearParameter& map, float value, float firstX, float lastX) {
  const float zMax = map.zMax;
  forEachCell(map, [&](float x, float z, float& cell) {
    const float top = (x - firstX) / (lastX - firstX) * zMax + 0.03f;
    if (top < z && z < top + 0.01f) {
      cell = value;
    }
  });
}

// Value v left of the axis, background right of it, the boundary slanting across
// the central 31.4 mm.
void defineDiagonal(NonlinearParameter& map, float value, float lastZ) {
  constexpr float kHalfWidth = 0.0157f;
  forEachCell(map, [&](float x, float z, float& cell) {
    if (x < -kHalfWidth) {
      cell = value;
    } else if (x > kHalfWidth) {
      cell = kBackgroundBeta;
    } else {
      cell = z > (x + kHalfWidth) * lastZ / 0.0314f ? value : kBackgroundBeta;
    }
  });
}

// A layer of value v between 1/3 and 3/5 of zMax, with linear transitions to the
// background over the neighbouring fifteenths. The bounds are tested in double,
// the ramps are evaluated in float.
void defineInclusion(NonlinearParameter& map, float value) {
  const double zMax = map.zMax;
  const float zMaxF = map.zMax;
  forEachCell(map, [&](float, float z32, float& cell) {
    const double z = z32;
    if (z <= 0.266666 * zMax || z >= 0.666667 * zMax) {
      cell = kBackgroundBeta;
    } else if (0.333333 * zMax <= z && z <= 0.6 * zMax) {
      cell = value;
    } else if (z < 0.333333 * zMax) {
      cell = (value - kBackgroundBeta) / (0.333333f * zMaxF - 0.266666f * zMaxF) *
                 (z32 - 0.266666f * zMaxF) +
             kBackgroundBeta;
    } else {
      cell = (kBackgroundBeta - value) / (0.666667f * zMaxF - 0.6f * zMaxF) * (z32 - 0.6f * zMaxF) +
             value;
    }
  });
}

} // namespace

void NonlinearParameter::defineByKeyword(float value, const std::string& keyword) {
  const float firstX = xAxis.empty() ? 0.0f : xAxis.front();
  const float lastX = xAxis.empty() ? 0.0f : xAxis.back();
  const float lastZ = zAxis.empty() ? 0.0f : zAxis.back();
  if (keyword == "Homogeneous") {
    forEachCell(*this, [&](float, float, float& cell) { cell = value; });
  } else if (keyword == "Circle") {
    defineEllipse(*this, value, lastX);
  } else if (keyword == "Bubbles") {
    defineBubbles(*this, value);
  } else if (keyword == "Pipe") {
    definePipe(*this, value, firstX, lastX);
  } else if (keyword == "Half Space") {
    forEachCell(*this, [&](float x, float, float& cell) {
      if (x < 0) {
        cell = value;
      }
    });
  } else if (keyword == "Diagonal") {
    defineDiagonal(*this, value, lastZ);
  } else if (keyword == "Inclusion") {
    defineInclusion(*this, value);
  } else {
    std::printf("Keyword not defined for NonlinearParameter Class\n");
    return;
  }
  updateRange();
}

} // namespace echo
