#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "config/AxisSetup.h"
#include "medium/Scatterers.h"
#include "probe/ScanGeometry.h"
#include "rfstitch/RfstitchFixture.h"
#include "support/PngPicture.h"

namespace echo {
namespace {

constexpr std::int32_t kSamples = 800;

// A point in the medium, mm.
struct Point {
  double x;
  double z;
};

class RfstitchPictureTest : public RfstitchTest {
protected:
  // Range step of the typical probe: c / (2 fs) = 1540 / 80e6 m.
  double rangeStepMm() const {
    return static_cast<double>(probe_.soundSpeed) /
           (2.0 * static_cast<double>(probe_.samplingFrequency)) * 1000.0;
  }

  // Every line silent but one, which holds the echo of a point reflector: a
  // 3-cycle burst at the centre frequency centred on sample `sample`.
  void writeEchoLines(std::int32_t nbLines, std::int32_t echoLine, std::int32_t sample) {
    writeSettings(nbLines);
    for (std::int32_t line = 1; line <= nbLines; ++line) {
      std::vector<float> data(kSamples, 0.0f);
      for (std::int32_t k = 0; line == echoLine && k < kSamples; ++k) {
        const double t = (k - sample) / static_cast<double>(probe_.samplingFrequency);
        const double cycles = t * static_cast<double>(probe_.centralFrequency);
        data[static_cast<std::size_t>(k)] =
            static_cast<float>(std::exp(-cycles * cycles) * std::sin(2 * M_PI * cycles));
      }
      writeLineData("nlrf_file", line, 1, kSamples, data);
    }
  }

  // Where the brightest pixel of the PNG lies in the medium, from its text chunks.
  Point brightestPoint(const testing::PngPicture& picture) const {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    EXPECT_EQ(
        std::sscanf(picture.texts.at("Lateral range").c_str(), "%lf mm to %lf mm", &left, &right),
        2);
    EXPECT_EQ(
        std::sscanf(picture.texts.at("Depth range").c_str(), "%lf mm to %lf mm", &top, &bottom), 2);
    const double pixel = (right - left) / picture.width;
    EXPECT_NEAR((bottom - top) / picture.height, pixel, 1e-3) << "square pixels";
    EXPECT_EQ(picture.pixelsPerMetreX, picture.pixelsPerMetreY);
    const auto [bestColumn, bestRow] = picture.brightest();
    return {left + (bestColumn + 0.5) * pixel, top + (bestRow + 0.5) * pixel};
  }

