#pragma once

#include <cstdint>
#include <vector>

namespace echo {

struct Probe;
struct Space;

// The four arrays of nbSamples values the receive beamforming of a line works
// in. Allocated once per line; the constructor may throw std::bad_alloc.
struct BeamformingScratch {
  explicit BeamformingScratch(std::int32_t nbSamples);

  std::vector<float> depth;  // m, depth of line sample k along the steered line
  std::vector<float> time;   // s, time of sample k after the start of transmission
  std::vector<float> delay;  // s, realigned time of sample k of one element
  std::vector<float> values; // resampled trace or plane-wave accumulator
};

// depth[k] = k c / (2 fs) + zMin cos(theta).
void fillDepthTable(std::vector<float>& depth, const Probe& probe, const Space& space, float theta);

// Replaces yp[0..n-1], sampled at the ascending abscissae xp, by its linear
// interpolation at the ascending queries xq. Queries before xp[0] take yp[0],
// queries from xp[n-1] on take yp[n-1]. scratch holds n values.
void resampleLinear(const float* xp, float* yp, const float* xq, std::int32_t n, float* scratch);

// Dynamic receive focusing along the line steered by theta: each element trace
// is realigned on the line's sample times and added, weighted, into output
// trace 0. The channel traces are left realigned.
void beamformDynamicFocus(const Probe& probe, const Space& space, float* output, float* channels,
                          const float* weights, float theta, BeamformingScratch& scratch);

// One trace per element: the channel trace times its receive weight.
void weightElementTraces(const Probe& probe, const Space& space, float* output,
                         const float* channels, const float* weights);

// Plane-wave receive beamforming: one output trace per active element
// position, each the weighted sum of the element traces interpolated at the
// plane-wave transmit time plus the receive time. scratch.depth must hold the
// depth table of the line. Traces hold at least 2 samples.
void beamformPlaneWave(const Probe& probe, const Space& space, float* output, const float* channels,
                       const float* weights, float theta, BeamformingScratch& scratch);

// The output traces of a line: a dynamically focused line when one trace is
// stored, else per-element traces when pre-beamformed data are kept, else the
// plane-wave traces.
void formOutputTraces(const Probe& probe, const Space& space, bool savePrebeamformed, float* output,
                      float* channels, const float* weights, float theta,
                      BeamformingScratch& scratch);

} // namespace echo
