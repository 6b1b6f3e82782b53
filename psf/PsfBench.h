#pragma once

namespace echo {

// The first line the PSF test driver prints, before its work or a refusal.
inline constexpr const char* kPsfBenchTitle = "TEST H TORVANEL COMPUTE NLRF \n";

// The PSF test driver, run in the working directory on its fixed files: reads
// "save_settings.txt", extracts eight PSFs from "phantom_img_8frames_psf.nlrf",
// distributes the reflectors of "cyst_scatterers.bin" over the PSF depth
// zones and writes the assembled RF image to "nlrf_file/<imageName>.nlrf".
// Returns 0, or the code of the first failure after a message that names it.
int runPsfBench();

} // namespace echo
