#pragma once

#include "apps/rfstitch/RfstitchCommandLine.h"
#include "config/ErrorCode.h"
#include "io/ImageGeometry.h"

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;

// Where the grid program put the traces of each line, from the settings and
// the scan options it was given (--sectorial, --phasedarray): the line
// origins, the steering and curved-array rotation of each line, the range of
// its first sample (z minimum) and the range step c / (2 fs); for plane waves
// the element columns and each direction's first depth. Completes the probe
// geometry as the grid program does. 406 with a message when the geometry
// cannot be built (a radius below half a pitch).
ErrorCode placePictureTraces(const RfstitchRequest& request, Probe& probe, Space& space,
                             const SimulationOptions& settings, ImageGeometry& geometry);

// Two-way attenuation of the settings at the centre frequency, in dB/cm:
// 2 alpha0 f0^gamma with f0 in MHz.
float twoWayAttenuationDbPerCm(const Probe& probe);

} // namespace echo
