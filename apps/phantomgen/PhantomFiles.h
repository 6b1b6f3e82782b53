#pragma once

#include "apps/phantomgen/PhantomRequest.h"
#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;

// Builds the scatterer phantom of the request over the imaged region of the
// settings and writes it as a scatterer file. Every reflector that a layout
// puts at the first depth z minimum, which the simulator silences, is kept
// inside the imaged depth: the line, grid and axial layouts put their
// reflectors at the centres of equal depth cells, and a drawn reflector at z
// minimum moves just below it. Reflectors that the fixed geometry of a type
// puts outside the imaged region are reported.
ErrorCode writeScattererPhantom(const PhantomRequest& request, Probe& probe, const Space& space);

// Builds the nonlinear-parameter map of the request over the lateral extent
// and depth that echosim spreads a map file over (max(lines, active elements)
// pitches wide, 0 to z maximum) and writes it.
ErrorCode writeBetaPhantom(const PhantomRequest& request, const Probe& probe, const Space& space);

} // namespace echo
