// Playback: ring evaluation with cursors, posing from the current animation,
// blending two animations, and the model's clock operations.
#include <cmath>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include "animation/key_arrays.h"
#include "animation/pose.h"

// ZELVANS_NO_SIMD builds the portable path alone, so that it can be tested
// on a machine that has the vector one.
#if !defined(ZELVANS_NO_SIMD) && \
    (defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1))
#define ZELVANS_PLAYBACK_SSE 1
#include <xmmintrin.h>
#define ZELVANS_PREFETCH(address) _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0)
#else
#define ZELVANS_PLAYBACK_SSE 0
#define ZELVANS_PREFETCH(address) static_cast<void>(address)
#endif

namespace {

// A key's four floats (time, x, y, z) in one register, so a key value is
// interpolated, weighted and summed in one operation per step. Lane 0 carries
// the time along and is never read; every value lane does exactly the float
// arithmetic written per component.
#if ZELVANS_PLAYBACK_SSE
using Lanes = __m128;
inline Lanes KeyLanes(const Key& key) {
    return _mm_loadu_ps(&key.time);
}
inline Lanes ValueLanes(float x, float y, float z) {
    return _mm_setr_ps(0.0f, x, y, z);
}
inline Lanes Add(Lanes a, Lanes b) {
    return _mm_add_ps(a, b);
}
inline Lanes Sub(Lanes a, Lanes b) {
    return _mm_sub_ps(a, b);
}
inline Lanes Scale(Lanes a, float f) {
    return _mm_mul_ps(a, _mm_set1_ps(f));
}
// a > limit ? turn - a : a, lane by lane.
inline Lanes FromFullTurnAbove(Lanes a, float limit, float turn) {
    const __m128 above = _mm_cmpgt_ps(a, _mm_set1_ps(limit));
    return _mm_or_ps(_mm_and_ps(above, _mm_sub_ps(_mm_set1_ps(turn), a)), _mm_andnot_ps(above, a));
}
inline void StoreValue(Lanes a, float out[3]) {
    const __m128 xyz = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 2, 1));
    _mm_storel_pi(reinterpret_cast<__m64*>(out), xyz);
    _mm_store_ss(out + 2, _mm_movehl_ps(xyz, xyz));
}
#else
struct Lanes {
    float v[4];
};
inline Lanes KeyLanes(const Key& key) {
    return {{key.time, key.value[0], key.value[1], key.value[2]}};
}
inline Lanes ValueLanes(float x, float y, float z) {
    return {{0.0f, x, y, z}};
}
inline Lanes Add(Lanes a, Lanes b) {
    for (int i = 0; i < 4; ++i) a.v[i] += b.v[i];
    return a;
}
inline Lanes Sub(Lanes a, Lanes b) {
    for (int i = 0; i < 4; ++i) a.v[i] -= b.v[i];
    return a;
}
inline Lanes Scale(Lanes a, float f) {
    for (float& e : a.v) e *= f;
    return a;
}
inline Lanes FromFullTurnAbove(Lanes a, float limit, float turn) {
    for (float& e : a.v) e = e > limit ? turn - e : e;
    return a;
}
inline void StoreValue(Lanes a, float out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a.v[i + 1];
}
#endif

// The value a fraction f of the way from one key to the next: every path
// interpolates with this, so they agree to the bit.
inline Lanes Between(const Key& previous, const Key& key, float f) {
    const Lanes before = KeyLanes(previous);
    return Add(before, Scale(Sub(KeyLanes(key), before), f));
}

// EvaluateRing's walk and interpolation, inline for the per-frame loops.
inline Lanes EvaluateRingLanes(KeyNode*& cursor, KeyNode* first, std::uint32_t n, float s, float t) {
    KeyNode* node = cursor != nullptr ? cursor : first;
    // Forward from where the last evaluation stopped: a step or two per frame.
    for (std::uint32_t steps = 0; steps < n && node->key->time * s < t; ++steps) node = node->next;
    cursor = node;
    // The node after the cursor is where the next frame's walk ends: ask for
    // it (and the key that follows it in its allocation) now.
    ZELVANS_PREFETCH(node->next);
    ZELVANS_PREFETCH(reinterpret_cast<const char*>(node->next) + sizeof(KeyNode) + sizeof(Key) - 1);
    const Key& key = *node->key;
    if (node->number == 0) return KeyLanes(key);
    const Key& previous = *node->previous->key;
    const float f = (t - s * previous.time) / ((key.time - previous.time) * s);
    return Between(previous, key, f);
}

}  // namespace

