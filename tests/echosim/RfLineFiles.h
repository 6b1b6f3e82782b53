#pragma once

#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "io/NlrfFile.h"

namespace echo::testing {

// One RF line file as echosim wrote it.
struct RfLine {
  NlrfHeader header{};
  std::vector<float> samples; // channel after channel
};

// The line in `fileName`; empty samples when it cannot be read.
inline RfLine readLine(const std::string& fileName) {
  RfLine line;
  NlrfReader reader;
  if (reader.open(fileName, 1) != kSuccess) {
    return line;
  }
  line.header = reader.header();
  line.samples.resize(static_cast<std::size_t>(reader.nbSamples()) *
                      static_cast<std::size_t>(reader.nbChannels()));
  reader.read(line.samples.data(), static_cast<std::int64_t>(line.samples.size()));
  return line;
}

// Magnitude of the discrete-time Fourier transform of x at frequency f.
inline double amplitudeAt(const std::vector<float>& x, double f, double fs) {
  std::complex<double> sum;
  for (std::size_t n = 0; n < x.size(); ++n) {
    sum += static_cast<double>(x[n]) * std::polar(1.0, -2.0 * std::numbers::pi * f * n / fs);
  }
  return std::abs(sum);
}

// A nonlinear-parameter map file of one value everywhere (2 x 2 cells).
inline void writeUniformBeta(const std::string& fileName, float beta) {
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  const std::int32_t size[2] = {2, 2};
  const float values[4] = {beta, beta, beta, beta};
  std::fwrite(size, sizeof size, 1, file);
  std::fwrite(values, sizeof values, 1, file);
  std::fclose(file);
}

} // namespace echo::testing
