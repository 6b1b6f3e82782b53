#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "config/ErrorCode.h"
#include "io/AtomicOutputFile.h"

namespace echo {

struct Probe;
struct Space;

// An .nlrf RF file: 18 float32 header words, then lines of K channels x S samples.
inline constexpr int kNlrfHeaderWords = 18;
using NlrfHeader = std::array<float, kNlrfHeaderWords>;

// The 18 header words of an acquisition, the counts converted to float.
NlrfHeader makeNlrfHeader(const Probe& probe, const Space& space);

// Writes a whole .nlrf file, header then lines, under a temporary name: the
// file appears under its name only when finish() succeeds and never as a
// fragment. Every failure prints "Error writing the nlrf file <name>: <reason>"
// once and gives 400; a writer that is not finished removes what it wrote.
class NlrfImageWriter {
public:
  ErrorCode begin(const std::string& fileName, const NlrfHeader& header);
  // One line: K channels x S samples, `count` floats in all.
  ErrorCode writeLine(const float* data, std::size_t count);
  ErrorCode finish();

private:
  ErrorCode refuse();

  std::optional<AtomicOutputFile> file_;
  bool refused_ = false;
};

// Creates the file with the header and one line of nbRfChannels x nbSamples
// floats, replacing a former file only once the new one is complete; 400.
ErrorCode writeNlrfLine(const std::string& fileName, const float* data, const Probe& probe,
                        const Space& space);
// Line 0 creates the file with its header, as writeNlrfLine does; later lines
// are appended whole or not at all (a failed append leaves the file as it was
// before it, and removes a file it created).
ErrorCode appendNlrfLine(const std::string& fileName, const float* data, const Probe& probe,
                         const Space& space, std::int32_t lineIndex);

// The one reader of .nlrf files. open() reads the header and checks that the
// file holds at least `linesRequired` lines of trunc(word 10) x trunc(word 9)
// floats; a missing, short or inconsistent file gives 400 after a message
// naming the file.
class NlrfReader {
public:
  NlrfReader() = default;
  NlrfReader(const NlrfReader&) = delete;
  NlrfReader& operator=(const NlrfReader&) = delete;
  ~NlrfReader();

  ErrorCode open(const std::string& fileName, std::int64_t linesRequired);
  const NlrfHeader& header() const { return header_; }
  std::int32_t nbSamples() const { return nbSamples_; }   // S, trunc(word 9)
  std::int32_t nbChannels() const { return nbChannels_; } // K, trunc(word 10)
  const std::string& fileName() const { return fileName_; }
  // Reads `count` floats from the data part, in file order; 400 on a short read.
  ErrorCode read(float* destination, std::int64_t count);
  void close();

private:
  // Prints "Error in the nlrf file <name>: <reason>", closes the file, returns 400.
  ErrorCode refuse(const std::string& reason);

  std::FILE* file_ = nullptr;
  std::string fileName_;
  NlrfHeader header_{};
  std::int32_t nbSamples_ = 0;
  std::int32_t nbChannels_ = 0;
};

} // namespace echo
