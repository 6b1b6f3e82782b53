/*
 * Turns the per-element RF traces of one steered line into output traces by one of three routes
 * chosen in formOutputTraces. Each route reads channel j at offset j times space.nbSamples. The
 * dynamic-focus route rewrites the channel traces in place and adds into output; the plane-wave
 * route reads a depth table that fillDepthTable must have filled.
 */
#include "rf/Beamforming.h"

#include <algorithm>
#include <cstddef>

#include "config/Probe.h"
#include "config/Space.h"
#include "rf/RoundedMath.h"

namespace echo {

namespace {

// Negative counts become 0, so buffers and loops come out empty.
std::size_t sizeOf(std::int32_t count) { return static_cast<std::size_t>(std::max(count, 0)); }

} // namespace

BeamformingScratch::BeamformingScratch(std::int32_t nbSamples)
    : depth(sizeOf(nbSamples)), time(sizeOf(nbSamples)), delay(sizeOf(nbSamples)),
      values(sizeOf(nbSamples)) {}

void fillDepthTable(std::vector<float>& depth, const Probe& probe, const Space& space,
                    float theta) {
  const float start = space.zMin * cosRounded(theta);
  const float twiceFs = 2.0f * probe.samplingFrequency;
  for (std::size_t k = 0; k < depth.size(); ++k) {
    // Depth of sample k under two-way travel: with c = 1540 m/s and fs = 40 MHz each sample adds
    // 19.25 micrometres to zMin cos theta.
    depth[k] = static_cast<float>(k) * probe.soundSpeed / twiceFs + start;
  }
}

// Interpolates the trace yp, sampled at ascending xp, at ascending queries xq and writes the
// result back into yp; scratch holds it until every query is read. Queries outside xp take the end
// values.
void resampleLinear(const float* xp, float* yp, const float* xq, std::int32_t n, float* scratch) {
  if (n < 2) {
    return; // a single sample is its own interpolation at every query
  }
  std::int32_t b = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const float q = xq[k];
    if (xp[0] >= q) {
      scratch[k] = yp[0];
    } else if (q >= xp[n - 1]) {
      scratch[k] = yp[n - 1];
    } else {
      // Forward-only search from the previous query's interval: the queries
      // ascend. It stops at n - 1 at the latest, since q < xp[n - 1].
      for (std::int32_t m = b; q > xp[m]; ++m) {
        b = m;
      }
      // Here xp[b] < q <= xp[b + 1], so the divisor is never 0.
      scratch[k] = (yp[b + 1] - yp[b]) / (xp[b + 1] - xp[b]) * (q - xp[b]) + yp[b];
    }
  }
  std::copy_n(scratch, n, yp);
}

void beamformDynamicFocus(const Probe& probe, const Space& space, float* output, float* channels,
                          const float* weights, float theta, BeamformingScratch& scratch) {
  const std::int32_t n = space.nbSamples;
  const float c = probe.soundSpeed;
  const float sinTheta = sinRounded(theta);
  const float cosTheta = cosRounded(theta);
  const float firstSampleTime = 2.0f * space.zMin / c;
  float* time = scratch.time.data();
  float* delay = scratch.delay.data();
  for (std::size_t k = 0; k < sizeOf(n); ++k) {
    time[k] = firstSampleTime + static_cast<float>(k) / probe.samplingFrequency;
  }
  for (std::size_t j = 0; j < sizeOf(probe.nbElements); ++j) {
    const float xj = probe.elementPositions[j].x;
    for (std::size_t k = 0; k < sizeOf(n); ++k) {
      // Echo time of the point at range c r on the steered line: r on the way
      // out, distance / c on the way back to element j.
      const float range = time[k] * 0.5f;
      const float e = xj - range * sinTheta * c;
      const float f = range * cosTheta * c;
      const float distance = sqrtRounded(e * e + f * f);
      // Each recorded sample at time t is placed at t + t/2 - distance/c; resampleLinear then
      // reads the trace back on the regular times, overwriting it in channels.
      delay[k] = range + time[k] - distance / c;
    }
    float* trace = channels + j * sizeOf(n);
    resampleLinear(delay, trace, time, n, scratch.values.data());
    const float weight = weights[j];
    for (std::size_t k = 0; k < sizeOf(n); ++k) {
      // Adds into output, keeping what the caller left there, and sums over all nbElements, not
      // only the active ones.
      output[k] += trace[k] * weight;
    }
  }
}

