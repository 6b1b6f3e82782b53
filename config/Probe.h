#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace echo {

struct ElementPosition {
  float x; // lateral centre of the element, m
  float y; // elevation centre of the element, m (always 0)
};

struct FocalPoint {
  float x; // m
  float y; // m
  float z; // m
};

// Transducer geometry, transmitted pulse, acoustics of the medium and scan type.
// Values are read from the settings file (display units converted to SI) and
// completed by the probe set-up; arrays are owned here and emptied by release().
struct Probe {
  float centralFrequency = 0;                // Hz, centre frequency of the transmitted pulse
  float samplingFrequency = 0;               // Hz, sampling of the field time axis and the RF lines
  float soundSpeed = 0;                      // m/s
  float initialPressure = 0;                 // Pa, pressure amplitude at the probe face
  float density = 0;                         // kg/m3
  float pitch = 0;                           // m, lateral element pitch
  float pitchY = 0;                          // m, elevation step of the field grid (set to pitch)
  float kerf = 0;                            // m, gap between elements
  float height = 0;                          // m, element height (elevation)
  float elementWidth = 0;                    // m, pitch - kerf
  std::int32_t nbLines = 0;                  // RF lines of the image
  std::int32_t nbActiveElements = 0;         // elements of the transmitting aperture
  std::int32_t nbActiveElementsY = 0;        // second active count shown by the probe display
  std::int32_t nbElements = 0;               // element positions (= nbActiveElements)
  float transmitFocusX = 0;                  // m
  float transmitFocusY = 0;                  // m
  float transmitFocusZ = 0;                  // m; negative for a diverging wave
  float elevationFocus = 0;                  // m, focal depth of the elevation lens
  std::string apodizationRxName;             // receive apodization window
  std::string apodizationTxName;             // transmit apodization window
  std::string transmitWindowName;            // envelope window of the transmitted pulse
  std::int32_t nbRfChannels = 1;             // traces stored per line: 1 or nbElements
  float attenuationReference = 0;            // dB/cm/MHz at 1 MHz
  float gammaCoefficient = 0;                // exponent of the attenuation power law
  float nbCycles = 0;                        // cycles of the transmitted pulse
  float transmittedPhase = 0;                // degrees
  float delayedTransmittedPhase = 0;         // degrees, start delay as a fraction of a period
  std::vector<float> apodizationTx;          // per-element transmit weights
  std::vector<float> apodizationRx;          // per-element receive weights
  std::vector<float> transmitSignal;         // fundamental pulse, sampled at samplingFrequency
  std::vector<float> transmitSignalHarmonic; // second-harmonic companion pulse
  std::int32_t transmitSignalLength = 0;     // samples of both pulses
  float pulseLength = 0;                     // m, half-maximum length of the envelope
  bool sectorialScan = false;                // curved-array scan
  float sectorialRadius = 0;                 // m, radius of curvature
  std::vector<float> sectorialLineX;         // m, lateral origin of each sectorial line
  std::vector<float> sectorialLineAngle;     // rad, angle of each sectorial line
  bool planeWave = false;                    // plane-wave transmission (phased array only)
  bool phasedArrayScan = false;              // steered scan
  float angleStart = 0;                      // rad, first steering angle
  float angleEnd = 0;                        // rad, last steering angle
  float angleStep = 0;                       // rad, steering increment
  float phasedArrayAngle = 0;                // degrees, angle range of the phased-array scan
  std::int32_t nbAngles = 0;                 // steering directions
  std::vector<FocalPoint> focalPoints;       // one transmit focus (or aim point) per direction
  std::vector<float> linePositions;          // m, lateral origin of each line
  std::vector<ElementPosition> elementPositions; // element centres relative to the line origin
  std::vector<float> transmitEnvelope;           // envelope of the active part of the pulse
  std::int32_t sourceStartIndex = 0; // samples, start of the emission in the field window

  // Frees every array the probe holds.
  void release();
};

} // namespace echo
