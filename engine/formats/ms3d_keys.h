// Internal: MilkShape joints in the engine's terms. A MilkShape joint's rest
// transform is T(position) · Rz · Ry · Rx (column vectors) and its keys are
// relative to it: posed local = rest local · T(position key) · Rz · Ry · Rx
// (rotation key). The engine's keys are whole local transforms, T(position)
// · the joint's rotation order, so the import turns each relative key into
// the local transform it stands for. Rotations are re-expressed for rotation
// order 1, the one joints have by default, so animation files made for such
// models keep playing as they did.
#pragma once

#include <vector>

#include <zelvans/animation.h>

class CZelvansModelAnimated;

namespace zelvans {

struct Ms3dJoint;

// Angles for the rest builder (MatrixRotationYawPitchRoll with the z, y and
// x angles) that give the file's rest rotation Rz · Ry · Rx.
void Ms3dRestAngles(const float fileRotation[3], float out[3]);

// The joint's keys as local keys of the engine, times in milliseconds and
// position values in file units. Exact at the file's key times; where
// interpolating the converted angles strays from interpolating the file's,
// keys are added in between. Keys hold from the last one to `durationMs`.
// A joint without rotation keys but with a turned rest pose gets one key
// holding it, since playback reads no rest rotation.
void Ms3dLocalKeys(const Ms3dJoint& joint, float durationMs, std::vector<Key>& rotations,
                   std::vector<Key>& positions);

// Position keys are joint translations in file units: the import's scale to
// the wanted height applies to them as to vertices and rest translations.
void ScalePositionKeys(CZelvansAnimationData& animation, float scale);

}  // namespace zelvans
