// The hashes both sides of a session and a replay agree on.
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <vector>

#include "formats/file_bytes.h"

// Continues from the given hash, so hashing A and then B from its result equals hashing A followed
// by B. A size of 0 returns the hash unchanged.
std::uint64_t ZelvansFnv1a(std::uint64_t hash, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

unsigned long ZelvansDataHash(const char* const* files, unsigned count, std::uint64_t* hash,
                              unsigned* failed) {
    // A count of 0 with null files is accepted, and the hash then covers the version alone.
    if (hash == nullptr || (files == nullptr && count > 0)) return ZELVANS_FAIL;
    // The version goes in as four little-endian bytes, so the result does not depend on host byte
    // order and changes with the runtime version.
    const std::uint8_t version[4] = {static_cast<std::uint8_t>(ZELVANS_RUNTIME_VERSION),
                                     static_cast<std::uint8_t>(ZELVANS_RUNTIME_VERSION >> 8),
                                     static_cast<std::uint8_t>(ZELVANS_RUNTIME_VERSION >> 16),
                                     static_cast<std::uint8_t>(ZELVANS_RUNTIME_VERSION >> 24)};
    std::uint64_t h = ZelvansFnv1a(ZELVANS_FNV_OFFSET, version, sizeof version);
    std::vector<std::uint8_t> bytes;
    for (unsigned i = 0; i < count; ++i) {
        if (files[i] == nullptr ||
            zelvans::ReadWholeFile(files[i], zelvans::kMaxFileBytes, bytes) != zelvans::ReaderStatus::kOk) {
            // failed gets the index of the first file that is null or unreadable, and *hash is
            // left unwritten.
            if (failed) *failed = i;
            return ZELVANS_E_FILE;
        }
        // The size first, so moving bytes from one file to the next changes the hash.
        const std::uint64_t size = bytes.size();
        std::uint8_t sizeBytes[8];
        // Low byte first, the same order as the version bytes.
        for (int b = 0; b < 8; ++b) sizeBytes[b] = static_cast<std::uint8_t>(size >> (8 * b));
        h = ZelvansFnv1a(h, sizeBytes, sizeof sizeBytes);
        h = ZelvansFnv1a(h, bytes.data(), bytes.size());
    }
    *hash = h;
    return ZELVANS_OK;
}
