// Internal: the light file reader over bytes already in memory, so tests and
// the fuzzer reach it without files.
#pragma once

#include <cstddef>

class CZelvansLight;

namespace zelvans {

// Largest light file read (a larger one is refused); the items a light needs
// fit in far less.
constexpr std::size_t kMaxLightFileBytes = 1u << 20;

// Reads the items of a light file into `light` (see LoadFromFile).
void ReadLightText(CZelvansLight& light, const char* data, std::size_t size);

}  // namespace zelvans
