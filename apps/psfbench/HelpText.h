#pragma once

namespace echo {

// The usage text printed for --help.
inline constexpr const char* kPsfbenchHelpText =
    "psfbench: builds an RF image from point-spread functions instead of simulating every\n"
    "line. It cuts eight depth-dependent PSFs out of an image of eight reflectors on the probe\n"
    "axis (made by echosim and joined by rfstitch), spreads a scatterer set over their depth\n"
    "zones and sums the convolved zones into RF lines 0.1 mm apart.\n"
    "\n"
    "Usage: psfbench\n"
    "\n"
    "It takes no option but --help: every input is a fixed file of the working directory.\n"
    "\n"
    "Files read (binary files: little-endian int32 and float32, lengths in metres):\n"
    "  save_settings.txt              the settings echosim read: 43 lines of \"value :label\"\n"
    "  phantom_img_8frames_psf.nlrf   the reflector image: 18 float32 header words, then the\n"
    "                                 samples of each line\n"
    "  cyst_scatterers.bin            N, then x[N], y[N], z[N] (m), amplitude[N]\n"
    "File written:\n"
    "  nlrf_file/<image name>.nlrf    the RF image (the image name is settings line 36); the\n"
    "                                 directory nlrf_file is created when missing\n"
    "\n"
    "Example (reflectors.bin: eight unit reflectors on the axis; IMG: the image name):\n"
    "  echosim --path save_settings.txt --scatterers reflectors.bin\n"
    "  rfstitch --setting save_settings.txt\n"
    "  mv nlrf_file/IMG_merge.nlrf phantom_img_8frames_psf.nlrf\n"
    "  psfbench\n"
    "\n"
    "Every input is opened and checked, and the output directory prepared, before the PSFs\n"
    "are extracted. The exit status is 0 on success, 1 for a command line it does not\n"
    "understand, otherwise the non-zero code of the failure, whose reason is printed.\n";

} // namespace echo
