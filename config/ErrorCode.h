#pragma once

#include <cstdint>

namespace echo {

// Result of every fallible operation: 0 for success, otherwise one of the
// codes below. Callers test it and pass it up unchanged.
using ErrorCode = std::int32_t;

inline constexpr ErrorCode kSuccess = 0;
inline constexpr ErrorCode kMissingSettingsOption = 1; // rfstitch without --setting/--path
inline constexpr ErrorCode kOutOfMemory = 100;         // a working buffer could not be allocated
inline constexpr ErrorCode kApodizationCountMismatch = 300; // weight count differs from the probe
inline constexpr ErrorCode kNlrfFileError = 400;      // .nlrf file cannot be opened, or is short
inline constexpr ErrorCode kBetaFileError = 401;      // nonlinear-parameter file unreadable
inline constexpr ErrorCode kScattererFileError = 402; // scatterer file unreadable / not creatable
inline constexpr ErrorCode kFieldFileReadError = 403; // pressure-field file unreadable
inline constexpr ErrorCode kOpenFileError = 404; // apodization/signal file, or output array file
inline constexpr ErrorCode kSettingsFileError = 405;   // settings file cannot be opened
inline constexpr ErrorCode kInvalidSettings = 406;     // a settings value the programs cannot use
inline constexpr ErrorCode kFieldFileWriteError = 407; // pressure-field file cannot be created
inline constexpr ErrorCode kMissingFullField = 408;    // delay-and-sum without a stored 3D+t field
inline constexpr ErrorCode kLineOutOfRange = 409;      // --i_line outside the scan
inline constexpr ErrorCode kPsfExtractionFailed = 410; // a PSF window leaves the image
inline constexpr ErrorCode kPictureError = 411;        // B-mode picture of lines under 256 samples
inline constexpr ErrorCode kUnknownPhantom = 501;      // unknown phantom type
inline constexpr ErrorCode kInvalidPhantomCount = 502; // phantom count its layout cannot hold

} // namespace echo
