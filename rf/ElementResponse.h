#pragma once

#include <cstdint>

namespace echo {

struct Probe;
struct Space;
struct ElementPosition;

// Per-line constants of the receive models of an element: a point source for a
// diverging transmission, otherwise a rectangle cut in elevation into
// sub-elements that each answer with a trapezoidal far-field impulse response.
struct ElementResponseModel {
  float soundSpeed = 0;           // m/s
  float samplingFrequency = 0;    // Hz
  float firstSampleTime = 0;      // s, T0 = 2 zMin / c, time of sample 0 of a trace
  float elementArea = 0;          // m2, elementWidth x height
  std::int32_t nbSamples = 0;     // samples of one impulse-response row
  std::int32_t nbSubElements = 0; // elevation slices of an element
  float subElementHeight = 0;     // m, element height / nbSubElements
  float elementWidth = 0;         // m
  float sinSteer = 0;             // sine of the transmit steering angle of the line
  float cosSteer = 1;             // cosine of that angle
};

// The model of line `line`: its steering angle is angleStart + line * angleStep.
ElementResponseModel makeElementResponseModel(const Probe& probe, const Space& space,
                                              std::int32_t line);

// `rows` is the element's fundamental row of nbSamples values, followed by its
// harmonic row. (dx, dy, z) is the scatterer relative to the element centre;
// p1 and p2 are the fundamental and harmonic echo pressures.

// Diverging wave: one sample at the transmit delay (from the virtual source)
// plus the receive time; samples outside the trace are dropped.
void addPointElementResponse(const ElementResponseModel& model, float* rows, float dx, float dy,
                             float z, float p1, float p2, float transmitDelay);

// Focused or plane-wave transmission: each slice answers with the far-field
// trapezoid of a rectangle, shaped by the magnitudes of the lateral and
// elevation offsets and summing to the slice's share of S / (4 pi R). The
// arrival time is that of a plane wave along the steering direction; corner
// samples are clamped to the trace.
void addSubElementResponses(const ElementResponseModel& model, float* rows,
                            const ElementPosition& element, float dx, float dy, float z, float p1,
                            float p2);

} // namespace echo
