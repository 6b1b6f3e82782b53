#pragma once

#include <cstdint>

namespace echo {

// Resamples a map S given on the grid (X[n], Z[m]), S(i, j) at i + n*j, onto the
// grid (x[p], z[q]), O(a, b) at a + p*b. Inside the source grid the value is
// bilinear in the enclosing cell; targets before the first sample are
// extrapolated linearly from the first cell, targets beyond the last sample
// take the last column/row (held, not extrapolated). Both source axes are
// ascending; n and m are at least 1.
void bilinearResample(const float* sourceX, std::int32_t n, const float* sourceZ, std::int32_t m,
                      const float* source, const float* targetX, std::int32_t p,
                      const float* targetZ, std::int32_t q, float* output);

} // namespace echo
