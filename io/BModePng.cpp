/*
 * Builds a grey-level B-mode picture from RF traces stored one after another, nbSamples values
 * each. writeBModePng checks its inputs and asks framePicture for the pixel grid. Each trace is
 * then processed into its own slot of `envelopes`: quarterPeriodEnvelope, then averageAlongTrace,
 * then compensateGain when a gain is set. scanConvert resamples the envelopes onto the grid,
 * compress maps them to bytes, describe builds the text chunks, and writeGreyPng writes the file.
 */
#include "io/BModePng.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "io/Envelope.h"
#include "io/PngFile.h"
#include "io/ScanConversion.h"

namespace echo {
namespace {

// Every early exit of writeBModePng goes through here, so each refusal prints a reason and returns
// the same kPictureError.
ErrorCode refuse(const char* reason) {
  std::printf("Cannot write the PNG picture: %s\n", reason);
  return kPictureError;
}

// Rejects zero, negatives, infinities and NaN, because a NaN fails the `> 0.0` comparison.
bool positiveFinite(double value) { return value > 0.0 && std::isfinite(value); }

// Mean of each window of `width` samples centred on every sample (shorter at
// the ends), so that a pixel taller than a sample shows the envelope averaged
// over its depth rather than one sample of its ripple.
void averageAlongTrace(float* trace, std::int32_t nbSamples, std::int32_t width,
                       std::vector<double>& prefix) {
  // A window of 0 or 1 sample would average nothing, so the trace is left as it is.
  if (width <= 1) {
    return;
  }
  // prefix[k] is the sum of the first k samples, kept in double, so each window sum is one
  // subtraction and costs the same whatever its width.
  prefix.assign(static_cast<std::size_t>(nbSamples) + 1, 0.0);
  for (std::int32_t k = 0; k < nbSamples; ++k) {
    prefix[static_cast<std::size_t>(k) + 1] =
        prefix[static_cast<std::size_t>(k)] + static_cast<double>(trace[k]);
  }
  const std::int32_t before = width / 2;
  for (std::int32_t k = 0; k < nbSamples; ++k) {
    const std::int32_t first = std::max(0, k - before);
    // With width 4, `before` is 2, so sample k averages samples k-2 to k+1. At k = 0 the window is
    // clipped to samples 0 and 1, and the divisor `end - first` shrinks with it.
    const std::int32_t end = std::min(nbSamples, k - before + width);
    trace[k] = static_cast<float>(
        (prefix[static_cast<std::size_t>(end)] - prefix[static_cast<std::size_t>(first)]) /
        (end - first));
  }
}

// Gain of 10^(g r / 20) with g in dB/cm and r the range, taken relative to the
// range where the gain is largest so that no value grows without bound.
void compensateGain(float* trace, std::int32_t nbSamples, double firstRange, double rangeStep,
                    double dbPerMetre, double referenceRange) {
  // Converts dB to nepers, so that exp(nepers x range) equals the amplitude factor 10^(dB x range
  // / 20).
  const double nepersPerMetre = dbPerMetre * std::log(10.0) / 20.0;
  // The gain is multiplied by a constant step per sample instead of calling exp for each sample.
  // At 1 dB/cm (100 dB/m), a sample 2 cm short of the reference gets 10^(-2/20), about 0.794.
  double gain = std::exp(nepersPerMetre * (firstRange - referenceRange));
  const double growth = std::exp(nepersPerMetre * rangeStep);
  for (std::int32_t k = 0; k < nbSamples; ++k) {
    trace[k] = static_cast<float>(static_cast<double>(trace[k]) * gain);
    gain *= growth;
  }
}

std::vector<std::uint8_t> compress(const std::vector<float>& pixels, double dynamicRangeDb) {
  const float largest = *std::max_element(pixels.begin(), pixels.end());
  std::vector<std::uint8_t> bytes(pixels.size(), 0);
  // When no pixel is above zero, there is no brightest level to compare against, so the picture
  // stays black.
  if (!(largest > 0.0f)) {
    return bytes;
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] > 0.0f) {
      // With a 40 dB range, a pixel at a tenth of the brightest gives -20 + 40 = 20 dB, which
      // becomes 20/40 x 255 = 127.5 and is truncated to 127.
      const double decibels =
          20.0 * std::log10(static_cast<double>(pixels[i] / largest)) + dynamicRangeDb;
      if (decibels > 0.0) {
        // The brightest pixel gives exactly 255. The min guards the top against rounding.
        bytes[i] = static_cast<std::uint8_t>(std::min(decibels / dynamicRangeDb, 1.0) * 255.0);
      }
    }
  }
  return bytes;
}

std::string millimetres(double metres, const char* format = "%.3f mm") {
  char text[64];
  std::snprintf(text, sizeof text, format, metres * 1000.0);
  return text;
}

