// Playback: ring evaluation with cursors, posing from the current animation,
// blending two animations, and the model's clock operations.
#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include "animation/pose.h"
#include "animation/rotation_order.h"

namespace zelvans {

void EvaluateRing(KeyNode*& cursor, KeyNode* first, std::uint32_t n, float s, float t, float out[3]) {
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

void PoseBoxes(CZelvansModelAnimated& model) {
    const Matrix identity;
    const Matrix placement = ModelPlacement(&model.position.orientation, &model.position.location);
    for (unsigned slot = 0; slot < MAX_OBBS; ++slot) {
        CZelvansOBB* box = model.obbs[slot];
        if (box == nullptr) continue;
        // A box on a joint the model does not have rides on the model origin.
        const bool hasJoint = box->jointIndex < model.numJoints && model.joints[box->jointIndex] != nullptr;
        PoseBox(*box, hasJoint ? model.joints[box->jointIndex]->finalMatrix : identity, placement);
    }
}

}  // namespace zelvans

namespace {

bool EvaluatePosition(JointTrack* track, float s, float t, float out[3]) {
    const std::uint32_t n = track != nullptr ? track->RingSize(KEY_POSITION) : 0;
    if (n == 0) return false;
    zelvans::EvaluateRing(track->positionCursor, track->positionKeys, n, s, t, out);
    return true;
}

bool EvaluateRotation(JointTrack* track, float s, float t, float out[3]) {
    const std::uint32_t n = track != nullptr ? track->RingSize(KEY_ROTATION) : 0;
    if (n == 0) return false;
    zelvans::EvaluateRing(track->rotationCursor, track->rotationKeys, n, s, t, out);
    return true;
}

void RewindAll(CZelvansAnimationData& animation) {
    if (animation.tracks == nullptr) return;
    for (unsigned i = 0; i < animation.numJoints; ++i) animation.tracks[i]->Rewind();
}

JointTrack* TrackOf(const CZelvansAnimationData& animation, unsigned j) {
    return j < animation.numJoints && animation.tracks != nullptr ? animation.tracks[j] : nullptr;
}

void PoseJoint(CZelvansModelAnimated& model, unsigned j, const float position[3], const float rotation[3]) {
    Matrix m;
    if (rotation != nullptr) zelvans::ApplyRotationOrder(model.joints[j]->rotationOrder, rotation[0], rotation[1], rotation[2], &m);
    MatrixTranslation(&m, position[0], position[1], position[2]);
    zelvans::SetFinalMatrix(model, j, m);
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
    const unsigned count = animation->numJoints < numJoints ? animation->numJoints : numJoints;
    for (unsigned j = 0; j < count; ++j) {
        JointTrack* track = animation->tracks[j];
        float position[3];
        if (!EvaluatePosition(track, timeScale, t, position)) {
            for (int axis = 0; axis < 3; ++axis) position[axis] = joints[j]->translation[axis].initial;
        }
        float rotation[3];
        const bool rotated = EvaluateRotation(track, timeScale, t, rotation);
        PoseJoint(*this, j, position, rotated ? rotation : nullptr);
    }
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
    float positions[MAX_JOINTS][3] = {};
    float rotations[MAX_JOINTS][3] = {};
    const struct {
        CZelvansAnimationData* animation;
        float time, scale, share;
        bool first;
    } passes[2] = {{from, now + firstOffset, firstScale, 1.0f - weight, true},
                   {to, now, secondScale, weight, false}};

    for (const auto& pass : passes) {
        for (unsigned j = 0; j < numJoints; ++j) {
            JointTrack* track = TrackOf(*pass.animation, j);
            float p[3];
            if (!EvaluatePosition(track, pass.scale, pass.time, p)) {
                for (int axis = 0; axis < 3; ++axis) p[axis] = joints[j]->translation[axis].initial;
            }
            float r[3] = {0.0f, 0.0f, 0.0f};
            EvaluateRotation(track, pass.scale, pass.time, r);
            for (int axis = 0; axis < 3; ++axis) {
                // The outgoing move's angles near a full turn count from the
                // other side, so a blend does not swing the long way round.
                if (pass.first && r[axis] > 6.25f) r[axis] = 6.2831855f - r[axis];
                positions[j][axis] += p[axis] * pass.share;
                rotations[j][axis] += r[axis] * pass.share;
            }
        }
    }
    for (unsigned j = 0; j < numJoints; ++j) PoseJoint(*this, j, positions[j], rotations[j]);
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
