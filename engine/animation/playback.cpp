// Playback: ring evaluation with cursors, posing from the current animation,
// blending two animations, and the model's clock operations.
#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include <initializer_list>

#include "animation/pose.h"

#if defined(__SSE__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 1)
#include <xmmintrin.h>
#define ZELVANS_PREFETCH(address) _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0)
#else
#define ZELVANS_PREFETCH(address) static_cast<void>(address)
#endif

namespace {

// EvaluateRing's walk and interpolation, inline for the per-frame loops.
inline void EvaluateRingInline(KeyNode*& cursor, KeyNode* first, std::uint32_t n, float s, float t, float out[3]) {
    KeyNode* node = cursor != nullptr ? cursor : first;
    // Forward from where the last evaluation stopped: a step or two per frame.
    for (std::uint32_t steps = 0; steps < n && node->key->time * s < t; ++steps) node = node->next;
    cursor = node;
    const Key& key = *node->key;
    if (node->number == 0) {
        out[0] = key.value[0];
        out[1] = key.value[1];
        out[2] = key.value[2];
        return;
    }
    const Key& previous = *node->previous->key;
    const float f = (t - s * previous.time) / ((key.time - previous.time) * s);
    for (int i = 0; i < 3; ++i) out[i] = previous.value[i] + (key.value[i] - previous.value[i]) * f;
}

}  // namespace

namespace zelvans {

void EvaluateRing(KeyNode*& cursor, KeyNode* first, std::uint32_t n, float s, float t, float out[3]) {
    EvaluateRingInline(cursor, first, n, s, t, out);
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

bool EvaluatePosition(JointTrack* track, float s, float t, float out[3]) {
    const std::uint32_t n = PositionRing(track);
    if (n == 0) return false;
    EvaluateRingInline(track->positionCursor, track->positionKeys, n, s, t, out);
    return true;
}

bool EvaluateRotation(JointTrack* track, float s, float t, float out[3]) {
    const std::uint32_t n = RotationRing(track);
    if (n == 0) return false;
    EvaluateRingInline(track->rotationCursor, track->rotationKeys, n, s, t, out);
    return true;
}

void RewindAll(CZelvansAnimationData& animation) {
    if (animation.tracks == nullptr) return;
    for (unsigned i = 0; i < animation.numJoints; ++i) animation.tracks[i]->Rewind();
}

JointTrack* TrackOf(const CZelvansAnimationData& animation, unsigned j) {
    return j < animation.numJoints && animation.tracks != nullptr ? animation.tracks[j] : nullptr;
}

// Key nodes live apart on the heap, and each walk waits for its node before
// it can branch: ask for every cursor's node first, then for its neighbours
// (where the walk ends or interpolates from), so the walks find them near.
void PrefetchCursors(const CZelvansAnimationData& animation, unsigned count) {
    if (animation.tracks == nullptr) return;
    if (count > animation.numJoints) count = animation.numJoints;
    for (unsigned j = 0; j < count; ++j) {
        const JointTrack* track = animation.tracks[j];
        if (track == nullptr) continue;
        if (track->positionCursor != nullptr) ZELVANS_PREFETCH(track->positionCursor);
        if (track->rotationCursor != nullptr) ZELVANS_PREFETCH(track->rotationCursor);
    }
    for (unsigned j = 0; j < count; ++j) {
        const JointTrack* track = animation.tracks[j];
        if (track == nullptr) continue;
        for (const KeyNode* cursor : {track->positionCursor, track->rotationCursor}) {
            if (cursor == nullptr) continue;
            ZELVANS_PREFETCH(cursor->previous);
            ZELVANS_PREFETCH(cursor->next);
        }
    }
}

// Joints the posing loops visit: never more than the joint table holds.
unsigned PosedJoints(unsigned count) { return count < MAX_JOINTS ? count : MAX_JOINTS; }

// The position a joint keeps when its track has no position keys.
void RestPosition(const CZelvansJoint* joint, float out[3]) {
    for (int axis = 0; axis < 3; ++axis) out[axis] = joint != nullptr ? joint->translation[axis].initial : 0.0f;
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

double CZelvansModelAnimated::GetTickCount() { return timer != nullptr ? timer->GetTime() : 0.0; }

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
    const unsigned count = PosedJoints(animation->numJoints < numJoints ? animation->numJoints : numJoints);
    PrefetchCursors(*animation, count);
    zelvans::LocalPoses poses;
    for (unsigned j = 0; j < count; ++j) {
        JointTrack* track = animation->tracks[j];
        if (!EvaluatePosition(track, timeScale, t, poses.positions[j])) RestPosition(joints[j], poses.positions[j]);
        // A joint with no rotation keys is not turned.
        float* angles = poses.angles[j];
        if (!EvaluateRotation(track, timeScale, t, angles)) angles[0] = angles[1] = angles[2] = 0.0f;
    }
    zelvans::PoseJoints(*this, poses, count);
    zelvans::PoseBoxes(*this);
    return ZELVANS_OK;
}

unsigned long CZelvansModelAnimated::BlendAnimation(unsigned char first, unsigned char second, float firstScale,
                                                    float secondScale, float weight, float firstOffset) {
    CZelvansAnimationData* from = zelvans::AnimationInSlot(*this, first);
    CZelvansAnimationData* to = zelvans::AnimationInSlot(*this, second);
    if (from == nullptr || to == nullptr) return ZELVANS_OK;
    if (weight == 0.0f) RewindAll(*to);

    const float now = static_cast<float>(GetTickCount());
    const unsigned count = PosedJoints(numJoints);
    PrefetchCursors(*from, count);
    PrefetchCursors(*to, count);
    zelvans::LocalPoses poses;
    for (unsigned j = 0; j < count; ++j) {
        for (int axis = 0; axis < 3; ++axis) poses.positions[j][axis] = poses.angles[j][axis] = 0.0f;
    }
    const struct {
        CZelvansAnimationData* animation;
        float time, scale, share;
        bool first;
    } passes[2] = {{from, now + firstOffset, firstScale, 1.0f - weight, true},
                   {to, now, secondScale, weight, false}};

    for (const auto& pass : passes) {
        for (unsigned j = 0; j < count; ++j) {
            JointTrack* track = TrackOf(*pass.animation, j);
            float p[3];
            if (!EvaluatePosition(track, pass.scale, pass.time, p)) RestPosition(joints[j], p);
            float r[3] = {0.0f, 0.0f, 0.0f};
            EvaluateRotation(track, pass.scale, pass.time, r);
            for (int axis = 0; axis < 3; ++axis) {
                // The outgoing move's angles near a full turn count from the
                // other side, so a blend does not swing the long way round.
                if (pass.first && r[axis] > 6.25f) r[axis] = 6.2831855f - r[axis];
                poses.positions[j][axis] += p[axis] * pass.share;
                poses.angles[j][axis] += r[axis] * pass.share;
            }
        }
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
