// Internal: the one whole-file read of the importers, which parse from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/reader_status.h"

namespace zelvans {

// Largest model or animation file read (the readers need it all in memory).
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

// Reads the file whole, in binary. kCannotOpen when it cannot be opened or
// read, kTooLarge when it holds more than maxBytes, kNoMemory; `bytes` is
// empty after any failure.
ReaderStatus ReadWholeFile(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

}  // namespace zelvans
