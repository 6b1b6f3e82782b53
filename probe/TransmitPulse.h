#pragma once

#include <cstdint>
#include <string>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;

// Both apodizations from their names, then the synthesized pulse.
ErrorCode setupApodizationAndPulse(Probe& probe, bool keepPerElement);
// nbCycles sine cycles at the centre frequency under the named envelope, and
// the second-harmonic companion. kInvalidSettings (message printed, nothing
// changed) for non-positive frequencies or a pulse length out of range.
ErrorCode synthesizeTransmitPulse(Probe& probe, const std::string& windowName);
// Signal file: int32 N, N fundamental then N harmonic float32; 404 unreadable,
// truncated or with a negative N (signals unchanged).
ErrorCode loadTransmitSignalFile(Probe& probe, const std::string& path,
                                 const std::string& windowName);
// Fills transmitEnvelope with M samples of the named window ("Hanning",
// "Hamming", "Gaussian", else rectangular with a message); one sample is 1.
void envelopeWindowByName(Probe& probe, std::int32_t nbSamples, const std::string& name);
// Half-maximum length of the envelope, in metres.
void computePulseLength(Probe& probe);

} // namespace echo
