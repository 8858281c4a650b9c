// The ranges of the air's rule data (a jump's arc, a launch, the juggle limit,
// a landing line's recovery): one rule each, asked by the file reader and by
// Movegraph's dialogs alike.
#pragma once

#include <cmath>
#include <cstdint>

namespace zelvans::fsm {

constexpr std::int64_t kMaxArcFrames = 600;  // ten seconds
constexpr float kMaxArcAmount = 1.0e6f;
constexpr std::int64_t kMaxJuggleLimit = 99;
constexpr std::int64_t kMaxLandingFrames = 600;

// An arc: a height more than 0, a finite distance (negative: back), both at
// most 1000000 in size, and 1 to 600 frames. A launch has no distance (0).
inline bool ArcFits(float height, float distance, std::int64_t frames) {
    return height > 0.0f && height <= kMaxArcAmount && std::fabs(distance) <= kMaxArcAmount && frames >= 1 &&
           frames <= kMaxArcFrames;
}
inline bool JuggleLimitFits(std::int64_t limit) {
    return limit >= 1 && limit <= kMaxJuggleLimit;
}
inline bool LandingFits(std::int64_t frames) {
    return frames >= 0 && frames <= kMaxLandingFrames;
}

}  // namespace zelvans::fsm
