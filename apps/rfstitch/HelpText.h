#pragma once

namespace echo {

// Printed after a failed merge.
inline constexpr const char* kRfstitchUsage =
    "Executable file to merge the produced RF lines. The excutable file must be located at the "
    "same place as echosim.\n\nThe executable has to be launch with :\n./rfstitch --setting "
    "setting_file [option]\n\n  --setting setting_file: this option is neccessary to indicate "
    "where the setting file is save\nAn optionnal argument is defined by: \n\n  --debug: put on "
    "the debug mode and display outputs in the console\n\n";

// Printed by --help, after the usage: every option, the files and an example.
inline constexpr const char* kRfstitchHelpMore =
    "  --path setting_file: accepted in place of --setting.\n"
    "  --dest_path directory: where the line files are read and every output is written "
    "(default ./nlrf_file).\n"
    "  --mhd: also write the B-mode picture as a MetaImage pair, 256 pixels per line, 40 dB, "
    "one row per line.\n"
    "  --png: also write the B-mode picture as a PNG: depth downwards, square pixels, "
    "scan-converted to a sector for sectorial and phased-array scans, plane waves compounded.\n"
    "  --dynamic-range dB: grey scale of the PNG, dB below the brightest pixel shown above "
    "black (default 40).\n"
    "  --tgc dB_per_cm|auto: time-gain compensation of the PNG, a gain rising with range "
    "(default 0, none; auto: twice the attenuation of the settings at the centre frequency).\n"
    "  --sectorial radius_mm: the curved-array radius given to echosim by the same option "
    "(default: settings lines 40 and 42).\n"
    "  --phasedarray angle_deg: the phased-array angle given to echosim by the same option "
    "(default: settings lines 40 and 43).\n"
    "  --help: print this text.\n"
    "Options are matched without regard to case; an unknown option or an option without its "
    "value stops the program before any work.\n"
    "\n"
    "Files (little-endian float32; D is the destination directory, IMG the image name of "
    "settings line 36, L the number of lines of line 11):\n"
    "  input   D/IMG_line001.nlrf ... D/IMG_lineL.nlrf: 18 header words (f0 Hz, fs Hz, c m/s, "
    "..., word 8 lines, word 9 samples S, word 10 channels K), then K x S samples.\n"
    "  output  D/IMG_merge.nlrf: the header of line 1 with word 8 = L, then lines 1 ... L.\n"
    "  --mhd   D/IMG_merge.mhd (text header) and D/IMG_merge.raw (L rows of 256 bytes).\n"
    "  --png   D/IMG_merge.png (8-bit grey; text chunks give the width, depth and ranges in "
    "mm).\n"
    "\n"
    "Example:\n"
    "  ./rfstitch --setting save_settings.txt --mhd --png --dynamic-range 50\n";

} // namespace echo
