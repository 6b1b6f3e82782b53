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

RayleighSommerfeld::RayleighSommerfeld(const RectangularArray& array) : array_(array) {
  const double df = array.samplingFrequency / static_cast<double>(kPeriod);
  const std::size_t nbBins = kPeriod / 2 + 1;
  // Spectrum of the pulse on the bins of the period, and the bins kept.
  std::vector<Complex> spectrum(nbBins);
  double largest = 0;
  for (std::size_t m = 0; m < nbBins; ++m) {
    Complex sum = 0;
    for (std::size_t s = 0; s < array.pulse.size(); ++s) {
      sum += array.pulse[s] * std::polar(1.0, -2 * M_PI * static_cast<double>(m * s % kPeriod) /
                                                  static_cast<double>(kPeriod));
    }
    spectrum[m] = sum;
    largest = std::max(largest, std::abs(sum));
  }
  std::size_t last = 0;
  first_ = nbBins;
  for (std::size_t m = 0; m < nbBins; ++m) {
    if (std::abs(spectrum[m]) > kSpectrumFloor * largest) {
      first_ = std::min(first_, m);
      last = m;
    }
  }
  for (std::size_t m = first_; m <= last; ++m) {
    pulseRe_.push_back(spectrum[m].real());
    pulseIm_.push_back(spectrum[m].imag());
  }
  // Quadrature of one element face, fine enough for the shortest wavelength kept.
  const double shortest =
      array.soundSpeed / (static_cast<double>(std::max<std::size_t>(last, 1)) * df);
  gaussRule(array.width / 2, kPanelWavelengths * shortest, nodeX_, weightX_);
  gaussRule(array.height / 2, kPanelWavelengths * shortest, nodeY_, weightY_);
}

double RayleighSommerfeld::peak(double x, double y, double z) const {
  const double twoPi = 2 * M_PI;
  const double kStep =
      twoPi * array_.samplingFrequency / static_cast<double>(kPeriod) / array_.soundSpeed;
  const std::size_t nbKept = pulseRe_.size();
  // Field spectrum: for every element, the face integral of the kernel at the
  // kept frequencies (e^(-i k R) advanced from bin to bin by one product),
  // times the spectrum of its delayed, weighted pulse.
  std::vector<Complex> field(nbKept, 0.0);
  std::vector<double> faceRe(nbKept);
  std::vector<double> faceIm(nbKept);
  for (std::size_t e = 0; e < array_.centreX.size(); ++e) {
    std::fill(faceRe.begin(), faceRe.end(), 0.0);
    std::fill(faceIm.begin(), faceIm.end(), 0.0);
    for (std::size_t i = 0; i < nodeX_.size(); ++i) {
      const double dx = x - (array_.centreX[e] + nodeX_[i]);
      for (std::size_t j = 0; j < nodeY_.size(); ++j) {
        const double dy = y - nodeY_[j];
        const double r = std::sqrt(dx * dx + dy * dy + z * z);
        const double common = weightX_[i] * weightY_[j] * z / (r * r) / twoPi;
        const double inverseR = 1 / r;
        double phaseRe = std::cos(kStep * static_cast<double>(first_) * r);
        double phaseIm = -std::sin(kStep * static_cast<double>(first_) * r);
        const double advanceRe = std::cos(kStep * r);
        const double advanceIm = -std::sin(kStep * r);
        for (std::size_t m = 0; m < nbKept; ++m) {
          // common (1 / R + i k) e^(-i k R)
          const double k = kStep * static_cast<double>(first_ + m);
          faceRe[m] += common * (inverseR * phaseRe - k * phaseIm);
          faceIm[m] += common * (inverseR * phaseIm + k * phaseRe);
          const double nextRe = phaseRe * advanceRe - phaseIm * advanceIm;
          phaseIm = phaseRe * advanceIm + phaseIm * advanceRe;
          phaseRe = nextRe;
        }
      }
    }
    for (std::size_t m = 0; m < nbKept; ++m) {
      const std::int64_t bin = static_cast<std::int64_t>(first_ + m);
      const double turns =
          static_cast<double>((bin * array_.delay[e]) % static_cast<std::int64_t>(kPeriod));
      const Complex delayFactor = std::polar(1.0, -twoPi * turns / static_cast<double>(kPeriod));
      field[m] += array_.weight[e] * Complex(pulseRe_[m], pulseIm_[m]) * delayFactor *
                  Complex(faceRe[m], faceIm[m]);
    }
  }

  // The real signal on the sampling instants of one period (bins 0 and N/2
  // appear once in it, the others twice); its largest magnitude.
  std::vector<double> fieldRe(nbKept);
  std::vector<double> fieldIm(nbKept);
  for (std::size_t m = 0; m < nbKept; ++m) {
    const std::size_t bin = first_ + m;
    const double multiplicity = (bin == 0 || bin == kPeriod / 2) ? 1.0 : 2.0;
    fieldRe[m] = multiplicity * field[m].real();
    fieldIm[m] = multiplicity * field[m].imag();
  }
  std::vector<double> cosine(kPeriod);
  std::vector<double> sine(kPeriod);
  for (std::size_t n = 0; n < kPeriod; ++n) {
    cosine[n] = std::cos(twoPi * static_cast<double>(n) / static_cast<double>(kPeriod));
    sine[n] = std::sin(twoPi * static_cast<double>(n) / static_cast<double>(kPeriod));
  }
  double peak = 0;
  for (std::size_t n = 0; n < kPeriod; ++n) {
    double sum = 0;
    for (std::size_t m = 0; m < nbKept; ++m) {
      const std::size_t turn = (first_ + m) * n % kPeriod;
      sum += fieldRe[m] * cosine[turn] - fieldIm[m] * sine[turn];
    }
    peak = std::max(peak, std::fabs(sum) / static_cast<double>(kPeriod));
  }
  return peak;
}

} // namespace echo::test
