#include "io/ScanConversion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace echo {
namespace {

struct Point {
  double x;
  double z;
};

// A trace's placement in double precision, for the pixel geometry.
struct Ray {
  double originX;
  double originZ;
  double directionX;
  double directionZ;
  double firstRange;

  explicit Ray(const TracePlacement& trace)
      : originX(trace.originX), originZ(trace.originZ), directionX(trace.directionX),
        directionZ(trace.directionZ), firstRange(trace.firstRange) {}

  Point at(double range) const {
    return {originX + range * directionX, originZ + range * directionZ};
  }
};

std::vector<Ray> raysOf(const ImageGeometry& geometry) {
  return {geometry.traces.begin(), geometry.traces.end()};
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Where a pixel centre lies relative to one trace: its signed lateral offset
// (positive on the +x side of a trace running downwards) and its range along
// the trace from the trace's origin.
struct Projection {
  double offset;
  double range;
};

Projection project(const Ray& ray, double x, double z) {
  const double dx = x - ray.originX;
  const double dz = z - ray.originZ;
  return {dx * ray.directionZ - dz * ray.directionX, dx * ray.directionX + dz * ray.directionZ};
}

// Value of one trace at a range, linear between samples; false beyond half a
// sample outside the trace.
bool traceValue(const float* trace, std::int32_t nbSamples, const Ray& ray, double rangeStep,
                double range, float& value) {
  const double s = (range - ray.firstRange) / rangeStep;
  const auto last = static_cast<double>(nbSamples - 1);
  if (!(s >= -0.5 && s <= last + 0.5)) {
    return false;
  }
  const double clamped = std::clamp(s, 0.0, last);
  const auto k = static_cast<std::int32_t>(clamped);
  const auto fraction = static_cast<float>(clamped - k);
  value = k + 1 < nbSamples ? (1.0f - fraction) * trace[k] + fraction * trace[k + 1] : trace[k];
  return true;
}

} // namespace

PictureFrame framePicture(const ImageGeometry& geometry, std::int32_t nbSamples) {
  PictureFrame frame;
  const std::vector<Ray> rays = raysOf(geometry);
  if (rays.empty() || nbSamples < 1) {
    return frame;
  }
  const double step = geometry.rangeStep;
  const double lastOffset = step * static_cast<double>(nbSamples - 1);
  double left = std::numeric_limits<double>::max();
  double right = std::numeric_limits<double>::lowest();
  double top = left;
  double bottom = right;
  for (const Ray& ray : rays) {
    for (const Point p : {ray.at(ray.firstRange), ray.at(ray.firstRange + lastOffset)}) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.z);
      bottom = std::max(bottom, p.z);
    }
  }
  // Half a trace spacing beyond each outer trace, where the traces lie furthest apart.
  const auto halfSpacing = [&](const Ray& outer, const Ray& inner) {
    return 0.5 * std::max(distance(outer.at(outer.firstRange), inner.at(inner.firstRange)),
                          distance(outer.at(outer.firstRange + lastOffset),
                                   inner.at(inner.firstRange + lastOffset)));
  };
  const std::size_t n = rays.size();
  const double lone = 0.5 * static_cast<double>(geometry.traceWidth);
  left -= n > 1 ? halfSpacing(rays[0], rays[1]) : lone;
  right += n > 1 ? halfSpacing(rays[n - 1], rays[n - 2]) : lone;

  const double longest = std::max(right - left, bottom - top);
  frame.pixelSize = std::max(step, longest / kMaxPictureSide);
  if (!(frame.pixelSize > 0.0) || !std::isfinite(frame.pixelSize)) {
    frame.pixelSize = 0.0;
    return frame;
  }
  frame.left = left;
  frame.top = top;
  const auto pixelsOver = [&](double length) {
    // A length of a whole number of pixels, give or take single-precision
    // rounding of the geometry, takes that number.
    const double count = std::ceil(length / frame.pixelSize - 1e-3);
    return static_cast<std::int32_t>(std::clamp(count, 1.0, double{kMaxPictureSide}));
  };
  frame.width = pixelsOver(right - left);
  frame.height = pixelsOver(bottom - top);
  return frame;
}

void scanConvert(const ImageGeometry& geometry, std::span<const float> values,
                 std::int32_t nbSamples, const PictureFrame& frame, std::vector<float>& pixels) {
  const std::vector<Ray> rays = raysOf(geometry);
  const auto n = static_cast<std::int32_t>(rays.size());
  const double step = geometry.rangeStep;
  const double lone = 0.5 * static_cast<double>(geometry.traceWidth);
  pixels.assign(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
                0.0f);
  if (n < 1 || nbSamples < 1 || values.size() < static_cast<std::size_t>(n) * nbSamples) {
    return;
  }
  const auto ray = [&](std::int32_t i) -> const Ray& { return rays[static_cast<std::size_t>(i)]; };
  const auto trace = [&](std::int32_t i) {
    return values.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(nbSamples);
  };
  for (std::int32_t row = 0; row < frame.height; ++row) {
    const double z = frame.top + (row + 0.5) * frame.pixelSize;
    float* out = pixels.data() + static_cast<std::size_t>(row) * frame.width;
    for (std::int32_t column = 0; column < frame.width; ++column) {
      const double x = frame.left + (column + 0.5) * frame.pixelSize;
      // The traces run left to right, so the pixel's lateral offset falls from
      // trace to trace: find the first trace that the pixel lies left of.
      std::int32_t low = 0;
      std::int32_t high = n;
      while (low < high) {
        const std::int32_t mid = (low + high) / 2;
        if (project(ray(mid), x, z).offset >= 0.0) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      const std::int32_t left = low - 1; // -1: left of every trace
      float value = 0.0f;
      if (left >= 0 && left + 1 < n) {
        const Projection a = project(ray(left), x, z);
        const Projection b = project(ray(left + 1), x, z);
        const double t = a.offset / (a.offset - b.offset);
        float va = 0.0f;
        float vb = 0.0f;
        const bool insideA = traceValue(trace(left), nbSamples, ray(left), step, a.range, va);
        const bool insideB =
            traceValue(trace(left + 1), nbSamples, ray(left + 1), step, b.range, vb);
        // The nearer trace decides whether the pixel lies in the scanned area.
        if (t < 0.5 ? insideA : insideB) {
          value =
              static_cast<float>((1.0 - t) * static_cast<double>(va) + t * static_cast<double>(vb));
        }
      } else {
        // Beyond an outer trace: within half a spacing of it, or half the lone trace's width.
        const std::int32_t outer = left < 0 ? 0 : n - 1;
        const Projection p = project(ray(outer), x, z);
        const double halfSpacing =
            n > 1 ? 0.5 * std::fabs(p.offset - project(ray(outer == 0 ? 1 : n - 2), x, z).offset)
                  : lone;
        if (std::fabs(p.offset) <= halfSpacing) {
          traceValue(trace(outer), nbSamples, ray(outer), step, p.range, value);
        }
      }
      out[column] = value;
    }
  }
}

} // namespace echo
