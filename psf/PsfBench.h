#pragma once

namespace echo {

// The PSF test driver, run in the working directory on its fixed files: reads
// "save_settings.txt", extracts eight PSFs from "phantom_img_8frames_psf.nlrf",
// distributes the reflectors of "cyst_scatterers.bin" over the PSF depth
// zones and writes the assembled RF image to "nlrf_file/<imageName>.nlrf".
// Returns 0, or the code of the first failure after a message that names it.
int runPsfBench();

} // namespace echo
