#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace echo {

// The medium files (beta maps, scatterer sets) are read whole and then
// decoded, so that their announced sizes can be checked against what the file
// really holds before anything is allocated or changed.

// Reads the whole file; false when it cannot be opened or read.
bool readFileBytes(const std::string &path, std::vector<unsigned char> &bytes);

// Little-endian int32 at a byte offset; the caller checks the size first.
std::int32_t int32At(const std::vector<unsigned char> &bytes, std::size_t offset);

// `count` float32 values from a byte offset; the caller checks the size first.
void floatsAt(const std::vector<unsigned char> &bytes, std::size_t offset, std::size_t count,
              std::vector<float> &values);

} // namespace echo
