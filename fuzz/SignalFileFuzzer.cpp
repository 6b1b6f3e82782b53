// Transmitted-signal file (--signal_TX): int32 N, then N fundamental and N
// harmonic float32. The input starts with the pulse timing of the probe, three
// float32 (centre frequency and sampling frequency in Hz, delayed phase in
// degrees) and one byte choosing the envelope window; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/Probe.h"
#include "fuzz/FuzzSupport.h"
#include "probe/TransmitPulse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static echo::fuzz::MemoryFile file;
  constexpr std::size_t kTiming = 3 * sizeof(float) + 1;
  if (size < kTiming) {
    return 0;
  }
  echo::Probe probe;
  float timing[3];
  std::memcpy(timing, data, sizeof timing);
  probe.centralFrequency = timing[0];
  probe.samplingFrequency = timing[1];
  probe.delayedTransmittedPhase = timing[2];
  probe.soundSpeed = 1540.0f;
  const char* const windows[] = {"Hanning", "Hamming", "Gaussian", "Rectangular"};
  const char* window = windows[data[sizeof timing] % 4];
  if (echo::loadTransmitSignalFile(probe, file.hold(data + kTiming, size - kTiming), window) ==
      echo::kSuccess) {
    const auto length = static_cast<std::size_t>(probe.transmitSignalLength);
    if (probe.transmitSignal.size() != length || probe.transmitSignalHarmonic.size() != length) {
      __builtin_trap(); // both signals hold the announced length
    }
  }
  return 0;
}
