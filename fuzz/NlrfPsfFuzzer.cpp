// The PSF extraction's reading of an .nlrf image of axial reflectors and the
// extraction itself: the first input byte gives the number of PSFs (1-8), the
// rest is the image file. The depth range is cut to 2 mm (about 100 samples)
// so that small images cover it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/MessageLog.h"
#include "fuzz/FixedSettings.h"
#include "fuzz/FuzzSupport.h"
#include "medium/Scatterers.h"
#include "psf/PsfExtraction.h"
#include "psf/PsfGridSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static echo::fuzz::MemoryFile file;
  if (size < 1) {
    return 0;
  }
  const std::int32_t nbPsf = 1 + data[0] % 8;
  const echo::Probe& probe = echo::fuzz::fixedSettings().probe;
  echo::Space space = echo::fuzz::fixedSettings().space;
  space.zMax = space.zMin + 2e-3f;
  echo::Scatterers scatterers;
  echo::MessageLog log;
  log.setLevel(0);
  std::vector<echo::PointSpreadFunction> psfs;
  echo::extractPsfs(echo::makePsfGridSettings(nbPsf, probe, space), file.hold(data + 1, size - 1),
                    nbPsf, psfs, probe, space, scatterers, log);
  return 0;
}
