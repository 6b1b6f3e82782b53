#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;

// Curved array of radius R: per-line angles and lateral origins. Refuses
// (non-zero result, nothing changed) a radius below half a pitch.
ErrorCode defineSectorialScan(Probe& probe, float radius);
// Steering angles, number of directions and focal points of a phased-array scan;
// a line count of 1 or less (0 included) gives one direction at the signed angle.
void definePhasedArrayScan(Probe& probe);
// Moves the transmit focus to the plane-wave depth when plane waves are used.
void forcePlaneWaveFocus(Probe& probe);
// Transmit focus of phased-array direction `direction` (all three
// coordinates of its focal point), before that direction's field is computed.
void focusOnDirection(Probe& probe, std::int32_t direction);
// Steering angle of line i used by the receive beamforming.
float lineSteeringAngle(const Probe& probe, std::int32_t line);

} // namespace echo
