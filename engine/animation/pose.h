// Internal: steps shared by key-frame loading, playback and blending.
#pragma once

#include <cstdint>

#include <zelvans/animation.h>
#include <zelvans/math.h>
#include <zelvans/model.h>
#include <zelvans/obb.h>

namespace zelvans {

// Value of a ring at time t (ms) with key times scaled by s, continuing from
// the cursor, which is left on the node reached. The ring must hold n >= 1
// keys. Before the first key its value holds; between keys values move
// linearly; past the walk's reach they extrapolate.
void EvaluateRing(KeyNode*& cursor, KeyNode* first, std::uint32_t n, float s, float t, float out[3]);

// finalMatrix of joint j = local for a root, else local x parent's finalMatrix.
// A parent link that names no existing joint counts as a root.
void SetFinalMatrix(CZelvansModelAnimated& model, unsigned j, const Matrix& local);

// Local poses of a model's first joints, gathered before any matrix is built
// so that the trigonometry of all of them runs in one batch.
struct LocalPoses {
    float positions[MAX_JOINTS][3];
    float angles[MAX_JOINTS][3];  // x, y, z radians; 0, 0, 0 for no turn
};

// finalMatrix of joints 0..count-1 (in slot order; at most MAX_JOINTS) from
// their local poses: the rotation of the joint's order, then the translation,
// then the parent's finalMatrix as SetFinalMatrix applies it. Empty slots are
// skipped.
void PoseJoints(CZelvansModelAnimated& model, const LocalPoses& poses, unsigned count);

// The model's turn about y (degrees in orientation->y) and its location, or
// the identity when either is null.
Matrix ModelPlacement(const Vector* orientation, const Vector* location);

// Poses one box on a joint matrix within a model placement: the corners and
// face planes CZelvansOBB::UpdatePose gives.
void PoseBox(CZelvansOBB& box, const Matrix& jointMatrix, const Matrix& placement);

// Whether two posed boxes share any point: a separating-axis test over their
// face normals and the cross products of their edges. Unlike a corner test,
// it finds limbs that cross without a corner of either inside the other.
// `point` (may be null) receives a corner of one inside the other when there
// is one, else the midpoint of their centres.
bool BoxesOverlap(const CZelvansOBB& a, const CZelvansOBB& b, Vector* point);

// Moves every box of the model onto its joint's finalMatrix, turned and
// placed by the model's position.
void PoseBoxes(CZelvansModelAnimated& model);

// Where a clock time falls among an animation's frames (frame f at
// FrameTime(f), key times scaled by s): the frame at or before it and how far
// on towards the next one, 0 to 1. Before the first frame it is frame 0.
struct FramePlace {
    std::uint32_t frame;
    float along;
};
FramePlace FramePlaceAt(const CZelvansAnimationData& animation, float s, float t);

// The animation in a slot, or null for an empty or out-of-range slot.
CZelvansAnimationData* AnimationInSlot(const CZelvansModelAnimated& model, unsigned slot);

// What an import does for its new model: when no animation is current yet,
// the first one (if any) becomes current, so that the model plays it.
void PlayFirstAnimation(CZelvansModelAnimated& model);

}  // namespace zelvans
