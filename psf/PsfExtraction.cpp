#include "psf/PsfExtraction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "io/Envelope.h"
#include "io/NlrfFile.h"
#include "medium/Scatterers.h"
#include "psf/TruncatedIndex.h"

namespace echo {
namespace {

// Header words of the RF image that the extraction uses.
constexpr int kWordCentralFrequency = 0;
constexpr int kWordSamplingFrequency = 1;
constexpr int kWordSoundSpeed = 2;
constexpr int kWordPitch = 5;
constexpr int kWordLines = 8;
constexpr int kWordSamples = 9;
constexpr int kWordChannels = 10;
constexpr int kWordActiveElements = 11;
constexpr int kWordCycles = 16;

// The RF image of the axial reflectors cropped to the depth range, with its
// envelope, its axes and a lateral profile buffer shared by every PSF.
struct PsfSourceImage {
  NlrfHeader header{};
  std::int32_t nbLines = 0;    // W, lines of the image
  std::int32_t height = 0;     // H, samples kept per line
  std::int32_t halfHeight = 0; // samples of the PSF above and below its peak
  std::vector<float> rf;       // W lines of H samples
  std::vector<float> envelope; // quarter-period envelope of rf, same layout
  std::vector<float> zAxis;    // m, depth of each sample
  std::vector<float> xAxis;    // m, lateral position of each line
  std::vector<float> profile;  // envelope across the lines at a PSF's peak
};

std::size_t at(std::int32_t line, std::int32_t height, std::int32_t sample) {
  return static_cast<std::size_t>(line) * static_cast<std::size_t>(height) +
         static_cast<std::size_t>(sample);
}

// Level of a profile value relative to the profile maximum, in dB.
float decibels(float value, float maximum) {
  return 20.0f * static_cast<float>(std::log10(static_cast<double>(value / maximum)));
}

ErrorCode refusePsf(std::int32_t index, const char* reason) {
  std::printf("PSF %d cannot be extracted: %s\n", index, reason);
  return kPsfExtractionFailed;
}

// Refuses headers the extraction cannot read as one beamformed image with
// usable frequencies: several channels per line, line counts that disagree,
// fewer than two lines.
ErrorCode checkImageHeader(const std::string& fileName, const NlrfHeader& h) {
  const char* reason = nullptr;
  if (std::trunc(h[kWordChannels]) != 1.0f) {
    reason = "it must hold one beamformed channel per line (word 10)";
  } else if (std::trunc(h[kWordLines]) != std::trunc(h[kWordActiveElements])) {
    reason = "its line count (word 8) differs from word 11";
  } else if (!(h[kWordActiveElements] >= 2.0f && h[kWordActiveElements] < 2147483648.0f)) {
    reason = "it must hold at least two lines";
  } else if (!(h[kWordCentralFrequency] >= 1.0f && h[kWordCentralFrequency] < 2147483648.0f &&
               h[kWordSamplingFrequency] >= 1.0f && h[kWordSamplingFrequency] < 2147483648.0f &&
               h[kWordSoundSpeed] > 0.0f && h[kWordPitch] > 0.0f && std::isfinite(h[kWordPitch]) &&
               h[kWordCycles] >= 0.0f && h[kWordCycles] < 16777216.0f)) {
    reason = "its frequencies, speed of sound, pitch or cycle count are not usable";
  }
  if (reason != nullptr) {
    std::printf("The PSF image %s cannot be used: %s\n", fileName.c_str(), reason);
    return kPsfExtractionFailed;
  }
  return kSuccess;
}

// Reads the image, crops it to the samples that cover the depth range and
// forms its envelope and axes.
ErrorCode loadSourceImage(const PsfGridSettings& settings, const std::string& nlrfFile,
                          const Probe& probe, const Space& space, const MessageLog& log,
                          PsfSourceImage& image) {
  NlrfReader reader;
  if (reader.open(nlrfFile, 0) != kSuccess) {
    log.say(3, "PAS : \t  ERROR OPENNING NLRF FILE \n");
    return kNlrfFileError;
  }
  log.say(3, "PAS : \t Reading the header part \n");
  const NlrfHeader& h = reader.header();
  image.header = h;
  log.say(3, "PAS : \t Reading the image size \n");
  if (const ErrorCode refused = checkImageHeader(nlrfFile, h); refused != kSuccess) {
    return refused;
  }
  const std::int32_t nbSamples = reader.nbSamples();
  const auto nbLines = static_cast<std::int32_t>(h[kWordActiveElements]);
  // Opened again now that the line count is known, so that the file size is
  // checked before the image is allocated.
  if (reader.open(nlrfFile, nbLines) != kSuccess) {
    log.say(3, "PAS : \t  ERROR OPENNING NLRF FILE \n");
    return kNlrfFileError;
  }
  std::vector<float> input(at(nbLines, nbSamples, 0));
  if (reader.read(input.data(), static_cast<std::int64_t>(input.size())) != kSuccess) {
    return kNlrfFileError;
  }
  reader.close();

  // Samples that cover the depth range on the two-way time axis.
  const float rangeSamples = std::floor(std::fabs(settings.zMax - settings.zMin) /
                                        h[kWordSoundSpeed] * h[kWordSamplingFrequency] * 2.0f);
  std::int32_t height = 0;
  if (!truncateToInt32(std::min(static_cast<float>(nbSamples), rangeSamples), height)) {
    height = 0;
  }
  log.sayf(3, "PAS : \t header[11] =%d \n", nbLines);
  log.sayf(3, "PAS : \t Nz= %d \n", nbSamples);
  log.sayf(3, "PAS : \t size_img_height = %d \n", height);
  if (height < 2) {
    std::printf("The PSF image %s cannot be used: its depth range covers %d sample(s)\n",
                nlrfFile.c_str(), height);
    return kPsfExtractionFailed;
  }
  image.nbLines = nbLines;
  image.height = height;

  image.zAxis.resize(static_cast<std::size_t>(height));
  for (std::int32_t r = 0; r < height; ++r) {
    image.zAxis[static_cast<std::size_t>(r)] =
        static_cast<float>(r) / probe.samplingFrequency * probe.soundSpeed * 0.5f + space.zMin;
  }
  image.xAxis.resize(static_cast<std::size_t>(nbLines));
  for (std::int32_t i = 0; i < nbLines; ++i) {
    image.xAxis[static_cast<std::size_t>(i)] = static_cast<float>(i - nbLines / 2) * probe.pitch;
  }
  log.say(3, "PAS : \t x axis and z axis computed \n");

  // Three quarters of the pulse duration (cycles x fs / f0) on each side of
  // the peak; a longer pulse than the image is refused with the patch.
  const float halfHeight =
      static_cast<float>(static_cast<std::int32_t>(h[kWordCycles])) * 0.75f *
      static_cast<float>(static_cast<std::int32_t>(h[kWordSamplingFrequency])) /
      static_cast<float>(static_cast<std::int32_t>(h[kWordCentralFrequency]));
  image.halfHeight =
      halfHeight < static_cast<float>(height) ? static_cast<std::int32_t>(halfHeight) : height;
  log.sayf(3, "PAS : \t nb cycle = %f \n", h[kWordCycles]);
  log.sayf(3, "PAS : \t sampling frequency = %f \n", h[kWordSamplingFrequency]);
  log.sayf(3, "PAS : \t emission frequency = %f \n", h[kWordCentralFrequency]);
  log.sayf(3, "PAS : \t height psf = %d \n", 2 * image.halfHeight + 1);

  image.rf.resize(at(nbLines, height, 0));
  image.envelope.resize(image.rf.size());
  for (std::int32_t j = 0; j < nbLines; ++j) {
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(at(j, nbSamples, 0)), height,
                image.rf.begin() + static_cast<std::ptrdiff_t>(at(j, height, 0)));
  }
  std::int32_t lag = 0;
  if (!truncateToInt32(probe.samplingFrequency / (4.0f * probe.centralFrequency), lag)) {
    lag = height; // no pair of samples a quarter period apart within the line
  }
  for (std::int32_t j = 0; j < nbLines; ++j) {
    quarterPeriodEnvelope(&image.rf[at(j, height, 0)], &image.envelope[at(j, height, 0)], height,
                          lag);
  }
  image.profile.resize(static_cast<std::size_t>(nbLines));
  log.say(3, "PAS : \t B-mode image computed \n");
  log.sayf(3, "PAS : \t z_max = %f \n", space.zMax);
  return kSuccess;
}

// Cuts PSF `index` out of the image around the reflector at depth zRef: finds
// the envelope peak near the reflector's sample on the centre line, measures
// the lateral beam width at -15 dB and -6 dB on the profile through the peak,
// and resamples the RF patch laterally onto the 0.1 mm grid.
ErrorCode extractOnePsf(std::int32_t index, PsfSourceImage& image, float zRef,
                        const PsfGridSettings& settings, float soundSpeed, PointSpreadFunction& psf,
                        const MessageLog& log) {
  const std::int32_t nbLines = image.nbLines;
  const std::int32_t height = image.height;
  const std::int32_t halfHeight = image.halfHeight;
  const std::vector<float>& envelope = image.envelope;
  const float pitch = image.header[kWordPitch];

  log.sayf(4, "\t PAS extract ith PSF : z[i] = %f \n", image.zAxis[1]);
  log.sayf(4, "\t PAS extract ith PSF : z_ref[i] = %f \n", zRef);
  std::int32_t reflectorSample = 0;
  if (!truncateToInt32(std::fabs(image.zAxis[0] - zRef) * 2.0f * settings.samplingFrequency /
                           soundSpeed,
                       reflectorSample)) {
    return refusePsf(index, "its reflector lies outside the image");
  }
  log.sayf(4, "\t PAS extract ith PSF : j = %d \n", reflectorSample);
  log.sayf(4, "\t PAS extract ith PSF : Tzmin = %f \n", settings.zMin);

  // Half of the search window: three wavelengths in samples.
  std::int32_t samplesPerMetre = 0;
  std::int32_t halfWindow = -1;
  if (!truncateToInt32(static_cast<float>(height) / settings.depthSpan, samplesPerMetre) ||
      !truncateToInt32(static_cast<float>(samplesPerMetre) * (settings.wavelength * 3.0f),
                       halfWindow) ||
      halfWindow < 0) {
    return refusePsf(index, "the search window of three wavelengths has no size");
  }
  log.sayf(4, "\t PAS extract ith PSF : distance en nombre de points %d \n", halfWindow);
  const std::int64_t windowFirst = std::int64_t{reflectorSample} - halfWindow - 1;
  const std::int64_t windowLast = std::int64_t{reflectorSample} + halfWindow - 1;
  if (windowFirst < 0 || windowLast >= height) {
    std::printf("PSF %d cannot be extracted: its search window (samples %lld to %lld) leaves the "
                "%d samples of the image\n",
                index, static_cast<long long>(windowFirst), static_cast<long long>(windowLast),
                height);
    return kPsfExtractionFailed;
  }

  // The envelope maximum near the reflector on the line left of the axis.
  const std::int32_t centreLine = nbLines / 2 - 1;
  const auto window =
      envelope.begin() +
      static_cast<std::ptrdiff_t>(at(centreLine, height, static_cast<std::int32_t>(windowFirst)));
  const auto windowMax = std::max_element(window, window + 2 * halfWindow + 1);
  const auto maxIndex = static_cast<std::int32_t>(windowMax - window);
  log.sayf(4, "\t PAS extract ith PSF : max = %f \n", *windowMax);
  log.sayf(4, "\t PAS extract ith PSF : indice = %d \n", maxIndex);
  const std::int32_t peak = reflectorSample - halfWindow + maxIndex;
  log.sayf(4, "\t PAS extract ith PSF :  %d \n", peak);
  if (peak - halfHeight < 0 || std::int64_t{peak} + halfHeight >= height) {
    std::printf("PSF %d cannot be extracted: its patch (samples %d to %lld) leaves the %d samples "
                "of the image\n",
                index, peak - halfHeight, static_cast<long long>(std::int64_t{peak} + halfHeight),
                height);
    return kPsfExtractionFailed;
  }

  // Lateral profile of the envelope through the peak.
  std::vector<float>& profile = image.profile;
  for (std::int32_t l = 0; l < nbLines; ++l) {
    profile[static_cast<std::size_t>(l)] = envelope[at(l, height, peak)];
  }
  const float maximum = *std::max_element(profile.begin(), profile.end());
  log.sayf(4, "\t PAS extract ith PSF : s_max = %f \n", maximum);

  std::int32_t count15 = 0;
  std::int32_t first = nbLines;
  std::int32_t last = -1;
  for (std::int32_t l = 0; l < nbLines; ++l) {
    if (decibels(profile[static_cast<std::size_t>(l)], maximum) > -15.0f) {
      ++count15;
      first = std::min(first, l);
      last = std::max(last, l);
    }
  }
  log.sayf(4, "\t PAS extract ith PSF : count_is_amplitude_15 = %d \n", count15);
  if (count15 == 0) {
    return refusePsf(index, "its reflector gives no echo in the image");
  }
  const float width15 = static_cast<float>(last - first) * 0.5f * pitch;
  log.sayf(4, "\t PAS extract ith PSF : sx = %f \n", width15);

  // Lines of the patch: three times the -15 dB half width on each side.
  const std::int32_t begin = std::max(1, 3 * (first + 1) - nbLines);
  const std::int32_t end = std::min(nbLines, 3 * (last + 1) - nbLines);
  log.sayf(4, "\t PAS extract ith PSF : begin_ind = %d \n", begin);
  log.sayf(4, "\t PAS extract ith PSF : end_ind = %d \n", end);
  const std::int32_t patchLines = end - begin;
  const std::int32_t rows = 2 * halfHeight + 1;
  log.sayf(4, "\t PAS extract ith PSF : size s_psf = %d \n", patchLines);
  if (patchLines < 1) {
    return refusePsf(index, "its beam is too narrow to cut a patch of lines");
  }

  // Fine lateral grid of 0.1 mm over three -15 dB widths centred on the axis.
  std::int32_t columns = 0;
  if (!truncateToInt32(width15 * 3.0f * settings.lateralDensity + 0.5f, columns) ||
      std::int64_t{columns} * rows > 2147483647) {
    return refusePsf(index, "its beam is too wide for the lateral grid");
  }
  log.sayf(4, "\t PAS  extract ith PSF : size x_psf = %d \n", columns);
  if (columns < 1) {
    return refusePsf(index, "its -15 dB beam spans a single line, narrower than the lateral grid");
  }

  allocatePsf(psf, columns, rows);
  for (std::int32_t r = 0; r < rows; ++r) {
    psf.zAxis[static_cast<std::size_t>(r)] = static_cast<float>(peak - halfHeight + r);
  }
  // Lower-neighbour resampling: each fine position takes the last patch line
  // at or left of it (the first line when none is).
  for (std::int32_t k = 0; k < columns; ++k) {
    const float x = static_cast<float>(k) / settings.lateralDensity - 1.5f * width15;
    psf.xAxis[static_cast<std::size_t>(k)] = x;
    std::int32_t line = patchLines - 1;
    while (line > 0 && !(image.xAxis[static_cast<std::size_t>(begin + line)] <= x)) {
      --line;
    }
    const float* source = &image.rf[at(begin + line, height, peak - halfHeight)];
    for (std::int32_t r = 0; r < rows; ++r) {
      psf.data[at(r, columns, k)] = source[r];
    }
  }

  std::int32_t count6 = 0;
  for (std::int32_t l = 0; l < nbLines; ++l) {
    if (decibels(profile[static_cast<std::size_t>(l)], maximum) > -6.0f) {
      ++count6;
    }
  }
  psf.sx = static_cast<float>(count6 - 1) * 2.0f * 0.5f * pitch;
  psf.sxCopy = psf.sx;
  log.sayf(4, "\t PAS extract ith PSF : count_is_amplitude_6 = %d \n", count6);
  log.sayf(4, "\t PAS extract ith PSF : sx = %f \n", psf.sx);
  return kSuccess;
}

// Places the extracted PSFs on the grid of the widest one: every PSF keeps its
// own values in the first columns, the rest stays 0.
void placeOnCommonGrid(const std::vector<PointSpreadFunction>& extracted,
                       std::vector<PointSpreadFunction>& psfs, const MessageLog& log) {
  const auto widest = std::max_element(
      extracted.begin(), extracted.end(),
      [](const PointSpreadFunction& a, const PointSpreadFunction& b) { return a.width < b.width; });
  const PointSpreadFunction& ref = *widest;
  // The first PSF, nearest the probe, does not take part in the largest width.
  float maxSx = 0.0f;
  for (std::size_t k = 1; k < extracted.size(); ++k) {
    maxSx = std::max(maxSx, extracted[k].sx);
  }
  psfs.assign(extracted.size(), PointSpreadFunction{});
  for (std::size_t k = 0; k < extracted.size(); ++k) {
    const PointSpreadFunction& own = extracted[k];
    PointSpreadFunction& psf = psfs[k];
    allocatePsf(psf, ref.width, ref.height);
    psf.xAxis = ref.xAxis;
    psf.zAxis = ref.zAxis;
    psf.sx = own.sx;
    psf.sxCopy = own.sx;
    psf.maxSx = maxSx;
    psf.maxSxCopy = maxSx;
    psf.ownWidth = own.width;
    psf.ownHeight = own.height;
    for (std::int32_t r = 0; r < std::min(own.height, ref.height); ++r) {
      std::copy_n(&own.data[at(r, own.width, 0)], own.width, &psf.data[at(r, ref.width, 0)]);
    }
    if (log.getLevel() > 2) {
      char name[64];
      std::snprintf(name, sizeof name, "test_psf_interp_%dbis.bin", static_cast<int>(k));
      saveArray2d(name, psf.data, psf.width, psf.height); // debug output: skipped on failure
    }
  }
}

} // namespace

