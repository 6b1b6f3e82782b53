#pragma once

#include <vector>

#include "config/ErrorCode.h"

namespace echo {

struct NonlinearParameter;

// Samples the nonlinear parameter map onto the field columns `fieldX` (Nx) and
// the march depths `marchZ` (Nz): the map, given in probe coordinates, is
// shifted by the lateral origin `lineX` of the current line, and each grid
// point takes the map cell at or below it (nearest lower neighbour, the first
// cell below the map). `samples` receives Nx * Nz values, (ix, k) at ix * Nz + k.
// With `writeFile` the samples are also written to beta.betaPlaneFile as
// int32 Nx, int32 Nz and Nz rows of Nx float32; 404 when that file cannot be
// written, else 0.
ErrorCode sampleBetaOnGrid(const NonlinearParameter& beta, float lineX,
                           const std::vector<float>& fieldX, const std::vector<float>& marchZ,
                           bool writeFile, std::vector<float>& samples);

} // namespace echo
