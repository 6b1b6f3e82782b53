#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;

// The grid of the PSF method: RF samples in depth (two-way travel) and a
// 0.1 mm lateral grid across the imaged width, divided into nbPsf depth zones.
struct PsfGridSettings {
  float samplingFrequency = 0;       // Hz, of the RF lines
  float lateralDensity = 0;          // lateral grid samples per metre (0.1 mm step)
  float depthSamplesPerMetre = 0;    // RF samples per metre of depth (two-way travel)
  float width = 0;                   // m, lateral extent of the image (2 xMax)
  float depthSpan = 0;               // m, zMax - zMin
  float zMin = 0;                    // m, depth of the first sample
  float zMax = 0;                    // m, last depth
  std::int32_t nbPsf = 0;            // depth zones, one PSF each
  std::int32_t nbDepthSamples = 0;   // RF samples covering the depth span
  std::int32_t nbLateralSamples = 0; // lateral grid positions across the width
  std::int32_t zoneLength = 0;       // samples of one depth zone
  std::int32_t zoneExtent = 0;       // samples covered by one zone with its blends (3 zones - 1)
  float wavelength = 0;              // m, at the centre frequency
};

// The grid for n PSFs from the probe's sampling and the space's extent.
PsfGridSettings makePsfGridSettings(std::int32_t n, const Probe& probe, const Space& space);

// Refuses a grid the PSF synthesis cannot hold: no PSF, no depth or lateral
// sample, or zone arrays beyond 32-bit indexing. Prints the reason; 406.
ErrorCode checkPsfGrid(const PsfGridSettings& settings);

} // namespace echo
