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
    std::unique_ptr<Key[]> keys;
    std::unique_ptr<KeyNode*[]> nodes;
    std::unique_ptr<JointRings[]> rings;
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

bool SameTime(const Key& a, const Key& b) {
    return std::memcmp(&a.time, &b.time, sizeof(float)) == 0;
}

bool Allocate(Copy& copy, std::size_t keys, unsigned joints) {
    copy.keys.reset(new (std::nothrow) Key[keys + 1]);
    copy.nodes.reset(new (std::nothrow) KeyNode*[keys + 1]);
    copy.rings.reset(new (std::nothrow) JointRings[joints + 1]);
    return copy.keys && copy.nodes && copy.rings;
}

// Copies a ring's keys to keys[first + i * stride]. A ring whose links do not
// reach its count is left out (count 0, no head): playback then takes the
// ring itself, as before.
void CopyRing(KeyNode* head, std::uint32_t count, std::size_t first, std::uint32_t stride, Copy& copy,
              KeyArrayRing& ring) {
    ring = KeyArrayRing{};
    if (count == 0 || RingLength(head, count) != count) return;
    KeyNode* node = head;
    for (std::uint32_t i = 0; i < count; ++i, node = node->next) {
        copy.keys[first + static_cast<std::size_t>(i) * stride] = *node->key;
        copy.nodes[first + static_cast<std::size_t>(i) * stride] = node;
    }
    ring.keys = copy.keys.get() + first;
    ring.nodes = copy.nodes.get() + first;
    ring.stride = stride;
    ring.count = count;
    ring.head = head;
}

bool SameTimes(const KeyArrayRing& a, const KeyArrayRing& b) {
    if (a.count != b.count) return false;
    for (std::uint32_t i = 0; i < a.count; ++i) {
        if (!SameTime(a.KeyAt(i), b.KeyAt(i))) return false;
    }
    return true;
}

// Animations are usually keyed on every joint at the same frames.
void MarkSharedTimes(JointRings* joints, unsigned count) {
    const KeyArrayRing* reference = nullptr;
    for (unsigned j = 0; j < count; ++j) {
        for (KeyArrayRing* ring : {&joints[j].position, &joints[j].rotation}) {
            if (ring->count == 0) continue;
            if (reference == nullptr) reference = ring;
            if (SameTimes(*ring, *reference)) ring->cursorAndShared |= KeyArrayRing::kSharedTimes;
        }
    }
}

// Every ring as its own run of keys.
bool CopyByRings(const CZelvansAnimationData& animation, unsigned joints, std::size_t total, Copy& copy) {
    if (!Allocate(copy, total, joints)) return false;
    std::size_t next = 0;
    for (unsigned j = 0; j < joints; ++j) {
        JointTrack* track = animation.tracks[j];
        KeyArrayRing& position = copy.rings[j].position;
        KeyArrayRing& rotation = copy.rings[j].rotation;
        if (track == nullptr) {
            position = rotation = KeyArrayRing{};
            continue;
        }
        CopyRing(track->positionKeys, track->RingSize(KEY_POSITION), next, 1, copy, position);
        next += position.count;
        CopyRing(track->rotationKeys, track->RingSize(KEY_ROTATION), next, 1, copy, rotation);
        next += rotation.count;
    }
    MarkSharedTimes(copy.rings.get(), joints);
    return true;
}

// The keys by rows (KeyRows), when every ring there is holds `count` keys at
// the first ring's times; false (the copy to be made ring by ring then) when
// they do not.
bool CopyByRows(const CZelvansAnimationData& animation, unsigned joints, std::uint32_t count, Copy& copy) {
    const std::uint32_t length = 2 * joints;
    if (!Allocate(copy, static_cast<std::size_t>(length) * count, joints)) return false;
    std::uint32_t reference = length;
    for (std::uint32_t column = 0; column < length; ++column) {
        JointTrack* track = animation.tracks[column / 2];
        const unsigned kind = column % 2 == 0 ? KEY_POSITION : KEY_ROTATION;
        KeyArrayRing& ring =
            column % 2 == 0 ? copy.rings[column / 2].position : copy.rings[column / 2].rotation;
        if (track->RingSize(kind) == 0) {
            ring = KeyArrayRing{};
            for (std::uint32_t k = 0; k < count; ++k) {
                copy.keys[static_cast<std::size_t>(k) * length + column] = Key{};
                copy.nodes[static_cast<std::size_t>(k) * length + column] = nullptr;
            }
            continue;
        }
        CopyRing(column % 2 == 0 ? track->positionKeys : track->rotationKeys, count, column, length, copy,
                 ring);
        if (ring.count != count) return false;
        if (reference == length) reference = column;
        for (std::uint32_t k = 0; k < count; ++k) {
            if (!SameTime(ring.KeyAt(k), copy.keys[static_cast<std::size_t>(k) * length + reference]))
                return false;
        }
        ring.cursorAndShared = KeyArrayRing::kSharedTimes;
    }
    copy.view.rows.keys = copy.keys.get();
    copy.view.rows.nodes = copy.nodes.get();
    copy.view.rows.length = length;
    copy.view.rows.count = count;
    copy.view.rows.reference = reference;
    return true;
}

// True when every joint has a track without frame arrays whose rings, where
// it has them, are all of one size (`count`, at least one key), and at least
// half the places in a row hold a ring: rows of mostly missing rings would
// copy far more than the keys there are.
bool RowShape(const CZelvansAnimationData& animation, unsigned joints, std::uint32_t& count) {
    count = 0;
    unsigned rings = 0;
    for (unsigned j = 0; j < joints; ++j) {
        const JointTrack* track = animation.tracks[j];
        if (track == nullptr || track->positionFrames != nullptr || track->rotationFrames != nullptr)
            return false;
        for (unsigned kind : {KEY_POSITION, KEY_ROTATION}) {
            const std::uint32_t size = track->RingSize(kind);
            if (size == 0) continue;
            if (count == 0) count = size;
            if (size != count) return false;
            ++rings;
        }
    }
    return count > 0 && rings >= joints;
}

std::unique_ptr<Copy> MakeCopy(const CZelvansAnimationData& animation) {
    const unsigned joints = animation.tracks != nullptr ? animation.numJoints : 0;
    std::unique_ptr<Copy> copy(new (std::nothrow) Copy);
    if (!copy) return nullptr;
    std::uint32_t count = 0;
    if (!RowShape(animation, joints, count) || !CopyByRows(animation, joints, count, *copy)) {
        copy->view.rows = KeyRows{};
        std::size_t total = 0;
        for (unsigned j = 0; j < joints; ++j) {
            const JointTrack* track = animation.tracks[j];
            if (track == nullptr) continue;
            total += track->RingSize(KEY_POSITION);
            total += track->RingSize(KEY_ROTATION);
        }
        if (!CopyByRings(animation, joints, total, *copy)) return nullptr;
    }
    copy->view.joints = copy->rings.get();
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
        if (ring.NodeAt(i) == cursor) return i;
    }
    return kNoKeyIndex;
}

}  // namespace zelvans
