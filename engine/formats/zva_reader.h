// Internal: the animation file (.zva) in memory. Little-endian, field by field:
// an 80-byte header (name[64], framesPerSecond, numFrames, duration,
// numJoints, 3 reserved), then per joint a 36-byte track record followed by
// its position keys and its rotation keys, 16 bytes each (time, x, y, z).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zelvans/animation.h>

#include "formats/reader_status.h"

namespace zelvans {

constexpr std::size_t ZVA_HEADER_SIZE = 80;
constexpr std::size_t ZVA_TRACK_SIZE = 36;
constexpr std::size_t ZVA_KEY_SIZE = 16;

// Builds a new animation (no model, index 255) from file bytes; keys pass
// through InsertKey, so rings come out sorted and equal times merged. On
// anything but kOk (kTruncated when shorter than the header and counts
// announce, kNoMemory), *out is null and nothing was allocated.
ReaderStatus ReadZva(const std::uint8_t* data, std::size_t size, CZelvansAnimationData** out);

// The file bytes of an animation with key rings (frame arrays are not stored).
std::vector<std::uint8_t> WriteZva(const CZelvansAnimationData& animation);

// True when "<name>.zva" names a file in the current directory: not empty,
// no '/', '\' or ':', not "." or "..", at most 63 characters.
bool IsSafeAnimationFileName(const char* name);

}  // namespace zelvans
