#pragma once

#include <string>
#include <vector>

namespace echo {

struct Probe;
struct Space;
struct Scatterers;

// Warnings on a run that the settings allow but whose physics or windows will
// not hold, each one line naming the figures, the settings lines involved and
// a suggestion. The probe and space must have their axes set up.

// Lateral sampling (the field grid's x and y step is the element pitch) at f0
// and 2 f0, the depth step and the time sampling of the second harmonic, the
// width of the field grid against the aperture and its elevation span against
// the element height.
std::vector<std::string> samplingWarnings(const Probe& probe, const Space& space);

// The emission (pulse plus the spread of the focusing and elevation-lens
// delays over the aperture, for every transmit focus of the scan) against the
// time window of the field, Nt samples.
std::vector<std::string> timeWindowWarnings(const Probe& probe, const Space& space);

// A scatterer set as its file holds it (before the silencing of the reader):
// reflectors outside the elevation slab, at or above z minimum, beyond z
// maximum, or none under the lines, with a hint at millimetres written for
// metres.
std::vector<std::string> scattererWarnings(const Scatterers& set, const Probe& probe,
                                           const Space& space);

// The medium and the named windows: no nonlinear-parameter map (beta = 0), a
// transmit focus beyond z maximum, window and apodization names that fall
// back to rectangular ones.
std::vector<std::string> mediumWarnings(const Probe& probe, const Space& space, bool betaMapGiven);

} // namespace echo
