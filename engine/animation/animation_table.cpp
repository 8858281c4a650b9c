// The model's animation table and the key-frame editing operations.
#include <cstring>
#include <new>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include "animation/pose.h"
#include "animation/rotation_order.h"
#include "formats/names.h"

namespace {

// Returns -1 when all MAX_ANIMATIONS slots are taken.
int FirstEmptySlot(const CZelvansModelAnimated& model) {
    for (unsigned slot = 0; slot < MAX_ANIMATIONS; ++slot) {
        if (model.animations[slot] == nullptr) return static_cast<int>(slot);
    }
    return -1;
}

// Case-sensitive, unlike FindAnimation. The length test rejects a query as long as the name field
// or longer, so a name that matched only in its first sizeof(name) bytes is not taken as equal.
int SlotNamedExactly(const CZelvansModelAnimated& model, const char* name) {
    if (name == nullptr) return -1;
    for (unsigned slot = 0; slot < MAX_ANIMATIONS; ++slot) {
        const CZelvansAnimationData* a = model.animations[slot];
        if (a != nullptr && std::strncmp(a->name, name, sizeof a->name) == 0 &&
            std::strlen(name) < sizeof a->name) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

// Tracks that have a joint to go with them.
unsigned PairedTracks(const CZelvansModelAnimated& model, const CZelvansAnimationData& animation) {
    return animation.numJoints < model.numJoints ? animation.numJoints : model.numJoints;
}

}  // namespace

namespace zelvans {

CZelvansAnimationData* AnimationInSlot(const CZelvansModelAnimated& model, unsigned slot) {
    return slot < MAX_ANIMATIONS ? model.animations[slot] : nullptr;
}

// Uses the parent's finalMatrix as it stands, so the parent must already hold this pose. Roots,
// self-parented joints and out-of-range or null parents take the local matrix as is.
void SetFinalMatrix(CZelvansModelAnimated& model, unsigned j, const Matrix& local) {
    CZelvansJoint* joint = model.joints[j];
    const unsigned parent = joint->parentIndex;
    if (parent == NO_INDEX || parent == j || parent >= model.numJoints || model.joints[parent] == nullptr) {
        joint->finalMatrix = local;
        return;
    }
    joint->finalMatrix = model.joints[parent]->finalMatrix;
    joint->finalMatrix *= local;
}

}  // namespace zelvans

// The unnamed second argument is ignored. Each track is numbered after the joint at the same
// index, and the slot found becomes the animation's index.
unsigned long CZelvansModelAnimated::AddNewAnimation(const char* name, unsigned long,
                                                     CZelvansAnimationData** animation) {
    const int slot = FirstEmptySlot(*this);
    if (slot < 0) return ZELVANS_FAIL;
    CZelvansAnimationData* fresh = new (std::nothrow) CZelvansAnimationData;
    if (fresh == nullptr) return ZELVANS_FAIL;
    if (!fresh->CreateTracks(numJoints)) {
        delete fresh;
        return ZELVANS_FAIL;
    }
    for (unsigned j = 0; j < fresh->numJoints; ++j)
        fresh->tracks[j]->jointIndex = static_cast<std::uint8_t>(j);
    fresh->index = static_cast<std::uint8_t>(slot);
    fresh->SetName(name);
    fresh->model = this;
    animations[slot] = fresh;
    ++numAnimations;
    if (animation != nullptr) *animation = fresh;
    return ZELVANS_OK;
}

// Deleting frees the slot, so a later AddNewAnimation can reuse it.
unsigned long CZelvansModelAnimated::RemoveAnimation(const char* name) {
    const int slot = SlotNamedExactly(*this, name);
    if (slot < 0) return ZELVANS_FAIL;
    delete animations[slot];
    animations[slot] = nullptr;
    --numAnimations;
    return ZELVANS_OK;
}

unsigned long CZelvansModelAnimated::RenameAnimation(const char* oldName, const char* newName) {
    const int slot = SlotNamedExactly(*this, oldName);
    if (slot < 0) return ZELVANS_FAIL;
    animations[slot]->SetName(newName);
    return ZELVANS_OK;
}

// The slot is set to NO_INDEX first, so each failure leaves it there. The name matches without
// regard to case, and the lowest slot wins when several match.
unsigned long CZelvansModelAnimated::FindAnimation(const char* name, unsigned char& slot) {
    slot = NO_INDEX;
    if (numAnimations == 0 || name == nullptr) return ZELVANS_FAIL;
    for (unsigned s = 0; s < MAX_ANIMATIONS; ++s) {
        if (animations[s] != nullptr && zelvans::EqualNoCase(animations[s]->name, name)) {
            slot = static_cast<unsigned char>(s);
            return ZELVANS_OK;
        }
    }
    return ZELVANS_FAIL;
}

// Records the joints' current values at the frame's time. If no track has any key yet, every
// paired joint is keyed unconditionally. Otherwise a joint is keyed where the frame already has a
// key, or where its value changed. Returns OK if at least one insert succeeded.
unsigned long CZelvansModelAnimated::SetKeyFrame(CZelvansAnimationData* animation, unsigned int frame) {
    if (animation == nullptr || animation->tracks == nullptr || animation->numJoints == 0)
        return ZELVANS_FAIL;
    // Frame-array animations have no rings to record into.
    if (animation->HasFrameArrays()) return ZELVANS_FAIL;
    const float t = animation->FrameTime(frame);

    bool blank = true;
    // Stops at the first track that holds any key.
    for (unsigned i = 0; i < animation->numJoints && blank; ++i) {
        const JointTrack* track = animation->tracks[i];
        blank = track->numPositionKeys == 0 && track->numRotationKeys == 0;
    }

    unsigned long result = ZELVANS_FAIL;
    // Only joints with a matching track are recorded; extra tracks or extra joints are skipped.
    const unsigned count = PairedTracks(*this, *animation);
    for (unsigned i = 0; i < count; ++i) {
        JointTrack* track = animation->tracks[i];
        const CZelvansJoint* joint = joints[i];
        const float position[3] = {joint->translation[0].current, joint->translation[1].current,
                                   joint->translation[2].current};
        const float rotation[3] = {joint->rotation[0].current, joint->rotation[1].current,
                                   joint->rotation[2].current};
        // The key-frame test runs per track on purpose: once one joint was
        // keyed at this frame, the frame is a key frame for the joints after it.
        if (blank || animation->HasKeyAtFrame(frame, KEY_POSITION) ||
            track->ValueChanged(KEY_POSITION, t, position)) {
            if (track->InsertKey(KEY_POSITION, t, position)) result = ZELVANS_OK;
        }
        if (blank || animation->HasKeyAtFrame(frame, KEY_ROTATION) ||
            track->ValueChanged(KEY_ROTATION, t, rotation)) {
            if (track->InsertKey(KEY_ROTATION, t, rotation)) result = ZELVANS_OK;
        }
    }
    return result;
}

int CZelvansModelAnimated::QueryKeyFrame(CZelvansAnimationData* animation, unsigned int frame) {
    // A kind of 0 checks position and rotation keys alike.
    return animation != nullptr && animation->HasKeyAtFrame(frame, 0) ? 1 : 0;
}

unsigned long CZelvansModelAnimated::RemoveKeyFrame(CZelvansAnimationData* animation, unsigned int frame) {
    if (QueryKeyFrame(animation, frame) == 0) return ZELVANS_FAIL;
    const float t = animation->FrameTime(frame);
    // Every track loses both kinds of key at that time and is renumbered afterwards.
    for (unsigned i = 0; i < animation->numJoints; ++i) {
        JointTrack* track = animation->tracks[i];
        track->RemoveKey(KEY_POSITION, t);
        track->RemoveKey(KEY_ROTATION, t);
        track->Renumber();
    }
    return ZELVANS_OK;
}

// The animation argument is unused. The values array must hold 6 * numJoints floats: translation
// xyz, then rotation xyz, so joint 2 fills values[12] to values[17]. A null array is a no-op that
// still reports OK.
unsigned long CZelvansModelAnimated::SnapShotCurrentFrame(CZelvansAnimationData*, float* values) {
    if (values == nullptr) return ZELVANS_OK;
    for (unsigned j = 0; j < numJoints; ++j) {
        const CZelvansJoint* joint = joints[j];
        float* out = values + 6 * j;
        for (int axis = 0; axis < 3; ++axis) {
            out[axis] = joint->translation[axis].current;
            out[3 + axis] = joint->rotation[axis].current;
        }
    }
    return ZELVANS_OK;
}

namespace {

// A frame can be loaded when the animation has frame arrays and every array
// a track announces is present and reaches the frame.
bool FrameIsLoadable(const CZelvansAnimationData& animation, unsigned frame) {
    if (animation.tracks == nullptr || !animation.HasFrameArrays()) return false;
    for (unsigned i = 0; i < animation.numJoints; ++i) {
        const JointTrack* track = animation.tracks[i];
        // A track with no keys of a kind is not checked for that kind; otherwise its array must
        // exist and have more entries than the frame number.
        if (track->numRotationKeys != 0 &&
            (track->rotationFrames == nullptr || frame >= track->numRotationKeys))
            return false;
        if (track->numPositionKeys != 0 &&
            (track->positionFrames == nullptr || frame >= track->numPositionKeys))
            return false;
    }
    return true;
}

}  // namespace

unsigned long CZelvansModelAnimated::LoadKeyFrame(CZelvansAnimationData* animation, unsigned int frame) {
    // Reports OK even when nothing could be loaded.
    if (animation == nullptr || !FrameIsLoadable(*animation, frame)) return ZELVANS_OK;
    const unsigned count = PairedTracks(*this, *animation);
    // Joints are posed in ascending index, so a parent with a lower index already carries this
    // frame's matrix when SetFinalMatrix reads it.
    for (unsigned j = 0; j < count; ++j) {
        const JointTrack* track = animation->tracks[j];
        CZelvansJoint* joint = joints[j];
        for (int axis = 0; axis < 3; ++axis) {
            if (track->numRotationKeys != 0)
                joint->rotation[axis].current = track->rotationFrames[frame].value[axis];
            if (track->numPositionKeys != 0)
                joint->translation[axis].current = track->positionFrames[frame].value[axis];
        }
        // Frame values are whole local transforms, as ring keys are: the
        // translation (the rest offset unless the frame moves it) and the
        // angles in the joint's own order. Composing them with the rest
        // transform would add the offset twice.
        Matrix local;
        zelvans::ApplyRotationOrder(joint->rotationOrder, joint->rotation[0].current,
                                    joint->rotation[1].current, joint->rotation[2].current, &local);
        MatrixTranslation(&local, joint->translation[0].current, joint->translation[1].current,
                          joint->translation[2].current);
        zelvans::SetFinalMatrix(*this, j, local);
    }
    // A paused clock reads the time of the frame shown.
    const JointTrack* first = animation->numJoints > 0 ? animation->tracks[0] : nullptr;
    // Reads the time of the first track's rotation frame, and only when that frame exists.
    if (timer != nullptr && timer->pauseCount != 0 && first != nullptr && first->rotationFrames != nullptr &&
        frame < first->numRotationKeys) {
        timer->pausedTime = first->rotationFrames[frame].time;
    }
    return ZELVANS_OK;
}