namespace zelvans {

void EvaluateRing(KeyNode*& cursor, KeyNode* first, std::uint32_t n, float s, float t, float out[3]) {
    StoreValue(EvaluateRingLanes(cursor, first, n, s, t), out);
}

void PoseBoxes(CZelvansModelAnimated& model) {
    // numOBBs counts the filled slots (gaps are left by removal): the scan
    // stops at the last box, and a model with none scans nothing.
    unsigned remaining = model.numOBBs;
    if (remaining == 0) return;
    const Matrix identity;
    const Matrix placement = ModelPlacement(&model.position.orientation, &model.position.location);
    for (unsigned slot = 0; slot < MAX_OBBS && remaining > 0; ++slot) {
        CZelvansOBB* box = model.obbs[slot];
        if (box == nullptr) continue;
        --remaining;
        // A box on a joint the model does not have rides on the model origin.
        const bool hasJoint = box->jointIndex < model.numJoints && model.joints[box->jointIndex] != nullptr;
        PoseBox(*box, hasJoint ? model.joints[box->jointIndex]->finalMatrix : identity, placement);
    }
}

}  // namespace zelvans

namespace {

// JointTrack::RingSize's rule, inline: a track with a frame array has no ring.
std::uint32_t PositionRing(const JointTrack* track) {
    return track != nullptr && track->positionFrames == nullptr && track->positionKeys != nullptr
               ? track->numPositionKeys
               : 0;
}

std::uint32_t RotationRing(const JointTrack* track) {
    return track != nullptr && track->rotationFrames == nullptr && track->rotationKeys != nullptr
               ? track->numRotationKeys
               : 0;
}

// The frame-array path is kept out of line, so that the ring path around its
// call stays small enough to be inlined into the per-frame loops.
#if defined(__GNUC__) || defined(__clang__)
#define ZELVANS_PLAYBACK_OUT_OF_LINE __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define ZELVANS_PLAYBACK_OUT_OF_LINE __declspec(noinline)
#else
#define ZELVANS_PLAYBACK_OUT_OF_LINE
#endif

// Where the posing time falls among an animation's frames, worked out on
// first use: keyed animations never ask.
class FrameClock {
public:
    FrameClock(const CZelvansAnimationData& animation, float s, float t)
        : animation_(animation), s_(s), t_(t) {}
    zelvans::FramePlace Place() {
        if (!known_) place_ = zelvans::FramePlaceAt(animation_, s_, t_);
        known_ = true;
        return place_;
    }

private:
    const CZelvansAnimationData& animation_;
    float s_, t_;
    bool known_ = false;
    zelvans::FramePlace place_{};
};

// A frame array's value at a place: the frame's value moving linearly towards
// the next frame's, as between ring keys; the last frame holds to the end.
// The array must hold count >= 1 frames.
Lanes FrameLanes(const Key* frames, std::uint32_t count, zelvans::FramePlace place) {
    if (place.frame >= count - 1) return KeyLanes(frames[count - 1]);
    if (place.along == 0.0f) return KeyLanes(frames[place.frame]);
    return Between(frames[place.frame], frames[place.frame + 1], place.along);
}

Lanes RestPosition(const CZelvansJoint* joint) {
    if (joint == nullptr) return ValueLanes(0.0f, 0.0f, 0.0f);
    return ValueLanes(joint->translation[0].initial, joint->translation[1].initial,
                      joint->translation[2].initial);
}

ZELVANS_PLAYBACK_OUT_OF_LINE Lanes FramePosition(const JointTrack& track, const CZelvansJoint* joint,
                                                 FrameClock& clock) {
    if (track.numPositionKeys == 0) return RestPosition(joint);
    return FrameLanes(track.positionFrames, track.numPositionKeys, clock.Place());
}

ZELVANS_PLAYBACK_OUT_OF_LINE Lanes FrameRotation(const JointTrack& track, FrameClock& clock) {
    if (track.numRotationKeys == 0) return ValueLanes(0.0f, 0.0f, 0.0f);
    return FrameLanes(track.rotationFrames, track.numRotationKeys, clock.Place());
}

bool EvaluatePosition(JointTrack* track, float s, float t, float out[3]) {
    const std::uint32_t n = PositionRing(track);
    if (n == 0) return false;
    StoreValue(EvaluateRingLanes(track->positionCursor, track->positionKeys, n, s, t), out);
    return true;
}

bool EvaluateRotation(JointTrack* track, float s, float t, float out[3]) {
    const std::uint32_t n = RotationRing(track);
    if (n == 0) return false;
    StoreValue(EvaluateRingLanes(track->rotationCursor, track->rotationKeys, n, s, t), out);
    return true;
}

void RewindAll(CZelvansAnimationData& animation) {
    if (animation.tracks == nullptr) return;
    for (unsigned i = 0; i < animation.numJoints; ++i) animation.tracks[i]->Rewind();
}

JointTrack* TrackOf(const CZelvansAnimationData& animation, unsigned j) {
    return j < animation.numJoints && animation.tracks != nullptr ? animation.tracks[j] : nullptr;
}

// Samples an animation's rings: EvaluateRing's walk and interpolation on the
// animation's flat key array (each value to the bit what EvaluateRing gives).
// Rings the flat copy does not hold, or whose cursor it does not know, are
// evaluated on the ring itself.
class RingSampler {
public:
    RingSampler(CZelvansAnimationData& animation, float s, float t)
        : animation_(animation),
          arrays_(zelvans::KeyArraysOf(animation)),
          s_(s),
          t_(t),
          frames_(animation, s, t) {}

