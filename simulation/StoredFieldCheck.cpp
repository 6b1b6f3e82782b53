/*
 * Decides whether a pressure-field file saved by an earlier run can stand in for the propagation
 * of this one. readStoredFieldLayout reads the seven-word header and the three axes, then checks
 * against the bytes left that every announced array fits, without reading the arrays. layoutOf
 * builds the same layout from a field already in memory. checkStoredFieldLayout compares either
 * layout with the sizes and axes the current probe and space would produce, rebuilding those axes
 * on copies. Every refusal goes through refuseStoredField, which prints the path, the reason and
 * how to compute the field again, and returns kFieldFileReadError.
 */
#include "simulation/StoredFieldCheck.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "config/AxisSetup.h"
#include "config/FileAccess.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/BinaryFileReader.h"
#include "propagation/FieldGrid.h"
#include "propagation/PressureField.h"

namespace echo {
namespace {

// Seven int32 words, in the order of the binding below: x points, y points, planes, time samples,
// peak arrays per plane, then 0/1 flags for the full and the reduced time-resolved fields.
constexpr int kHeaderWords = 7;
// Metres to millimetres, used only in messages.
constexpr double kMm = 1000.0;

// Said with every refusal: a stored field stands for a propagation of an
// earlier run, so the way out is to compute it again.
constexpr const char* kComputeAgain =
    "with \"Do nonlinear propagation\" (settings line 32) at 0 the run reads the pressure "
    "field that an earlier run computed and saved; set it to 1 to compute the field (with "
    "\"Save all the field computed\", line 34, at 1 to save it for later runs)";

// Products of counts that stay within `limit`; false on overflow beyond it.
bool boundedProduct(std::uint64_t a, std::uint64_t b, std::uint64_t limit, std::uint64_t& out) {
  // Dividing the limit instead of multiplying keeps the test itself from overflowing. Example: a =
  // 1000, b = 2000, limit 1,500,000 gives limit / a = 1500 < b, so false. With a = 0 the product
  // is 0 and passes.
  if (a != 0 && b > limit / a) {
    return false;
  }
  out = a * b;
  return out <= limit;
}

bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

// Whether `axis` has `count` points from `first` to `last` within tolerance.
bool spans(const std::vector<float>& axis, float first, float last, float tolerance) {
  // Only the first and last points are compared, each within the tolerance. An empty axis never
  // spans.
  return !axis.empty() && near(axis.front(), first, tolerance) &&
         near(axis.back(), last, tolerance);
}

std::string range(const std::vector<float>& axis) {
  char text[96];
  if (axis.empty()) {
    return "no point";
  }
  std::snprintf(text, sizeof text, "%zu points from %.3f to %.3f mm", axis.size(),
                static_cast<double>(axis.front()) * kMm, static_cast<double>(axis.back()) * kMm);
  return text;
}

ErrorCode refuse(const std::string& path, const std::string& reason) {
  return refuseStoredField(path, reason);
}

} // namespace

ErrorCode refuseStoredField(const std::string& path, const std::string& reason) {
  std::printf("The stored pressure field %s cannot be used: %s; %s\n", path.c_str(), reason.c_str(),
              kComputeAgain);
  return kFieldFileReadError;
}

ErrorCode readStoredFieldLayout(const std::string& path, StoredFieldLayout& layout) {
  BinaryFileReader reader(path);
  if (!reader.isOpen()) {
    // openFailureReason may give an empty text, and then a generic reason is printed instead.
    const std::string reason = openFailureReason(path);
    return refuse(path, reason.empty() ? "it cannot be read" : reason);
  }
  std::array<std::int32_t, kHeaderWords> header = {};
  for (std::int32_t& word : header) {
    if (!reader.readInt32(word)) {
      return refuse(path, "the file ends inside its header");
    }
  }
  const auto [nbX, nbY, nbPlanes, nbT, peakCount, fullFlag, reducedFlag] = header;
  // Counts are checked as positive before the size_t casts below, so a negative count never turns
  // into a huge read.
  if (nbX < 1 || nbY < 1 || nbPlanes < 1 || nbT < 1 || (peakCount != 2 && peakCount != 3) ||
      (fullFlag != 0 && fullFlag != 1) || (reducedFlag != 0 && reducedFlag != 1)) {
    return refuse(path, "its header is not that of a pressure field file");
  }
  layout.nbX = nbX;
  layout.nbY = nbY;
  layout.nbPlanes = nbPlanes;
  layout.nbT = nbT;
  // The reduced flag is not kept in the layout; it only enters the length check.
  layout.hasFullField = fullFlag == 1;
  if (!reader.readFloats(static_cast<std::size_t>(nbX), layout.xAxis) ||
      !reader.readFloats(static_cast<std::size_t>(nbY), layout.yAxis) ||
      !reader.readFloats(static_cast<std::size_t>(nbPlanes), layout.planeZ)) {
    return refuse(path, "the file ends inside its axes");
  }
  // Peaks, then the time-resolved fields the header announces.
  const std::uint64_t limit = reader.remainingBytes() / sizeof(float);
  std::uint64_t columns = 0;
  std::uint64_t volume = 0;
  std::uint64_t peaks = 0;
  std::uint64_t full = 0;
  std::uint64_t reduced = 0;
  const bool fits =
      boundedProduct(std::uint64_t(nbX), std::uint64_t(nbY), limit, columns) &&
      boundedProduct(columns, std::uint64_t(nbPlanes), limit, volume) &&
      boundedProduct(volume, std::uint64_t(peakCount), limit, peaks) &&
      (fullFlag == 0 || boundedProduct(volume, std::uint64_t(nbT), limit, full)) &&
      (reducedFlag == 0 || boundedProduct(std::uint64_t(nbX) * std::uint64_t(nbPlanes),
                                          std::uint64_t(nbT), limit, reduced)) &&
      peaks + full + reduced <= limit;
  // Only a shortfall is refused; bytes beyond the announced arrays pass.
  if (!fits) {
    return refuse(path, "the file is shorter than the arrays its header announces");
  }
  return kSuccess;
}

StoredFieldLayout layoutOf(const PressureField& field) {
  StoredFieldLayout layout;
  layout.nbX = field.nbX;
  layout.nbY = field.nbY;
  layout.nbPlanes = field.nbPlanes;
  layout.nbT = field.nbT;
  layout.hasFullField = !field.fullField.empty();
  layout.xAxis = field.xAxis;
  layout.yAxis = field.yAxis;
  layout.planeZ = field.planeZ;
  return layout;
}

ErrorCode checkStoredFieldLayout(const std::string& path, const StoredFieldLayout& layout,
                                 const Probe& probe, const Space& space,
                                 const SimulationOptions& options) {
  // Counts are checked before axes, so the axis messages below always concern grids of the same
  // size.
  if (layout.nbX != space.nbX || layout.nbY != space.nbY) {
    return refuse(path, "it holds " + std::to_string(layout.nbX) + " x " +
                            std::to_string(layout.nbY) +
                            " points in x and y, these settings give " + std::to_string(space.nbX) +
                            " x " + std::to_string(space.nbY) + " (lines 23 and 24)");
  }
  // The axes a propagation with these settings gives: the field grid (one
  // column per element pitch, elevation step the pitch) and the Space axes.
  Probe gridProbe = probe;
  // The elevation step becomes the pitch, as in the field grid, on a copy so the caller's probe
  // stays untouched.
  gridProbe.pitchY = probe.pitch;
  std::vector<float> gridX;
  std::vector<float> gridY;
  std::vector<float> gridT;
  buildFieldAxes(gridX, gridY, gridT, space.nbX, space.nbY, 1, gridProbe);
  // A copy, so setupAxes leaves the caller's space as it is.
  Space grid = space;
  setupAxes(grid, gridProbe);

  // One percent of the pitch: a 0.3 mm pitch allows 3 micrometres at each end.
  const float lateralTolerance = 0.01f * probe.pitch;
  // Either the field-grid x axis or the Space x axis is accepted; the message quotes only the
  // Space one.
  const bool xMatches =
      spans(layout.xAxis, gridX.front(), gridX.back(), lateralTolerance) ||
      spans(layout.xAxis, grid.xAxis.front(), grid.xAxis.back(), lateralTolerance);
  if (!xMatches) {
    return refuse(path, "its x axis has " + range(layout.xAxis) + ", these settings give " +
                            range(grid.xAxis) +
                            " (pitch, transmitted elements and x points: lines 1, 10 and 23)");
  }
  if (!spans(layout.yAxis, gridY.front(), gridY.back(), lateralTolerance)) {
    return refuse(path, "its y axis has " + range(layout.yAxis) + ", these settings give " +
                            range(gridY) + " (pitch and y points: lines 1 and 24)");
  }

  // Planes: the Space depths after the resampling of the spatial-impulse-
  // response reconstruction, the saved march planes from 0 to zMax otherwise.
  const bool marchPlanes = options.doOneWayField || options.reconstructionDas;
  std::vector<float> expectedZ;
  if (marchPlanes) {
    // A non-positive saveDz falls back to dz.
    const float saveDz = space.saveDz > 0 ? space.saveDz : space.dz;
    expectedZ.resize(static_cast<std::size_t>(planeCount(space.zMax, saveDz)));
    fillPlanePositions(expectedZ.data(), static_cast<std::int32_t>(expectedZ.size()), space.zMax);
  } else {
    expectedZ = grid.zAxis;
  }
  // The depth tolerance is one percent of the first plane spacing, or of dz when only one plane is
  // expected.
  const float depthStep = expectedZ.size() > 1 ? expectedZ[1] - expectedZ[0] : space.dz;
  // Unlike x and y, the plane count must match exactly, and an empty expected set is always
  // refused.
  if (expectedZ.empty() || layout.planeZ.size() != expectedZ.size() ||
      !spans(layout.planeZ, expectedZ.front(), expectedZ.back(), 0.01f * depthStep)) {
    return refuse(path, "its planes are " + range(layout.planeZ) + ", these settings give " +
                            range(expectedZ) +
                            (marchPlanes ? " (dz and z maximum: lines 27 and 31)"
                                         : " (z points, z minimum and maximum: lines 25, 30 "
                                           "and 31)"));
  }
  // A one-way field run never needs the time-resolved field, even with the delay-and-sum
  // reconstruction on.
  if (options.reconstructionDas && !options.doOneWayField && !layout.hasFullField) {
    return refuse(path, "the delay-and-sum reconstruction (line 41 at 1) needs the "
                        "time-resolved field, and the file holds only peak pressures");
  }
  // The sample count is compared only when the file holds the time-resolved field; a peak-only
  // file carries no time axis.
  if (layout.hasFullField && layout.nbT != space.nbT) {
    return refuse(path, "its time-resolved field has " + std::to_string(layout.nbT) +
                            " samples, these settings give " + std::to_string(space.nbT) +
                            " (line 26)");
  }
  return kSuccess;
}

} // namespace echo
