#pragma once

#include <string>

namespace echo {

// Why `path` cannot be opened for reading, in the system's words ("No such
// file or directory", "Permission denied", "Is a directory"; "not a regular
// file" for a device or a pipe), or "" when it opens as a regular file. Used after a reader has
// refused a file, so that the message names the reason.
std::string openFailureReason(const std::string& path);

// Prints "Cannot open <path>: <reason>" after a refusal of `path` when the
// file cannot be opened at all; nothing when it opens (the reader that refused
// it has named what it holds wrong).
void sayWhyNotOpened(const std::string& path);

// Makes sure the run can write files into `directory`: when it is missing it
// is created with its parents (when `create` is set) or only checked to be
// creatable (when it is not: nothing is changed on disk); when it exists a
// file is created in it and removed again. Returns "" when files can be
// written there, else the system's reason.
std::string prepareOutputDirectory(const std::string& directory, bool create);

} // namespace echo
