#pragma once

#include <vector>

#include "config/ErrorCode.h"
#include "psf/PointSpreadFunction.h"
#include "psf/PsfGridSettings.h"

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;

// Sums the zone images (see convolveZones) into RF lines, one per lateral
// grid position, and writes them with their header to "nlrf_file/<imageName>.nlrf"
// (the directory must exist). Line j takes column j + ownWidth_i / 2 of zone
// image i, which centres each PSF on its reflector; each line starts half a
// PSF height into the summed depth rows and holds nbDepthSamples samples.
// Sets the options' nlrfOutputPath and, for the header, the space's nbSamples
// and the probe's nbRfChannels, nbLines and pitch (width / (nbLateralSamples - 1)).
// Returns 0, or the writer's 400 after which no partial file is left.
ErrorCode assembleImage(const std::vector<PointSpreadFunction>& zoneImages,
                        const PsfGridSettings& settings,
                        const std::vector<PointSpreadFunction>& psfs, Probe& probe, Space& space,
                        SimulationOptions& options);

} // namespace echo
