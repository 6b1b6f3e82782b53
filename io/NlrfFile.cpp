/*
 * Reads and writes .nlrf RF files, which hold 18 float header words followed by lines of channels
 * x samples floats. A whole file goes through NlrfImageWriter, which writes into an
 * AtomicOutputFile and commits it in finish() only after the header and the line are written.
 * Later lines of an image are appended with plain POSIX calls instead, so a failed append can be
 * undone by cutting the file back or removing it. appendNlrfLine picks between the two paths by
 * line index. NlrfReader checks the header counts and the file length in open() before callers
 * read() floats in file order, and every failure prints a message, closes the file and gives
 * kNlrfFileError.
 */
#include "io/NlrfFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/Probe.h"
#include "config/Space.h"

namespace echo {
namespace {

// Floats of one line: every RF channel of the probe, nbSamples each.
std::size_t lineFloats(const Probe& probe, const Space& space) {
  // The product is taken in 64 bits, and a zero or negative count gives 0 floats; for example 64
  // channels x 2000 samples gives 128000.
  const std::int64_t count =
      static_cast<std::int64_t>(probe.nbRfChannels) * static_cast<std::int64_t>(space.nbSamples);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// Both the writer and the append path use this, so they print the same message and return the same
// code.
ErrorCode reportUnwritable(const std::string& fileName, const std::string& reason) {
  std::printf("Error writing the nlrf file %s: %s\n", fileName.c_str(), reason.c_str());
  return kNlrfFileError;
}

// Appends one line to an existing image (or starts a file without header).
// Written straight to the system, so that a failure can be undone exactly:
// the file is cut back to its former length, or removed when it was created here.
ErrorCode appendWholeLine(const std::string& fileName, const float* data, std::size_t count) {
  // The file's former state is recorded before O_CREAT can hide it: whether it existed and its
  // length, which are what a rollback needs.
  struct stat before {};
  const bool existed = stat(fileName.c_str(), &before) == 0;
  const int descriptor = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    return reportUnwritable(fileName, std::strerror(errno));
  }
  const auto* bytes = reinterpret_cast<const char*>(data);
  std::size_t left = count * sizeof(float);
  int error = 0;
  // write() may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR
  // retries, and a zero return counts as EIO so the loop cannot spin forever.
  while (left > 0 && error == 0) {
    const ssize_t written = ::write(descriptor, bytes, left);
    if (written > 0) {
      bytes += written;
      left -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EINTR) {
      error = errno;
    } else if (written == 0) {
      error = EIO;
    }
  }
  // An error from close() also counts as a failed append, unless an earlier error is already
  // recorded.
  if (close(descriptor) != 0 && error == 0) {
    error = errno;
  }
  if (error == 0) {
    return kSuccess;
  }
  // On failure, a file that existed is cut back to its former length, and one that was created
  // here is deleted.
  if (existed) {
    const int ignored = truncate(fileName.c_str(), before.st_size);
    static_cast<void>(ignored);
  } else {
    std::remove(fileName.c_str());
  }
  return reportUnwritable(fileName, std::strerror(error));
}

// 18 words x 4 bytes = 72: the offset of the first line.
constexpr std::int64_t kHeaderBytes = kNlrfHeaderWords * static_cast<std::int64_t>(sizeof(float));

// A count word is usable when it holds at least one and its product with the
// other count still fits a 32-bit index.
bool validCount(float word) {
  // NaN fails both comparisons, and 0.5 fails the first, so neither is taken as a count.
  return word >= 1.0f && word < static_cast<float>(std::numeric_limits<std::int32_t>::max());
}

// "%g" keeps the message short for any float, NaN and infinities included.
std::string wordText(float word) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(word));
  return text;
}

} // namespace

// The word order fixes the indices that readers use: 8 lines, 9 samples, 10 RF channels.
NlrfHeader makeNlrfHeader(const Probe& probe, const Space& space) {
  return {probe.centralFrequency,
          probe.samplingFrequency,
          probe.soundSpeed,
          probe.initialPressure,
          probe.density,
          probe.pitch,
          probe.kerf,
          probe.height,
          static_cast<float>(probe.nbLines),
          static_cast<float>(space.nbSamples),
          static_cast<float>(probe.nbRfChannels),
          static_cast<float>(probe.nbActiveElements),
          probe.transmitFocusZ,
          probe.elevationFocus,
          space.zMin,
          space.zMax,
          probe.nbCycles,
          probe.transmittedPhase};
}

// Resetting refused_ lets the new file report its first failure. The header is written through
// writeLine, like a line.
ErrorCode NlrfImageWriter::begin(const std::string& fileName, const NlrfHeader& header) {
  file_.emplace(fileName);
  refused_ = false;
  if (!file_->isOpen()) {
    return refuse();
  }
  return writeLine(header.data(), header.size());
}

