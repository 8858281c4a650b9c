// Internal: each animation's key rings copied into flat arrays, so that
// playback walks contiguous keys instead of following node links. The copy
// is made on first play and made again after any key edit through the track
// operations; the rings stay the animation's own data.
#pragma once

#include <cstddef>
#include <cstdint>

#include <zelvans/animation.h>

namespace zelvans {

// One ring's keys in the copy, in ring order from the first node, and where
// playback stands in them. Key i is keys[i * stride] and the node it was
// copied from (for the public cursors) nodes[i * stride]: a ring of its own
// has stride 1, a ring in key rows (below) the row length.
struct alignas(64) KeyArrayRing {
    const Key* keys = nullptr;
    KeyNode* const* nodes = nullptr;
    const KeyNode* head = nullptr;        // the ring's first node when copied
    const KeyNode* cursorNode = nullptr;  // the node `cursor` stands for
    std::uint32_t count = 0;              // 0: no ring of this kind (or a broken one)
    std::uint32_t stride = 1;
    // Playback position; the top bit says that the key times are, bit for
    // bit, those of the animation's first ring, so that a walk on one such
    // ring tells where every other one would stop.
    std::uint32_t cursorAndShared = 0;

    static constexpr std::uint32_t kSharedTimes = 0x80000000u;
    std::uint32_t Cursor() const { return cursorAndShared & ~kSharedTimes; }
    bool SharedTimes() const { return (cursorAndShared & kSharedTimes) != 0; }
    const Key& KeyAt(std::uint32_t i) const { return keys[static_cast<std::size_t>(i) * stride]; }
    KeyNode* NodeAt(std::uint32_t i) const { return nodes[static_cast<std::size_t>(i) * stride]; }
};

// A joint's position and rotation rings, a cache line each.
struct JointRings {
    KeyArrayRing position;
    KeyArrayRing rotation;
};

// When every ring of an animation is keyed at the same times (a joint may
// lack either ring), the keys are copied by time instead: row k holds key k
// of joint 0's position ring, of its rotation ring, then joint 1's, and so
// on, beside the nodes they were copied from in the same order. A frame then
// reads two rows from end to end instead of two keys here and there in every
// ring. A missing ring has a null node in row 0.
struct KeyRows {
    const Key* keys = nullptr;
    KeyNode* const* nodes = nullptr;  // row 0: the rings' first nodes
    std::uint32_t length = 0;         // keys in a row: 2 x the animation's joints
    std::uint32_t count = 0;          // rows: keys in each ring
    std::uint32_t reference = 0;      // the first ring's place in a row: its times and cursor lead
    std::uint32_t cursor = 0;         // the row every cursor stood on after the last walk by rows
};

struct KeyArrays {
    JointRings* joints = nullptr;
    unsigned numJoints = 0;
    KeyRows rows;  // keys null when the rings are copied each on its own
};

// The flat keys of an animation, copied now when the animation is new here or
// keys were edited since; null when out of memory (play from the rings then).
KeyArrays* KeyArraysOf(const CZelvansAnimationData& animation);

// Drops the copy of an animation that is going away.
void ForgetKeyArrays(const CZelvansAnimationData& animation);

// Called by every operation that edits keys or rings: copies made before are
// stale from now on.
void KeysEdited();

// The index in the ring of a cursor node that is not ring.cursorNode, or
// kNoKeyIndex when it is not a node of the ring as copied (play from the ring
// then). A null cursor stands for the first key, as on the ring.
constexpr std::uint32_t kNoKeyIndex = 0xFFFFFFFFu;
std::uint32_t FindCursor(const KeyArrayRing& ring, const KeyNode* cursor);

}  // namespace zelvans