    // The track's position at the time (from its frame array when it has
    // one), or the joint's rest position when the track has no position keys.
    Lanes Position(unsigned j, const CZelvansJoint* joint) {
        JointTrack* track = TrackOf(animation_, j);
        if (track != nullptr && track->positionFrames != nullptr)
            return FramePosition(*track, joint, frames_);
        const std::uint32_t n = PositionRing(track);
        if (n != 0) return Ring(track->positionCursor, track->positionKeys, n, j, false);
        return RestPosition(joint);
    }

    // The track's angles at the time (from its frame array when it has one),
    // or no turn when it has no rotation keys.
    Lanes Rotation(unsigned j) {
        JointTrack* track = TrackOf(animation_, j);
        if (track != nullptr && track->rotationFrames != nullptr) return FrameRotation(*track, frames_);
        const std::uint32_t n = RotationRing(track);
        if (n != 0) return Ring(track->rotationCursor, track->rotationKeys, n, j, true);
        return ValueLanes(0.0f, 0.0f, 0.0f);
    }

    // Samples the first joints by the animation's key rows (one walk for all
    // rings) when every ring is keyed at the shared times and all cursors
    // stand on one row, as playback leaves them; a joint without a ring of a
    // kind takes its rest position or no turn, as Position and Rotation give.
    // Returns how many joints it sampled (at most count): 0 when the
    // animation is not so (nothing is then moved).
    unsigned SampleShared(unsigned count, CZelvansJoint* const* joints, Lanes* positions, Lanes* rotations) {
        if (arrays_ == nullptr || arrays_->rows.keys == nullptr || animation_.tracks == nullptr) return 0;
        zelvans::KeyRows& rows = arrays_->rows;
        if (count > arrays_->numJoints) count = arrays_->numJoints;
        if (count > animation_.numJoints) count = animation_.numJoints;
        const std::size_t length = rows.length;
        const std::uint32_t reference = rows.reference;
        JointTrack* const* tracks = animation_.tracks;
        // The leading ring's cursor is moved by this walk only when its joint is sampled.
        if (reference / 2 >= count || tracks[reference / 2] == nullptr) return 0;
        const JointTrack& leader = *tracks[reference / 2];
        const std::uint32_t at =
            StandingRow(rows, reference % 2 == 0 ? leader.positionCursor : leader.rotationCursor);
        if (at >= rows.count) return 0;
        KeyNode* const* heads = rows.nodes;
        KeyNode* const* standing = rows.nodes + at * length;
        bool onNodes = true;
        for (unsigned j = 0; j < count; ++j) {
            const JointTrack* track = tracks[j];
            if (track == nullptr ||
                !Stands(heads[2 * j], standing[2 * j], rows.count, track->positionKeys,
                        track->numPositionKeys, track->positionFrames, track->positionCursor, onNodes) ||
                !Stands(heads[2 * j + 1], standing[2 * j + 1], rows.count, track->rotationKeys,
                        track->numRotationKeys, track->rotationFrames, track->rotationCursor, onNodes))
                return 0;
        }
        const std::uint32_t n = rows.count;
        const Key* times = rows.keys + reference;  // the leading ring's keys, a row apart
        std::uint32_t end = at;
        for (std::uint32_t steps = 0; steps < n && times[end * length].time * s_ < t_; ++steps)
            end = end + 1 < n ? end + 1 : 0;
        const Key* keys = rows.keys + end * length;
        const Key* before = end == 0 ? keys : keys - length;
        const float f = end == 0 ? 0.0f
                                 : (t_ - s_ * before[reference].time) /
                                       ((keys[reference].time - before[reference].time) * s_);
        const Lanes noTurn = ValueLanes(0.0f, 0.0f, 0.0f);
        for (unsigned j = 0; j < count; ++j) {
            positions[j] = heads[2 * j] == nullptr ? RestPosition(joints[j])
                           : end == 0              ? KeyLanes(keys[2 * j])
                                                   : Between(before[2 * j], keys[2 * j], f);
            rotations[j] = heads[2 * j + 1] == nullptr ? noTurn
                           : end == 0                  ? KeyLanes(keys[2 * j + 1])
                                                       : Between(before[2 * j + 1], keys[2 * j + 1], f);
        }
        if (end != at || !onNodes) {
            KeyNode* const* nodes = rows.nodes + end * length;
            for (unsigned j = 0; j < count; ++j) {
                if (heads[2 * j] != nullptr) tracks[j]->positionCursor = nodes[2 * j];
                if (heads[2 * j + 1] != nullptr) tracks[j]->rotationCursor = nodes[2 * j + 1];
            }
        }
        rows.cursor = end;
        return count;
    }

private:
    // The row the leading ring's cursor stands on: the row of the last walk
    // by rows, the first for a rewound or new track, or the row of its node
    // (after a walk ring by ring); kNoKeyIndex when the node is not there.
    static std::uint32_t StandingRow(const zelvans::KeyRows& rows, const KeyNode* cursor) {
        const KeyNode* const* column = rows.nodes + rows.reference;
        if (rows.cursor < rows.count && cursor == column[static_cast<std::size_t>(rows.cursor) * rows.length])
            return rows.cursor;
        if (cursor == nullptr) return 0;
        for (std::uint32_t k = 0; k < rows.count; ++k) {
            if (column[static_cast<std::size_t>(k) * rows.length] == cursor) return k;
        }
        return zelvans::kNoKeyIndex;
    }