ErrorCode NlrfImageWriter::writeLine(const float* data, std::size_t count) {
  // Called without begin(), this refuses without printing anything, since there is no file to
  // name.
  if (!file_ || !file_->write(data, count * sizeof(float))) {
    return refuse();
  }
  return kSuccess;
}

ErrorCode NlrfImageWriter::finish() {
  // file_ is released after the commit, so a second finish() refuses.
  if (!file_ || !file_->commit()) {
    return refuse();
  }
  file_.reset();
  return kSuccess;
}

// Only the first failure of a file is printed, but the partial output is discarded on every
// refusal.
ErrorCode NlrfImageWriter::refuse() {
  if (!refused_ && file_) {
    refused_ = true;
    reportUnwritable(file_->path(), file_->failure());
  }
  if (file_) {
    file_->discard();
  }
  return kNlrfFileError;
}

ErrorCode writeNlrfLine(const std::string& fileName, const float* data, const Probe& probe,
                        const Space& space) {
  NlrfImageWriter writer;
  ErrorCode result = writer.begin(fileName, makeNlrfHeader(probe, space));
  if (result == kSuccess) {
    result = writer.writeLine(data, lineFloats(probe, space));
  }
  return result == kSuccess ? writer.finish() : result;
}

ErrorCode appendNlrfLine(const std::string& fileName, const float* data, const Probe& probe,
                         const Space& space, std::int32_t lineIndex) {
  // The first line starts the file with its header; later lines follow it.
  if (lineIndex == 0) {
    // Only index 0 rewrites the file. Any other index, negative included, appends.
    return writeNlrfLine(fileName, data, probe, space);
  }
  return appendWholeLine(fileName, data, lineFloats(probe, space));
}

NlrfReader::~NlrfReader() { close(); }

// The counts are cleared first, so a failed open leaves nbSamples() and nbChannels() at 0.
ErrorCode NlrfReader::open(const std::string& fileName, std::int64_t linesRequired) {
  close();
  fileName_ = fileName;
  nbSamples_ = 0;
  nbChannels_ = 0;
  file_ = std::fopen(fileName.c_str(), "rb");
  if (file_ == nullptr) {
    std::printf("Error opening the file %s\n", fileName.c_str());
    return kNlrfFileError;
  }
  if (std::fread(header_.data(), sizeof(float), header_.size(), file_) != header_.size()) {
    return refuse("the file is shorter than its 72-byte header");
  }
  // The product check uses the truncated counts: 50000 samples x 50000 channels = 2.5e9 exceeds
  // 2^31 - 1 and is refused.
  if (!validCount(header_[9]) || !validCount(header_[10]) ||
      std::trunc(header_[9]) * std::trunc(header_[10]) >
          static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    return refuse("the header announces " + wordText(header_[9]) + " samples and " +
                  wordText(header_[10]) + " channels per line");
  }
  nbSamples_ = static_cast<std::int32_t>(header_[9]);
  nbChannels_ = static_cast<std::int32_t>(header_[10]);

  // The data part must hold the lines the caller is going to read.
  const std::int64_t lineBytes = static_cast<std::int64_t>(nbSamples_) * nbChannels_ *
                                 static_cast<std::int64_t>(sizeof(float));
  // A negative linesRequired counts as 0, so only the header is checked. Example: 2000 samples x
  // 64 channels x 4 bytes = 512000 bytes per line, and 3 lines need 1536000.
  const std::int64_t neededBytes = lineBytes * std::max<std::int64_t>(linesRequired, 0);
  std::int64_t dataBytes = -1;
  // A failed ftell returns -1, which leaves dataBytes negative. The second seek puts the stream
  // back at the first line for read().
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    dataBytes = static_cast<std::int64_t>(std::ftell(file_)) - kHeaderBytes;
  }
  if (dataBytes < 0 || std::fseek(file_, kHeaderBytes, SEEK_SET) != 0) {
    return refuse("its size cannot be determined");
  }
  if (dataBytes < neededBytes) {
    return refuse(std::to_string(linesRequired) + " line(s) of " + std::to_string(nbChannels_) +
                  " channel(s) x " + std::to_string(nbSamples_) + " samples need " +
                  std::to_string(neededBytes) + " data bytes, the file holds " +
                  std::to_string(dataBytes));
  }
  return kSuccess;
}

// After a failed open or a refusal, file_ is null, so reads fail with no second message.
ErrorCode NlrfReader::read(float* destination, std::int64_t count) {
  if (file_ == nullptr) {
    return kNlrfFileError;
  }
  const std::size_t wanted = static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
  // A short read closes the file, so every later read fails.
  if (std::fread(destination, sizeof(float), wanted, file_) != wanted) {
    return refuse("the data part ends early");
  }
  return kSuccess;
}

// Safe to call repeatedly; the destructor and open() rely on this.
void NlrfReader::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

ErrorCode NlrfReader::refuse(const std::string& reason) {
  std::printf("Error in the nlrf file %s: %s\n", fileName_.c_str(), reason.c_str());
  close();
  return kNlrfFileError;
}

} // namespace echo
