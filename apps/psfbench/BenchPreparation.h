#pragma once

#include "config/ErrorCode.h"

namespace echo {

// Before any PSF is extracted: the PSF image and the scatterer file open, and
// the directory of the RF image exists (created when missing) and takes
// files. Each failure is printed after the program's title line with the file
// and the reason; returns 0 or the code of the first failure (400 for the
// image files, 402 for the scatterers). Settings that cannot be read are left
// to the run, which reports them.
ErrorCode prepareBenchRun();

} // namespace echo
