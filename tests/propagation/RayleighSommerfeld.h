#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace echo {
struct Probe;
}

namespace echo::test {

// A linear array of flat rectangular elements in the plane z = 0, all of one
// width (x) and height (y), centred on y = 0. Element e holds the pressure
// weight[e] * pulse(t - delay[e] / fs) uniformly over its face, zero outside
// the elements (a rigid baffle is not assumed: the pressure is given on the
// whole plane, the Dirichlet problem of the Rayleigh-Sommerfeld integral of
// the first kind).
struct RectangularArray {
  std::vector<double> centreX;     // m, element centres
  std::vector<double> weight;      // Pa per unit of the pulse
  std::vector<std::int64_t> delay; // samples, firing delay of each element
  std::vector<double> pulse;       // transmitted pulse, sampled at samplingFrequency
  double width = 0;                // m, active width (pitch - kerf)
  double height = 0;               // m
  double samplingFrequency = 0;    // Hz
  double soundSpeed = 0;           // m/s
};

// The array that a probe describes: its active elements with their transmit
// apodization times the initial pressure, fired at the whole sample nearest to
// their geometric focusing delay (the path difference to the transmit focus
// over the sound speed; the array transmits on its sampling clock), and its
// transmitted pulse. Flat elements: no elevation lens.
RectangularArray arrayOfProbe(const Probe& probe);

// Free-field pressure of the array at (x, y, z), z > 0, by numerical
// integration of the Rayleigh-Sommerfeld integral over every element face,
// frequency by frequency (time dependence e^(i w t)):
//   P(r, w) = sum_e W_e(w) / (2 pi) * integral over the face of
//             (z / R^2) (i k + 1 / R) e^(-i k R) dx' dy',  k = w / c,
// with W_e the spectrum of the element's delayed and weighted pulse. The time
// signal is rebuilt on the sampling instants of the pulse over a period of
// 512 samples, which must hold the whole response at the point.
class RayleighSommerfeld {
public:
  explicit RayleighSommerfeld(const RectangularArray& array);

  // Largest magnitude of the pressure over the sampling instants.
  double peak(double x, double y, double z) const;

private:
  RectangularArray array_;
  std::size_t first_ = 0;       // first frequency bin kept
  std::vector<double> pulseRe_; // pulse spectrum on the kept bins
  std::vector<double> pulseIm_;
  std::vector<double> nodeX_; // quadrature of one element face
  std::vector<double> weightX_;
  std::vector<double> nodeY_;
  std::vector<double> weightY_;
};

} // namespace echo::test