ErrorCode extractPsfs(const PsfGridSettings& settings, const std::string& nlrfFile, std::int32_t n,
                      std::vector<PointSpreadFunction>& psfs, const Probe& probe,
                      const Space& space, Scatterers& scatterers, const MessageLog& log) {
  log.say(3, "PAS : \t BEGINNING OF EXTRACT PSF \n");
  if (n < 1 || !(probe.samplingFrequency > 0.0f && probe.soundSpeed > 0.0f &&
                 probe.centralFrequency > 0.0f && settings.depthSpan > 0.0f)) {
    std::printf("PSF extraction needs at least one PSF, positive frequencies, speed of sound and "
                "depth range\n");
    return kPsfExtractionFailed;
  }
  PsfSourceImage image;
  if (const ErrorCode loaded = loadSourceImage(settings, nlrfFile, probe, space, log, image);
      loaded != kSuccess) {
    return loaded;
  }

  if (const ErrorCode laid = scatterers.makeAxialLine(n, space.zMin, space.zMax);
      laid != kSuccess) {
    return laid;
  }
  log.say(3, "PAS : \t scatterers positions computed \n");

  std::vector<PointSpreadFunction> extracted(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    log.sayf(3, "\nPAS : \t Extraction of PSF number %d\n", i);
    const ErrorCode result =
        extractOnePsf(i, image, scatterers.z[static_cast<std::size_t>(i)], settings,
                      probe.soundSpeed, extracted[static_cast<std::size_t>(i)], log);
    if (result != kSuccess) {
      return result;
    }
  }
  log.say(3, "\nPAS : \t End of the extraction without the FLCC format\n\n\n");
  placeOnCommonGrid(extracted, psfs, log);
  return kSuccess;
}

} // namespace echo