    // True when a track's ring of one kind is as copied: the ring whose first
    // node is `head` with its cursor on `onRow` (the ring's node in the row
    // walked from), or still none when `head` is null. A null cursor stands
    // for the first node; onNodes turns false for it, so that it is put on
    // its node after the walk.
    static bool Stands(const KeyNode* head, const KeyNode* onRow, std::uint32_t count, const KeyNode* keys,
                       std::uint32_t numKeys, const Key* frames, const KeyNode* cursor, bool& onNodes) {
        if (frames != nullptr) return false;
        if (head == nullptr) return keys == nullptr || numKeys == 0;
        if (keys != head || numKeys != count) return false;
        if (cursor == onRow) return true;
        const bool rewound = cursor == nullptr && onRow == head;
        onNodes = onNodes && !rewound;
        return rewound;
    }

    Lanes Ring(KeyNode*& cursor, KeyNode* head, std::uint32_t n, unsigned j, bool rotation) {
        if (arrays_ == nullptr || j >= arrays_->numJoints) return EvaluateRingLanes(cursor, head, n, s_, t_);
        zelvans::KeyArrayRing& ring = rotation ? arrays_->joints[j].rotation : arrays_->joints[j].position;
        if (ring.head != head || ring.count != n) return EvaluateRingLanes(cursor, head, n, s_, t_);
        std::uint32_t at = ring.Cursor();
        if (cursor != ring.cursorNode) {
            at = zelvans::FindCursor(ring, cursor);
            if (at == zelvans::kNoKeyIndex) return EvaluateRingLanes(cursor, head, n, s_, t_);
        }
        std::uint32_t end = 0;
        float f = 0.0f;
        if (ring.SharedTimes() && at == sharedStart_) {
            end = sharedEnd_;
            f = sharedFraction_;
        } else {
            // EvaluateRingLanes's walk: forward from the cursor, round the ring.
            end = at;
            for (std::uint32_t steps = 0; steps < n && ring.KeyAt(end).time * s_ < t_; ++steps)
                end = end + 1 < n ? end + 1 : 0;
            if (end != 0) {
                const float before = ring.KeyAt(end - 1).time;
                f = (t_ - s_ * before) / ((ring.KeyAt(end).time - before) * s_);
            }
            if (ring.SharedTimes()) sharedStart_ = at, sharedEnd_ = end, sharedFraction_ = f;
        }
        if (end != ring.Cursor() || cursor != ring.cursorNode) {
            // The keys after this one are where the coming frames stop: ask
            // for their cache line now, as the frames of many characters
            // pass between two visits.
            if (end + 2 < n) ZELVANS_PREFETCH(&ring.KeyAt(end + 2));
            cursor = ring.NodeAt(end);
            ring.cursorNode = cursor;
            ring.cursorAndShared = (ring.cursorAndShared & zelvans::KeyArrayRing::kSharedTimes) | end;
        }
        if (end == 0) return KeyLanes(ring.KeyAt(0));
        return Between(ring.KeyAt(end - 1), ring.KeyAt(end), f);
    }