std::vector<PngText> describe(const ImageGeometry& geometry, const PictureFrame& frame,
                              const PngPictureOptions& options) {
  const double width = frame.width * frame.pixelSize;
  const double depth = frame.height * frame.pixelSize;
  char grey[64];
  std::snprintf(grey, sizeof grey, "%g dB", static_cast<double>(options.dynamicRangeDb));
  char gain[64];
  std::snprintf(gain, sizeof gain, "%g dB/cm", static_cast<double>(options.tgcDbPerCm));
  return {{"Scan", geometry.scanName},
          {"Width", millimetres(width)},
          {"Depth", millimetres(depth)},
          {"Lateral range", millimetres(frame.left) + " to " + millimetres(frame.left + width)},
          {"Depth range", millimetres(frame.top) + " to " + millimetres(frame.top + depth)},
          {"Pixel size", millimetres(frame.pixelSize, "%.4f mm")},
          {"Dynamic range", grey},
          {"Time-gain compensation", gain}};
}

} // namespace

ErrorCode writeBModePng(const std::string& fileName, std::span<const float> traces,
                        std::int32_t nbSamples, const ImageGeometry& geometry,
                        float centreFrequency, float samplingFrequency,
                        const PngPictureOptions& options) {
  const std::size_t nbTraces = geometry.traces.size();
  // The span is checked before any pointer into it is formed, so a short span is refused instead
  // of read past its end.
  if (nbTraces < 1 || nbSamples < 2 ||
      traces.size() < nbTraces * static_cast<std::size_t>(nbSamples)) {
    return refuse("no trace of at least two samples to show");
  }
  if (!positiveFinite(centreFrequency) || !positiveFinite(samplingFrequency) ||
      !positiveFinite(geometry.rangeStep)) {
    return refuse("the frequencies and the speed of sound must be positive");
  }
  if (!positiveFinite(options.dynamicRangeDb) || !std::isfinite(options.tgcDbPerCm)) {
    return refuse("the dynamic range must be positive and the gain finite");
  }
  // The frame is derived from the geometry and the trace length. A frame with no width or height
  // cannot be written as a PNG.
  const PictureFrame frame = framePicture(geometry, nbSamples);
  if (frame.width < 1 || frame.height < 1) {
    return refuse("the traces span no area");
  }
  std::printf("saving png file in %s\n", fileName.c_str());

  // Quarter period of the centre frequency, in samples, as the MetaImage picture takes it.
  const float lag = (1.0f / (centreFrequency * 4.0f)) * samplingFrequency;
  // The lag is truncated to whole samples: 3.5 MHz sampled at 50 MHz gives 3.57, so 3. A lag
  // reaching the trace length is clamped, which makes the envelope all zeros.
  const auto lagSamples =
      lag >= static_cast<float>(nbSamples) ? nbSamples : static_cast<std::int32_t>(lag);
  // The average spans a pixel, and at least one period of the second harmonic,
  // the ripple that the quarter-period envelope leaves.
  const double harmonicPeriod =
      static_cast<double>(samplingFrequency) / (2.0 * static_cast<double>(centreFrequency));
  // At fs 50 MHz and fc 5 MHz, the harmonic period is 5 samples. A 0.1 mm pixel with a 0.0154 mm
  // range step gives 6.49 samples, so the window is 6.
  const auto averagedSamples = static_cast<std::int32_t>(std::lround(
      std::max(frame.pixelSize / static_cast<double>(geometry.rangeStep), harmonicPeriod)));
  // The option is given in dB/cm, while ranges are in metres.
  const double dbPerMetre = static_cast<double>(options.tgcDbPerCm) * 100.0;
  double nearest = geometry.traces.front().firstRange;
  double furthest = nearest;
  for (const TracePlacement& trace : geometry.traces) {
    nearest = std::min(nearest, static_cast<double>(trace.firstRange));
    furthest = std::max(furthest, static_cast<double>(trace.firstRange));
  }
  // `furthest` is the range of the last sample of the trace that starts deepest, which is the
  // furthest range any sample reaches.
  furthest += static_cast<double>(geometry.rangeStep) * (nbSamples - 1);
  // A rising gain is referred to the furthest range and a falling one to the nearest, so every
  // factor stays at or below 1.
  const double referenceRange = dbPerMetre > 0.0 ? furthest : nearest;

  std::vector<float> envelopes(nbTraces * static_cast<std::size_t>(nbSamples));
  // The prefix buffer is shared by all traces, so it is allocated once and only refilled.
  std::vector<double> prefix;
  for (std::size_t i = 0; i < nbTraces; ++i) {
    float* envelope = envelopes.data() + i * static_cast<std::size_t>(nbSamples);
    quarterPeriodEnvelope(traces.data() + i * static_cast<std::size_t>(nbSamples), envelope,
                          nbSamples, lagSamples);
    averageAlongTrace(envelope, nbSamples, averagedSamples, prefix);
    if (dbPerMetre != 0.0) {
      compensateGain(envelope, nbSamples, geometry.traces[i].firstRange, geometry.rangeStep,
                     dbPerMetre, referenceRange);
    }
  }
  std::vector<float> pixels;
  // scanConvert places the envelopes where the geometry puts them on the frame's square-pixel
  // grid.
  scanConvert(geometry, envelopes, nbSamples, frame, pixels);
  return writeGreyPng(fileName, compress(pixels, static_cast<double>(options.dynamicRangeDb)),
                      frame.width, frame.height, frame.pixelSize,
                      describe(geometry, frame, options));
}

} // namespace echo
