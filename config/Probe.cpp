/*
 * Empties ten of the probe's array members by assigning each an empty value; the scalar settings
 * stay as they are.
 */
#include "config/Probe.h"

namespace echo {

void Probe::release() {
  apodizationTx = {};
  apodizationRx = {};
  transmitSignal = {};
  transmitSignalHarmonic = {};
  sectorialLineX = {};
  sectorialLineAngle = {};
  focalPoints = {};
  elementPositions = {};
  linePositions = {};
  transmitEnvelope = {};
}

} // namespace echo
