// Flat copies of animations' key rings, kept beside the animations (their
// records have a fixed layout) and made again after key edits.
#include "animation/key_arrays.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace zelvans {
namespace {

struct Copy {
    std::unique_ptr<FlatKey[]> keys;
    std::unique_ptr<JointRings[]> rings;
    std::unique_ptr<Key[]> rowKeys;
    std::unique_ptr<KeyNode*[]> rowNodes;
    KeyArrays view;
    const JointTrack* const* tracks = nullptr;  // the track table copied from
    std::uint64_t edits = 0;                    // KeysEdited count when copied
};

std::atomic<std::uint64_t> g_edits{0};
std::mutex g_mutex;
std::unordered_map<const CZelvansAnimationData*, std::unique_ptr<Copy>>& Copies() {
    static auto* copies = new std::unordered_map<const CZelvansAnimationData*, std::unique_ptr<Copy>>;
    return *copies;
}

// The ring's nodes from its first, at most `count` and stopping at a broken
// link; returns how many it found.
std::uint32_t RingLength(const KeyNode* head, std::uint32_t count) {
    std::uint32_t found = 0;
    for (const KeyNode* node = head; found < count && node != nullptr && node->key != nullptr;
         node = node->next)
        ++found;
    return found;
}

// A ring whose links do not reach its count is left out (count 0, no head):
// playback then takes the ring itself, as before.
void CopyRing(KeyNode* head, std::uint32_t count, std::uint32_t first, Copy& copy, KeyArrayRing& ring) {
    ring = KeyArrayRing{};
    if (count == 0 || RingLength(head, count) != count) return;
    KeyNode* node = head;
    for (std::uint32_t i = 0; i < count; ++i, node = node->next) {
        copy.keys[first + i].key = *node->key;
        copy.keys[first + i].node = node;
    }
    ring.keys = copy.keys.get() + first;
    ring.count = count;
    ring.head = head;
}

bool SameTimes(const KeyArrayRing& a, const KeyArrayRing& b) {
    if (a.count != b.count) return false;
    for (std::uint32_t i = 0; i < a.count; ++i) {
        if (std::memcmp(&a.keys[i].key.time, &b.keys[i].key.time, sizeof(float)) != 0) return false;
    }
    return true;
}

// Animations are usually keyed on every joint at the same frames. True when
// every joint has both rings and all of them are.
bool MarkSharedTimes(JointRings* joints, unsigned count) {
    const KeyArrayRing* reference = nullptr;
    bool all = count > 0;
    for (unsigned j = 0; j < count; ++j) {
        for (KeyArrayRing* ring : {&joints[j].position, &joints[j].rotation}) {
            all = all && ring->count != 0;
            if (ring->count == 0) continue;
            if (reference == nullptr) reference = ring;
            if (SameTimes(*ring, *reference))
                ring->cursorAndShared |= KeyArrayRing::kSharedTimes;
            else
                all = false;
        }
    }
    return all;
}

// The keys by rows, when every ring is on the shared times; without them
// (or out of memory) playback walks ring by ring.
void CopyRows(Copy& copy, unsigned joints) {
    const JointRings* rings = copy.rings.get();
    const std::uint32_t count = rings[0].position.count;
    const std::size_t length = 2 * static_cast<std::size_t>(joints);
    copy.rowKeys.reset(new (std::nothrow) Key[length * count]);
    copy.rowNodes.reset(new (std::nothrow) KeyNode*[length * count]);
    if (!copy.rowKeys || !copy.rowNodes) {
        copy.rowKeys.reset();
        copy.rowNodes.reset();
        return;
    }
    // A few rows at a time, so that both the rings read and the rows written
    // stay in cache: long animations would otherwise miss on every key.
    constexpr std::uint32_t kRowsAtATime = 16;
    for (std::uint32_t first = 0; first < count; first += kRowsAtATime) {
        const std::uint32_t last = count - first < kRowsAtATime ? count : first + kRowsAtATime;
        for (std::size_t column = 0; column < length; ++column) {
            const KeyArrayRing& ring =
                column % 2 == 0 ? rings[column / 2].position : rings[column / 2].rotation;
            for (std::uint32_t k = first; k < last; ++k) {
                copy.rowKeys[k * length + column] = ring.keys[k].key;
                copy.rowNodes[k * length + column] = ring.keys[k].node;
            }
        }
    }
    copy.view.rows.keys = copy.rowKeys.get();
    copy.view.rows.nodes = copy.rowNodes.get();
    copy.view.rows.length = static_cast<std::uint32_t>(length);
    copy.view.rows.count = count;
}

std::unique_ptr<Copy> MakeCopy(const CZelvansAnimationData& animation) {
    const unsigned joints = animation.tracks != nullptr ? animation.numJoints : 0;
    std::size_t total = 0;
    for (unsigned j = 0; j < joints; ++j) {
        const JointTrack* track = animation.tracks[j];
        if (track == nullptr) continue;
        total += track->RingSize(KEY_POSITION);
        total += track->RingSize(KEY_ROTATION);
    }
    std::unique_ptr<Copy> copy(new (std::nothrow) Copy);
    if (!copy) return nullptr;
    copy->keys.reset(new (std::nothrow) FlatKey[total + 1]);
    copy->rings.reset(new (std::nothrow) JointRings[joints + 1]);
    if (!copy->keys || !copy->rings) return nullptr;

    std::uint32_t next = 0;
    for (unsigned j = 0; j < joints; ++j) {
        JointTrack* track = animation.tracks[j];
        KeyArrayRing& position = copy->rings[j].position;
        KeyArrayRing& rotation = copy->rings[j].rotation;
        if (track == nullptr) {
            position = rotation = KeyArrayRing{};
            continue;
        }
        CopyRing(track->positionKeys, track->RingSize(KEY_POSITION), next, *copy, position);
        next += position.count;
        CopyRing(track->rotationKeys, track->RingSize(KEY_ROTATION), next, *copy, rotation);
        next += rotation.count;
    }
    copy->view.joints = copy->rings.get();
    if (MarkSharedTimes(copy->view.joints, joints)) CopyRows(*copy, joints);
    copy->view.numJoints = joints;
    copy->tracks = animation.tracks;
    return copy;
}

}  // namespace

KeyArrays* KeyArraysOf(const CZelvansAnimationData& animation) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Read before copying: an edit made while copying leaves the copy stale.
    const std::uint64_t edits = g_edits.load(std::memory_order_acquire);
    auto& copies = Copies();
    auto found = copies.find(&animation);
    if (found != copies.end()) {
        const Copy& copy = *found->second;
        if (copy.edits == edits && copy.tracks == animation.tracks &&
            copy.view.numJoints == (animation.tracks != nullptr ? animation.numJoints : 0u))
            return &found->second->view;
        copies.erase(found);
    }
    std::unique_ptr<Copy> copy = MakeCopy(animation);
    if (!copy) return nullptr;
    copy->edits = edits;
    try {
        return &copies.emplace(&animation, std::move(copy)).first->second->view;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ForgetKeyArrays(const CZelvansAnimationData& animation) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Copies().erase(&animation);
}

void KeysEdited() {
    g_edits.fetch_add(1, std::memory_order_acq_rel);
}

std::uint32_t FindCursor(const KeyArrayRing& ring, const KeyNode* cursor) {
    if (cursor == nullptr) return 0;
    for (std::uint32_t i = 0; i < ring.count; ++i) {
        if (ring.keys[i].node == cursor) return i;
    }
    return kNoKeyIndex;
}

}  // namespace zelvans
