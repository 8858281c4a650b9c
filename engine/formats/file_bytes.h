// Internal: whole-file reads for the importers, which parse from memory.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvans {

// Reads the file whole, in binary. False when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes);

}  // namespace zelvans
