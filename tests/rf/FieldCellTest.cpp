/*
 * Pins down nearestCell, the index lookup on an axis within a tolerance, and fieldCell, which
 * combines x, y and depth lookups into one flat cell index of a pressure field, or -1 off the
 * grid.
 */
#include <gtest/gtest.h>

#include <vector>

#include "propagation/PressureField.h"
#include "rf/FieldCell.h"

namespace echo {
namespace {

TEST(NearestCell, ReturnsTheLastIndexWithinHalfASpacing) {
  const std::vector<float> axis = {0.0f, 1.0f, 2.0f, 3.0f};
  struct Case {
    float value, spacing;
    std::int32_t index;
  };
  // The value 1.5 lies exactly halfway and returns the later index, 2. The value 3.5 still maps to
  // 3, while 3.6 gives -1. With spacing 3, the value 1.0 is near indices 0 to 2 and the last, 2,
  // wins. Spacing 0 accepts exact matches only.
  for (const Case c :
       {Case{1.2f, 1.0f, 1}, Case{1.5f, 1.0f, 2}, Case{3.5f, 1.0f, 3}, Case{3.6f, 1.0f, -1},
        Case{-0.5f, 1.0f, 0}, Case{1.0f, 3.0f, 2}, Case{2.0f, 0.0f, 2}, Case{2.1f, 0.0f, -1}}) {
    EXPECT_EQ(nearestCell(c.value, axis.data(), 4, c.spacing), c.index)
        << c.value << " spacing " << c.spacing;
  }
  // An empty axis always gives -1.
  EXPECT_EQ(nearestCell(0.0f, axis.data(), 0, 1.0f), -1);
}

TEST(FieldCell, LocatesThePointOnTheFieldGrid) {
  PressureField field;
  field.nbX = 3;
  field.nbY = 2;
  field.xAxis = {-1.0f, 0.0f, 1.0f};
  field.yAxis = {-0.5f, 0.5f};
  const std::vector<float> depths = {10.0f, 12.0f, 14.0f, 16.0f};
  const DepthPlanes planes{depths.data(), 4, 2.0f};
  // The flat index is ix + nbX × (iy + nbY × iz). Here 14.4 is nearest plane 2, x = 1 gives ix 2
  // and y = 0.5 gives iy 1, so the index is 17.
  EXPECT_EQ(fieldCell(field, 1.0f, planes, 1.0f, 0.5f, 14.4f), 2 + 3 * (1 + 2 * 2));
  // A depth of 9.0 is half a step before the first plane, so it maps to plane 0.
  EXPECT_EQ(fieldCell(field, 1.0f, planes, 0.0f, -0.5f, 9.0f), 1);
  // These points lie off the grid laterally, in elevation and beyond the last plane plus half a
  // step, respectively.
  EXPECT_EQ(fieldCell(field, 1.0f, planes, 1.6f, 0.5f, 14.0f), -1);
  EXPECT_EQ(fieldCell(field, 1.0f, planes, 0.0f, 1.1f, 14.0f), -1);
  EXPECT_EQ(fieldCell(field, 1.0f, planes, 0.0f, 0.5f, 17.1f), -1);

  // A single plane has no depth step: only its own depth is on the grid.
  const DepthPlanes single{depths.data(), 1, 0.0f};
  EXPECT_EQ(fieldCell(field, 1.0f, single, 0.0f, -0.5f, 10.0f), 1);
  EXPECT_EQ(fieldCell(field, 1.0f, single, 0.0f, -0.5f, 10.5f), -1);
}

} // namespace
} // namespace echo