  testing::PngPicture mergeWithPng(const std::string& options) {
    const testing::ProgramRun result = run("--setting save_settings.txt --png " + options);
    EXPECT_EQ(result.output, "saving png file in ./nlrf_file/img_merge.png\n");
    EXPECT_EQ(result.status, 0);
    return testing::readPng(dir_.file("nlrf_file/img_merge.png"));
  }
};

// Linear scan of 8 lines at 0.3 mm pitch (line 6 at x = 0.6 mm), the first
// sample at z minimum = 1 mm: the picture spans 8 pitches by 799 range steps,
// and an echo at sample 200 is at depth 1 + 200 c / (2 fs) mm, whatever the gain.
TEST_F(RfstitchPictureTest, LinearScanKeepsThePhysicalAspect) {
  probe_.attenuationReference = 0.5f; // dB/cm/MHz
  probe_.gammaCoefficient = 1.0f;
  writeEchoLines(8, 6, 200);
  const testing::PngPicture picture = mergeWithPng("--tgc auto");
  ASSERT_TRUE(picture.valid);
  const double step = rangeStepMm();
  EXPECT_EQ(picture.texts.at("Scan"), "linear");
  EXPECT_NEAR(std::stod(picture.texts.at("Width")), 2.4, step);
  EXPECT_NEAR(std::stod(picture.texts.at("Depth")), 799 * step, step);
  EXPECT_EQ(picture.height, 799u); // one pixel per range step
  // Automatic gain: the two-way attenuation at 3.5 MHz, 2 x 0.5 x 3.5 dB/cm.
  EXPECT_EQ(picture.texts.at("Time-gain compensation"), "3.5 dB/cm");
  EXPECT_NEAR(picture.width, 2.4 / step, 1.0);
  const Point echo = brightestPoint(picture);
  EXPECT_NEAR(echo.x, 0.6, step);
  EXPECT_NEAR(echo.z, 1.0 + 200 * step, 2 * step);
}

// Curved array of 10 mm radius (given as echosim's --sectorial option): each
// line is computed in its own frame, into which the simulator rotates the
// scatterers. A reflector at (6, 8) mm falls on the line whose frame puts it
// nearest that line's axis, at the frame depth of its echo; the picture must
// show that echo back at (6, 8) mm, within half a line spacing.
TEST_F(RfstitchPictureTest, CurvedArrayEchoReturnsToItsReflector) {
  const Point reflector{6.0, 8.0};
  const float radius = 0.010f;
  Probe probe = probe_;
  probe.nbLines = 32;
  Space space = space_;
  ASSERT_EQ(defineSectorialScan(probe, radius), kSuccess);
  setupAxes(space, probe);

  Scatterers set;
  set.count = 1;
  set.x = {static_cast<float>(reflector.x * 1e-3)};
  set.y = {0.0f};
  set.z = {static_cast<float>(reflector.z * 1e-3)};
  set.amplitude = {1.0f};
  set.xHalfWidth = 1.0f;
  set.zMinimum = -1.0f;
  set.zMaximum = 1.0f;
  set.saveUnrotatedSet();
  std::int32_t line = 0;
  float frameDepth = 0;
  float nearest = 1.0f;
  for (std::int32_t i = 0; i < probe.nbLines; ++i) {
    const auto k = static_cast<std::size_t>(i);
    set.rotate(-probe.sectorialLineAngle[k], probe.sectorialLineX[k], radius);
    if (std::fabs(set.x[0] - probe.linePositions[k]) < nearest) {
      nearest = std::fabs(set.x[0] - probe.linePositions[k]);
      line = i;
      frameDepth = set.z[0];
    }
  }
  const double sample = static_cast<double>(frameDepth - space.zMin) * 1e3 / rangeStepMm();
  writeEchoLines(32, line + 1, static_cast<std::int32_t>(std::lround(sample)));

  const testing::PngPicture picture = mergeWithPng("--sectorial 10");
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.texts.at("Scan"), "sectorial");
  const Point echo = brightestPoint(picture);
  EXPECT_NEAR(echo.x, reflector.x, 0.25);
  EXPECT_NEAR(echo.z, reflector.z, 0.1);
}

// Phased array of 9 directions over +-30 degrees, all from the probe centre:
// the echo of direction 7 (15 degrees) at range r lies at (r sin 15, r cos 15).
TEST_F(RfstitchPictureTest, PhasedArrayEchoLiesOnItsSteeredLine) {
  probe_.phasedArrayScan = true;
  probe_.phasedArrayAngle = 30.0f;
  writeEchoLines(9, 7, 364);
  const testing::PngPicture picture = mergeWithPng("");
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.texts.at("Scan"), "phased array");
  const double range = 1.0 + 364 * rangeStepMm();
  const Point echo = brightestPoint(picture);
  EXPECT_NEAR(echo.x, range * std::sin(M_PI / 12), 0.1);
  EXPECT_NEAR(echo.z, range * std::cos(M_PI / 12), 0.1);
}

// The header names the raw file alone, so that a reader resolving it relative
// to the header, as MetaImage readers do, finds it from any working directory.
TEST_F(RfstitchPictureTest, MetaImageHeaderFindsItsRawFileFromAnywhere) {
  writeLines("out", 3, 1, 300);
  ASSERT_EQ(run("--setting save_settings.txt --dest_path out --mhd").status, 0);
  const std::filesystem::path header = dir_.path() / "out" / "img_merge.mhd";
  std::ifstream text(header);
  std::map<std::string, std::string> fields;
  for (std::string entry; std::getline(text, entry);) {
    const std::size_t equals = entry.find(" = ");
    if (equals != std::string::npos) {
      fields[entry.substr(0, equals)] = entry.substr(equals + 3);
    }
  }
  EXPECT_EQ(fields["ElementDataFile"], "img_merge.raw");
  EXPECT_EQ(fields["DimSize"], "256 3 1");
  ASSERT_NE(std::filesystem::current_path(), header.parent_path());
  const std::filesystem::path raw = header.parent_path() / fields["ElementDataFile"];
  ASSERT_TRUE(std::filesystem::exists(raw));
  EXPECT_EQ(std::filesystem::file_size(raw), 256u * 3u);
}

} // namespace
} // namespace echo
