#include "propagation/RayleighSommerfeld.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

#include "config/Probe.h"

namespace echo::test {

namespace {

using Complex = std::complex<double>;

// Samples of the period over which the response is rebuilt: long enough for
// the pulse, the firing delays and the spread of the arrival times.
constexpr std::size_t kPeriod = 512;
// Frequencies whose pulse spectrum is below this fraction of its largest
// magnitude are left out.
constexpr double kSpectrumFloor = 1e-4;
// Gauss-Legendre nodes per panel, and the largest panel in wavelengths of the
// highest frequency kept.
constexpr std::size_t kNodesPerPanel = 4;
constexpr double kPanelWavelengths = 1.0;

// Four-point Gauss-Legendre rule on [-1, 1].
constexpr double kGaussNode[kNodesPerPanel] = {-0.8611363115940526, -0.3399810435848563,
                                               0.3399810435848563, 0.8611363115940526};
constexpr double kGaussWeight[kNodesPerPanel] = {0.3478548451374538, 0.6521451548625461,
                                                 0.6521451548625461, 0.3478548451374538};

// Composite Gauss-Legendre nodes and weights of [-half, half] with panels no
// longer than `panel`.
void gaussRule(double half, double panel, std::vector<double>& nodes,
               std::vector<double>& weights) {
  const auto panels = static_cast<std::size_t>(std::max(1.0, std::ceil(2 * half / panel)));
  const double length = 2 * half / static_cast<double>(panels);
  nodes.clear();
  weights.clear();
  for (std::size_t p = 0; p < panels; ++p) {
    const double centre = -half + (static_cast<double>(p) + 0.5) * length;
    for (std::size_t n = 0; n < kNodesPerPanel; ++n) {
      nodes.push_back(centre + 0.5 * length * kGaussNode[n]);
      weights.push_back(0.5 * length * kGaussWeight[n]);
    }
  }
}

} // namespace

RectangularArray arrayOfProbe(const Probe& probe) {
  RectangularArray array;
  const double c = static_cast<double>(probe.soundSpeed);
  const double fs = static_cast<double>(probe.samplingFrequency);
  const double fx = static_cast<double>(probe.transmitFocusX);
  const double fy = static_cast<double>(probe.transmitFocusY);
  const double fz = static_cast<double>(probe.transmitFocusZ);
  const double focusRange = std::sqrt(fx * fx + fy * fy + fz * fz);
  for (std::size_t e = 0; e < static_cast<std::size_t>(probe.nbActiveElements); ++e) {
    const double x = static_cast<double>(probe.elementPositions[e].x);
    // The element nearer the focus fires later by its shorter path; the
    // transmit clock fires on whole samples, (v + 0.5) truncated toward zero.
    const double path = std::sqrt((x - fx) * (x - fx) + fz * fz);
    const double samples = (focusRange - path) / c * fs;
    array.centreX.push_back(x);
    array.weight.push_back(static_cast<double>(probe.apodizationTx[e]) *
                           static_cast<double>(probe.initialPressure));
    array.delay.push_back(static_cast<std::int64_t>(std::trunc(samples + 0.5)));
  }
  array.pulse.assign(probe.transmitSignal.begin(),
                     probe.transmitSignal.begin() + probe.transmitSignalLength);
  array.width = static_cast<double>(probe.pitch - probe.kerf);
  array.height = static_cast<double>(probe.height);
  array.samplingFrequency = fs;
  array.soundSpeed = c;
  return array;
}

double rayleighSommerfeldPeak(const RectangularArray& array, double x, double y, double z) {
  const double twoPi = 2 * M_PI;
  const double df = array.samplingFrequency / static_cast<double>(kPeriod);
  const std::size_t nbBins = kPeriod / 2 + 1;

  // Spectrum of the pulse on the bins of the period, and the bins kept.
  std::vector<Complex> pulseSpectrum(nbBins);
  double largest = 0;
  for (std::size_t m = 0; m < nbBins; ++m) {
    Complex sum = 0;
    for (std::size_t s = 0; s < array.pulse.size(); ++s) {
      sum += array.pulse[s] * std::polar(1.0, -twoPi * static_cast<double>(m * s % kPeriod) /
                                                  static_cast<double>(kPeriod));
    }
    pulseSpectrum[m] = sum;
    largest = std::max(largest, std::abs(sum));
  }
  std::size_t first = nbBins;
  std::size_t last = 0;
  for (std::size_t m = 0; m < nbBins; ++m) {
    if (std::abs(pulseSpectrum[m]) > kSpectrumFloor * largest) {
      first = std::min(first, m);
      last = m;
    }
  }
  if (first > last) {
    return 0;
  }

  // Quadrature of one element face, fine enough for the shortest wavelength kept.
  const double shortest = array.soundSpeed / (static_cast<double>(last) * df);
  std::vector<double> nodeX;
  std::vector<double> weightX;
  std::vector<double> nodeY;
  std::vector<double> weightY;
  gaussRule(array.width / 2, kPanelWavelengths * shortest, nodeX, weightX);
  gaussRule(array.height / 2, kPanelWavelengths * shortest, nodeY, weightY);

  // Field spectrum: for every element, the face integral of the kernel at the
  // kept frequencies (e^(-i k R) advanced from bin to bin by one product),
  // times the spectrum of its delayed, weighted pulse.
  const std::size_t nbKept = last - first + 1;
  std::vector<Complex> field(nbKept, 0.0);
  std::vector<Complex> face(nbKept);
  for (std::size_t e = 0; e < array.centreX.size(); ++e) {
    std::fill(face.begin(), face.end(), Complex(0.0));
    for (std::size_t i = 0; i < nodeX.size(); ++i) {
      const double dx = x - (array.centreX[e] + nodeX[i]);
      for (std::size_t j = 0; j < nodeY.size(); ++j) {
        const double dy = y - nodeY[j];
        const double r = std::sqrt(dx * dx + dy * dy + z * z);
        const double common = weightX[i] * weightY[j] * z / (r * r) / twoPi;
        const double kStep = twoPi * df / array.soundSpeed;
        Complex phase = std::polar(1.0, -kStep * static_cast<double>(first) * r);
        const Complex advance = std::polar(1.0, -kStep * r);
        for (std::size_t m = 0; m < nbKept; ++m) {
          const double k = kStep * static_cast<double>(first + m);
          face[m] += common * Complex(1 / r, k) * phase;
          phase *= advance;
        }
      }
    }
    for (std::size_t m = 0; m < nbKept; ++m) {
      const std::size_t bin = first + m;
      const double turns = static_cast<double>((static_cast<std::int64_t>(bin) * array.delay[e]) %
                                               static_cast<std::int64_t>(kPeriod));
      const Complex delayFactor = std::polar(1.0, -twoPi * turns / static_cast<double>(kPeriod));
      field[m] += array.weight[e] * pulseSpectrum[bin] * delayFactor * face[m];
    }
  }

  // The real signal on the sampling instants of one period (bins 0 and N/2
  // appear once in it, the others twice); its largest magnitude.
  for (std::size_t m = 0; m < nbKept; ++m) {
    const std::size_t bin = first + m;
    field[m] *= (bin == 0 || bin == kPeriod / 2) ? 1.0 : 2.0;
  }
  std::vector<Complex> turn(kPeriod);
  for (std::size_t n = 0; n < kPeriod; ++n) {
    turn[n] = std::polar(1.0, twoPi * static_cast<double>(n) / static_cast<double>(kPeriod));
  }
  double peak = 0;
  for (std::size_t n = 0; n < kPeriod; ++n) {
    double sum = 0;
    for (std::size_t m = 0; m < nbKept; ++m) {
      sum += (field[m] * turn[(first + m) * n % kPeriod]).real();
    }
    peak = std::max(peak, std::fabs(sum) / static_cast<double>(kPeriod));
  }
  return peak;
}

} // namespace echo::test