void weightElementTraces(const Probe& probe, const Space& space, float* output,
                         const float* channels, const float* weights) {
  const std::size_t n = sizeOf(space.nbSamples);
  for (std::size_t j = 0; j < sizeOf(probe.nbElements); ++j) {
    for (std::size_t k = 0; k < n; ++k) {
      // Overwrites output with one weighted trace per element and no delays.
      output[j * n + k] = channels[j * n + k] * weights[j];
    }
  }
}

void beamformPlaneWave(const Probe& probe, const Space& space, float* output, const float* channels,
                       const float* weights, float theta, BeamformingScratch& scratch) {
  const std::int32_t n = space.nbSamples;
  const float c = probe.soundSpeed;
  const float fs = probe.samplingFrequency;
  const float sinTheta = sinRounded(theta);
  const float cosTheta = cosRounded(theta);
  const float originTime = 2.0f * space.zMin * cosTheta / c;
  const auto lastSample = static_cast<float>(n - 1);
  // Filled only by fillDepthTable, which must run before this.
  const float* depth = scratch.depth.data();
  float* sum = scratch.values.data();
  const std::size_t nbActive = sizeOf(probe.nbActiveElements);

  for (std::size_t l = 0; l < nbActive; ++l) {
    const float xl = probe.elementPositions[l].x;
    const float steering = sinTheta * xl;
    std::fill_n(sum, sizeOf(n), 0.0f);
    for (std::size_t j = 0; j < nbActive; ++j) {
      const float lateral = xl - probe.elementPositions[j].x;
      const float lateral2 = lateral * lateral;
      const float weight = weights[j];
      const float* trace = channels + j * sizeOf(n);
      for (std::size_t k = 0; k < sizeOf(n); ++k) {
        const float d = depth[k];
        const float receive = sqrtRounded(d * d + lateral2);
        // Plane-wave transmit time plus receive time, in samples from the
        // steered first sample, plus one sample.
        float position = ((receive + (d * cosTheta + steering)) / c - originTime) * fs + 1.0f;
        if (!(position >= 1.0f && position <= lastSample)) {
          position = 1.0f; // a delay outside the trace reads sample 1
        }
        const auto k0 = static_cast<std::int32_t>(position);
        // Position 37.25 reads 0.75 of sample 37 and 0.25 of sample 38.
        const float fraction = position - static_cast<float>(k0);
        // At position = n - 1 the fraction is 0 and no neighbour is read.
        const float value =
            k0 + 1 < n ? (1.0f - fraction) * trace[k0] + fraction * trace[k0 + 1] : trace[k0];
        sum[k] += value * weight;
      }
    }
    // Output line l, at element l's position, overwrites slot l of output.
    std::copy_n(sum, sizeOf(n), output + l * sizeOf(n));
  }
}

void formOutputTraces(const Probe& probe, const Space& space, bool savePrebeamformed, float* output,
                      float* channels, const float* weights, float theta,
                      BeamformingScratch& scratch) {
  // A single RF channel takes the dynamic-focus sum; otherwise the flag picks weighted element
  // traces over the plane-wave sum.
  if (probe.nbRfChannels == 1) {
    beamformDynamicFocus(probe, space, output, channels, weights, theta, scratch);
  } else if (savePrebeamformed) {
    weightElementTraces(probe, space, output, channels, weights);
  } else {
    beamformPlaneWave(probe, space, output, channels, weights, theta, scratch);
  }
}

} // namespace echo