    CZelvansAnimationData& animation_;
    zelvans::KeyArrays* arrays_;
    float s_, t_;
    // Frame arrays (motion capture) are read by frame, not walked.
    FrameClock frames_;
    // The last walk on a ring with the shared key times: from where, to
    // where, and the fraction between the keys it stopped at.
    std::uint32_t sharedStart_ = zelvans::kNoKeyIndex;
    std::uint32_t sharedEnd_ = 0;
    float sharedFraction_ = 0.0f;
};

// Joints the posing loops visit: never more than the joint table holds.
unsigned PosedJoints(unsigned count) {
    return count < MAX_JOINTS ? count : MAX_JOINTS;
}

// Poses the model's joints and boxes from `animation` at time t (ms).
void PoseFrom(CZelvansModelAnimated& model, CZelvansAnimationData& animation, float t) {
    const unsigned count =
        PosedJoints(animation.numJoints < model.numJoints ? animation.numJoints : model.numJoints);
    zelvans::LocalPoses poses;
    RingSampler sampler(animation, model.timeScale, t);
    Lanes positions[MAX_JOINTS], rotations[MAX_JOINTS];
    const unsigned sampled = sampler.SampleShared(count, model.joints, positions, rotations);
    for (unsigned j = 0; j < count; ++j) {
        StoreValue(j < sampled ? positions[j] : sampler.Position(j, model.joints[j]), poses.positions[j]);
        StoreValue(j < sampled ? rotations[j] : sampler.Rotation(j), poses.angles[j]);
    }
    zelvans::PoseJoints(model, poses, count);
    zelvans::PoseBoxes(model);
}

}  // namespace

unsigned long CZelvansModelAnimated::StartAnimation() {
    if (timer != nullptr) timer->Reset();
    return ZELVANS_OK;
}

unsigned long CZelvansModelAnimated::PauseAnimation() {
    if (timer != nullptr) timer->Pause();
    return ZELVANS_OK;
}

unsigned long CZelvansModelAnimated::UnpauseAnimation() {
    // The timer's own UnPause sends a running clock back to its last saved
    // reading; a model that is not paused keeps playing where it is.
    if (timer != nullptr && timer->pauseCount > 0) timer->UnPause();
    return ZELVANS_OK;
}

double CZelvansModelAnimated::GetTickCount() {
    return timer != nullptr ? timer->GetTime() : 0.0;
}

unsigned long CZelvansModelAnimated::LoadFrame(CZelvansAnimationData* animation, float) {
    if (animation == nullptr) return ZELVANS_OK;
    currentAnimation = animation->index;
    RewindAll(*animation);
    return ZELVANS_OK;
}

unsigned long CZelvansModelAnimated::RestartAnimation(int resetTimer) {
    CZelvansAnimationData* animation = zelvans::AnimationInSlot(*this, currentAnimation);
    if (animation != nullptr) RewindAll(*animation);
    if (resetTimer != 0 && timer != nullptr) timer->Reset();
    return ZELVANS_OK;
}

unsigned long CZelvansModelAnimated::AdvanceAnimation(float time) {
    if (currentAnimation >= 128) return ZELVANS_FAIL;
    CZelvansAnimationData* animation = animations[currentAnimation];
    if (animation == nullptr) return ZELVANS_FAIL;

    float t = time >= 0.0f ? time : static_cast<float>(GetTickCount());
    if (t > animation->duration * timeScale) {
        RestartAnimation(1);
        t = 0.0f;
    }
    PoseFrom(*this, *animation, t);
    return ZELVANS_OK;
}

