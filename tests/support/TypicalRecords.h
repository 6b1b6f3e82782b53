#pragma once

#include "config/Probe.h"
#include "config/Space.h"

namespace echo::testing {

// A typical linear array as a settings file describes it: 128 lines from 64
// active elements at 300 um pitch (50 um kerf, 5 mm high), 3.5 MHz sampled at
// 40 MHz, 500 kPa at the face, transmit focus at 30 mm on the axis and a 25 mm
// elevation lens, in a medium of 1540 m/s and 1000 kg/m3. Tests compare what
// is printed or stored with these numbers: keep them as they are, and give a
// test that needs other values its own record.
inline Probe typicalLinearProbe() {
  Probe probe;
  probe.centralFrequency = 3.5e6f;
  probe.samplingFrequency = 40e6f;
  probe.soundSpeed = 1540.0f;
  probe.initialPressure = 500e3f;
  probe.density = 1000.0f;
  probe.pitch = 300e-6f;
  probe.kerf = 50e-6f;
  probe.height = 5e-3f;
  probe.nbLines = 128;
  probe.nbActiveElements = 64;
  probe.transmitFocusZ = 30e-3f;
  probe.elevationFocus = 25e-3f;
  return probe;
}

// The space imaged by that probe: 1 to 60 mm deep and 20 mm either side of the
// axis, 128 x 200 points in x and z, one elevation row, 256 time samples and a
// 0.1 mm march step.
inline Space typicalSpace() {
  Space space;
  space.nbX = 128;
  space.nbY = 1;
  space.nbZ = 200;
  space.nbT = 256;
  space.dz = 0.1e-3f;
  space.xMax = 20e-3f;
  space.zMin = 1e-3f;
  space.zMax = 60e-3f;
  return space;
}

} // namespace echo::testing
