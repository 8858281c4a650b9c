// Internal: the particle settings reader over bytes already in memory, so
// tests and the fuzzer reach it without files.
#pragma once

#include <cstddef>

class CZelvansParticleSystem;

namespace zelvans {

// Largest settings file read; a larger one is refused.
constexpr std::size_t kMaxSettingsFileBytes = 1u << 20;

// Reads the 27 values in order; stops at the first one that is missing or
// malformed, leaving it and the later fields as they were.
void ReadParticleSettings(CZelvansParticleSystem& system, const char* data, std::size_t size);

}  // namespace zelvans
