// The animation record: header values and one track per joint.
#include <zelvans/animation.h>

#include <cstring>
#include <new>

#include "animation/key_arrays.h"
#include "animation/pose.h"
#include "formats/names.h"

CZelvansAnimationData::CZelvansAnimationData()
    : index(255),
      name{},
      framesPerSecond(30.0f),
      numFrames(30.0f),
      duration(1000.0f),
      model(nullptr),
      numJoints(0),
      tracks(nullptr) {}

CZelvansAnimationData::~CZelvansAnimationData() {
    zelvans::ForgetKeyArrays(*this);
    CreateTracks(0);
}

// Frees any tracks already held before building new ones, so a failed call still leaves the
// animation with no tracks (null, zero joints) rather than the old set. A count of zero succeeds
// with no tracks, which the destructor relies on. On a failed allocation, the tracks made so far
// are deleted and false is returned.
bool CZelvansAnimationData::CreateTracks(std::uint8_t count) {
    if (tracks != nullptr) {
        for (unsigned i = 0; i < numJoints; ++i) delete tracks[i];
        delete[] tracks;
    }
    tracks = nullptr;
    numJoints = 0;
    if (count == 0) return true;

    // The trailing () value-initialises the pointer array to null before the tracks are allocated
    // one by one.
    JointTrack** fresh = new (std::nothrow) JointTrack*[count]();
    if (fresh == nullptr) return false;
    for (unsigned i = 0; i < count; ++i) {
        fresh[i] = new (std::nothrow) JointTrack;
        if (fresh[i] == nullptr) {
            for (unsigned k = 0; k < i; ++k) delete fresh[k];
            delete[] fresh;
            return false;
        }
    }
    tracks = fresh;
    numJoints = count;
    return true;
}

void CZelvansAnimationData::SetName(const char* newName) {
    zelvans::CopyName(name, sizeof name, newName);
}

// Computed in double and only then narrowed. With the constructor's 30 frames over 1000, frame 45
// gives 45 / 30 * 1000 = 1500.
float CZelvansAnimationData::FrameTime(unsigned frame) const {
    return static_cast<float>(static_cast<double>(frame) / static_cast<double>(numFrames) *
                              static_cast<double>(duration));
}

namespace zelvans {

// Divides the time by a frame length scaled by s. With duration 1000, 30 frames and s = 1, a frame
// lasts 33.33, so t = 50 gives at = 1.5: frame 1, along 0.5.
FramePlace FramePlaceAt(const CZelvansAnimationData& animation, float s, float t) {
    // FrameTime turned round, in the same double precision.
    const double frameLength = static_cast<double>(animation.duration) /
                               static_cast<double>(animation.numFrames) * static_cast<double>(s);
    const double at = static_cast<double>(t) / frameLength;
    // Times before the start, and clocks or lengths that give no number.
    if (!(at > 0.0)) return {0, 0.0f};
    // Times past the last representable frame saturate at the largest 32-bit frame instead of
    // overflowing the cast.
    if (at >= 4294967295.0) return {0xFFFFFFFFu, 0.0f};
    FramePlace place{static_cast<std::uint32_t>(at), 0.0f};
    place.along = static_cast<float>(at - static_cast<double>(place.frame));
    // A time a rounding short of a frame is that frame.
    if (place.along >= 1.0f) place = {place.frame + 1, 0.0f};
    return place;
}

}  // namespace zelvans

// KEY_POSITION tests only position keys and KEY_ROTATION only rotation keys; any other kind, such
// as 0, tests both. The match is against the exact time FrameTime gives.
bool CZelvansAnimationData::HasKeyAtFrame(unsigned frame, unsigned kind) const {
    if (tracks == nullptr) return false;
    const float time = FrameTime(frame);
    for (unsigned i = 0; i < numJoints; ++i) {
        if (kind != KEY_POSITION && tracks[i]->HasKeyAt(KEY_ROTATION, time)) return true;
        if (kind != KEY_ROTATION && tracks[i]->HasKeyAt(KEY_POSITION, time)) return true;
    }
    return false;
}

bool CZelvansAnimationData::HasFrameArrays() const {
    if (tracks == nullptr) return false;
    for (unsigned i = 0; i < numJoints; ++i) {
        if (tracks[i]->rotationFrames != nullptr || tracks[i]->positionFrames != nullptr) return true;
    }
    return false;
}
