#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace echo {

// An output file that appears under its name only once it is completely
// written. The content goes to a hidden temporary file in the target's own
// directory (so that the final rename never crosses file systems); commit()
// flushes and closes it, checking both, and renames it over the target. A file
// that is not committed, or whose commit fails, is removed and the previous
// file of that name, if any, is left as it was: a full disk, a failed write or
// an early return never leaves a fragment under the target name.
//
// A target that exists but is not a regular file (a device such as /dev/null or
// /dev/full, a pipe) cannot be replaced and is written in place; a directory is
// refused. A symbolic link to a file has that file replaced, the link is kept.
//
// Every failure keeps the system's reason (strerror text) of the first error;
// the class prints nothing, so that each writer names its own kind of file.
class AtomicOutputFile {
public:
  // Creates the temporary file; isOpen() tells whether that worked.
  explicit AtomicOutputFile(std::string path);
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
  // Discards whatever was not committed.
  ~AtomicOutputFile();

  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

  // Appends `bytes` bytes; false (and nothing more is written) after any error.
  bool write(const void* data, std::size_t bytes);
  bool print(const std::string& text) { return write(text.data(), text.size()); }
  // Flushes, closes and renames onto the target; false after any error so far
  // or on the way, in which case nothing is left under the temporary name.
  bool commit();
  // Closes and removes the temporary file (a file written in place stays).
  void discard();

  // The system's reason for the first failure, "" while all went well.
  const std::string& failure() const { return failure_; }

private:
  bool fail(int error);

  std::string path_;      // the name the file is to have
  std::string target_;    // the file replaced: path_ with a symbolic link resolved
  std::string temporary_; // empty when writing in place
  std::FILE* file_ = nullptr;
  std::string failure_;
};

// Removes `path` when it is a regular file (an earlier output that no longer
// matches what was written beside it); anything else is left alone.
void removeStaleOutput(const std::string& path);

} // namespace echo