namespace zelvans {

unsigned long PoseAnimationAt(CZelvansModelAnimated& model, unsigned slot, float time) {
    CZelvansAnimationData* animation = AnimationInSlot(model, slot);
    if (animation == nullptr || !(time >= 0.0f)) return ZELVANS_FAIL;
    const float length = animation->duration * model.timeScale;
    // Round and round, as playback loops; the length itself is the last key.
    if (length > 0.0f && time > length) time = std::fmod(time, length);
    if (length <= 0.0f) time = 0.0f;
    // The key walks only go forward: from the first key, so any time may
    // follow any other.
    model.LoadFrame(animation, 0.0f);
    PoseFrom(model, *animation, time);
    return ZELVANS_OK;
}

void PlayFirstAnimation(CZelvansModelAnimated& model) {
    if (model.currentAnimation != NO_INDEX || model.animations[0] == nullptr) return;
    model.LoadFrame(model.animations[0], 0.0f);
}

}  // namespace zelvans

unsigned long CZelvansModelAnimated::BlendAnimation(unsigned char first, unsigned char second,
                                                    float firstScale, float secondScale, float weight,
                                                    float firstOffset) {
    CZelvansAnimationData* from = zelvans::AnimationInSlot(*this, first);
    CZelvansAnimationData* to = zelvans::AnimationInSlot(*this, second);
    if (from == nullptr || to == nullptr) return ZELVANS_OK;
    if (weight == 0.0f) RewindAll(*to);

    const float now = static_cast<float>(GetTickCount());
    const unsigned count = PosedJoints(numJoints);
    const float firstTime = now + firstOffset, firstShare = 1.0f - weight;
    zelvans::LocalPoses poses;
    RingSampler fromSampler(*from, firstScale, firstTime);
    RingSampler toSampler(*to, secondScale, now);
    // Each ring sees its two times in order, the first animation's then the
    // second's, even when both are the same animation: an animation whose
    // key rows allow is walked whole, the first before the second; the rest
    // joint by joint. (When the first cannot be walked by rows, neither can
    // the second, as nothing has moved in between.)
    Lanes fromPositions[MAX_JOINTS], fromRotations[MAX_JOINTS];
    Lanes toPositions[MAX_JOINTS], toRotations[MAX_JOINTS];
    const unsigned fromSampled = fromSampler.SampleShared(count, joints, fromPositions, fromRotations);
    const unsigned toSampled = toSampler.SampleShared(count, joints, toPositions, toRotations);
    const Lanes zero = ValueLanes(0.0f, 0.0f, 0.0f);
    for (unsigned j = 0; j < count; ++j) {
        const Lanes fromPosition = j < fromSampled ? fromPositions[j] : fromSampler.Position(j, joints[j]);
        // The outgoing move's angles near a full turn count from the other
        // side, so a blend does not swing the long way round.
        const Lanes fromAngles = FromFullTurnAbove(
            j < fromSampled ? fromRotations[j] : fromSampler.Rotation(j), 6.25f, 6.2831855f);
        const Lanes toPosition = j < toSampled ? toPositions[j] : toSampler.Position(j, joints[j]);
        const Lanes toAngles = j < toSampled ? toRotations[j] : toSampler.Rotation(j);
        StoreValue(Add(Add(zero, Scale(fromPosition, firstShare)), Scale(toPosition, weight)),
                   poses.positions[j]);
        StoreValue(Add(Add(zero, Scale(fromAngles, firstShare)), Scale(toAngles, weight)), poses.angles[j]);
    }
    zelvans::PoseJoints(*this, poses, count);
    zelvans::PoseBoxes(*this);
    return ZELVANS_OK;
}

unsigned long CZelvansModelAnimated::SetTransformValues(CZelvansAnimationData* animation, float time) {
    if (animation != nullptr && animation->tracks != nullptr) {
        const unsigned count = animation->numJoints < numJoints ? animation->numJoints : numJoints;
        for (unsigned j = 0; j < count; ++j) {
            JointTrack* track = animation->tracks[j];
            float value[3];
            if (EvaluatePosition(track, timeScale, time, value)) {
                for (int axis = 0; axis < 3; ++axis) joints[j]->translation[axis].current = value[axis];
            }
            if (EvaluateRotation(track, timeScale, time, value)) {
                for (int axis = 0; axis < 3; ++axis) joints[j]->rotation[axis].current = value[axis];
            }
        }
    }
    UpdateJoint(0);
    return ZELVANS_OK;
}
