#pragma once

namespace echo {

// The usage text printed for no option or --help.
inline constexpr const char* kEchosimHelpText =
    "To use TORVANEL in grid mode, the definitiion of the probe and the definition of the "
    "scatterers  have to be previously done.\n"
    "\n"
    "The software has to be launch with :\n"
    "./TORVANEL [option]\n"
    "\n"
    "If no option are set, an error is produced. The neccesary options are :\n"
    "  --path setting_file: This option is neccessary to indicate where the setting file is "
    "backuped in order to load the probe, space, and optional parameters.\n"
    "\n"
    "  --scatterers binary_scatterer_file: This option is neccesary to load the desired "
    "reflectors and amplitude in TORVANEL\n"
    "\n"
    "  --i_line i_num: This option specify the number of the computed line. It must be a number "
    "between 1 and Number_of_line\n"
    "\n"
    "The optionnal argument are defined by: \n"
    "\n"
    "  --nonlinearity binary_nonlinear_parameter_file: This option give the binary file "
    "containing the nonlinear parameter to used in the simulation.If forgetten, a nonlinear "
    "parameter with B/A=5 is used.\n"
    "\n"
    "  --sectioral radius: Definition of a sectorial array having a radius [mm] diameter.\n"
    "\n"
    "  --phasedarray angle: Definition of phased array scan having a maximal lateral angle "
    "(degree).\n"
    "\n"
    "  --signal_TX file: Specific TX signal in the medium (binary file).\n"
    "\n"
    "  --apod_TX file: Specific apodization in TX (binary file).\n"
    "\n"
    "  --apod_RX file: Specific apodization in RX (binary file).\n"
    "\n"
    "  --debug number: This number give the debug level in the TORVANEL simulation\n"
    "\n"
    "\n";

} // namespace echo
