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

// The model's turn about y (degrees in orientation->y) and its location, or
// the identity when either is null.
Matrix ModelPlacement(const Vector* orientation, const Vector* location);

// Poses one box on a joint matrix within a model placement: the corners and
// face planes CZelvansOBB::UpdatePose gives.
void PoseBox(CZelvansOBB& box, const Matrix& jointMatrix, const Matrix& placement);

// Moves every box of the model onto its joint's finalMatrix, turned and
// placed by the model's position.
void PoseBoxes(CZelvansModelAnimated& model);

// The animation in a slot, or null for an empty or out-of-range slot.
CZelvansAnimationData* AnimationInSlot(const CZelvansModelAnimated& model, unsigned slot);

}  // namespace zelvans
