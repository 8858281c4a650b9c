// Key rings of a joint track: circular doubly linked lists in ascending time.
#include <zelvans/animation.h>

#include <cmath>
#include <new>

#include "animation/key_arrays.h"

namespace {

// A node and its key share one allocation; the node's `key` points into it.
struct NodeBlock {
    // Keep this as the first member: DeleteNode casts a node pointer straight back to its block,
    // so nothing may come before it.
    KeyNode node;
    Key key;
};

// Returns a one-node ring, linked to itself and numbered 0, or null when out of memory; callers
// splice it into a ring with LinkAfter.
KeyNode* NewNode(float time, const float value[3]) {
    NodeBlock* block = new (std::nothrow) NodeBlock;
    if (block == nullptr) return nullptr;
    block->key.time = time;
    block->key.value[0] = value[0];
    block->key.value[1] = value[1];
    block->key.value[2] = value[2];
    block->node.number = 0;
    block->node.key = &block->key;
    block->node.previous = &block->node;
    block->node.next = &block->node;
    return &block->node;
}

void DeleteNode(KeyNode* node) {
    // `node` is the first member of its block.
    delete reinterpret_cast<NodeBlock*>(node);
}

// Two times closer than KEY_TIME_TOLERANCE count as one key time for insertion, removal and
// lookup; the difference is taken in double.
bool SameTime(float a, float b) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <
           static_cast<double>(KEY_TIME_TOLERANCE);
}

// Splices node between anchor and anchor->next. Node's links are set before anchor->next is
// overwritten, which is why this order is needed: with ring A<->B, LinkAfter(A, N) gives
// A->N->B->A.
void LinkAfter(KeyNode* anchor, KeyNode* node) {
    node->previous = anchor;
    node->next = anchor->next;
    anchor->next->previous = node;
    anchor->next = node;
}

// A null first or a count of 0 deletes nothing; the walk also stops on getting back to first.
void DeleteRing(KeyNode* first, std::uint32_t count) {
    KeyNode* node = first;
    // Bounded by the count so that a damaged ring cannot loop for ever.
    for (std::uint32_t i = 0; i < count && node != nullptr; ++i) {
        KeyNode* next = node->next;
        DeleteNode(node);
        if (next == first) break;
        node = next;
    }
}

// Numbers the nodes 0 to count - 1 from first; keys inserted by the append path rely on these
// numbers being current.
void NumberRing(KeyNode* first, std::uint32_t count) {
    KeyNode* node = first;
    for (std::uint32_t i = 0; i < count && node != nullptr; ++i, node = node->next) node->number = i;
}

}  // namespace

// Both rings and both frame arrays start empty, so RingSize is 0 for either kind.
JointTrack::JointTrack()
    : jointIndex(255),
      numRotationKeys(0),
      numPositionKeys(0),
      positionCursor(nullptr),
      rotationCursor(nullptr),
      rotationFrames(nullptr),
      positionFrames(nullptr),
      positionKeys(nullptr),
      rotationKeys(nullptr) {}

JointTrack::~JointTrack() {
    Clear();
}

// Marks the edit first, since flat copies hold pointers to the nodes freed below. The counts are
// still set when RingSize is read here; clearing them first would leave the rings undeleted.
void JointTrack::Clear() {
    zelvans::KeysEdited();
    DeleteRing(positionKeys, RingSize(KEY_POSITION));
    DeleteRing(rotationKeys, RingSize(KEY_ROTATION));
    delete[] rotationFrames;
    delete[] positionFrames;
    positionKeys = rotationKeys = nullptr;
    positionCursor = rotationCursor = nullptr;
    rotationFrames = positionFrames = nullptr;
    numPositionKeys = numRotationKeys = 0;
}

std::uint32_t JointTrack::RingSize(unsigned kind) const {
    // With a frame array the count describes the array, and there is no ring.
    if (kind == KEY_POSITION)
        return positionFrames == nullptr && positionKeys != nullptr ? numPositionKeys : 0;
    return rotationFrames == nullptr && rotationKeys != nullptr ? numRotationKeys : 0;
}

// Refused (false) while the kind has a frame array; otherwise keeps the ring in ascending time,
// and the cursor only moves when the ring was empty.
bool JointTrack::InsertKey(unsigned kind, float time, const float value[3]) {
    const bool position = kind == KEY_POSITION;
    if (position ? positionFrames != nullptr : rotationFrames != nullptr) return false;
    zelvans::KeysEdited();
    KeyNode*& first = position ? positionKeys : rotationKeys;
    std::uint32_t& count = position ? numPositionKeys : numRotationKeys;

    if (first == nullptr || count == 0) {
        KeyNode* node = NewNode(time, value);
        if (node == nullptr) return false;
        first = node;
        (position ? positionCursor : rotationCursor) = node;
        count = 1;
        return true;
    }

    // Keys usually arrive in time order (files, recording): append without a
    // walk when the new time lies after the last key. The numbering is
    // current after every insertion, so the new last node is simply last + 1.
    KeyNode* last = first->previous;
    // The last test checks that the ring is still in order. Example: times 0, 1, 2 and a new time
    // 3 give a node after 2 numbered 3, with no walk and no Renumber.
    if (last->key->time < time && !SameTime(last->key->time, time) && first->key->time <= last->key->time) {
        KeyNode* node = NewNode(time, value);
        if (node == nullptr) return false;
        LinkAfter(last, node);
        node->number = last->number + 1;
        ++count;
        return true;
    }

    // Walk from the first key: a time within tolerance overwrites that key's value and adds no
    // key; a later key time puts the new key before it; a key below and its next above put it
    // between them.
    KeyNode* node = first;
    KeyNode* insertAfter = nullptr;
    bool becomesFirst = false;
    std::uint32_t visited = 0;
    for (; visited < count; ++visited, node = node->next) {
        const float nodeTime = node->key->time;
        if (SameTime(nodeTime, time)) {
            node->key->value[0] = value[0];
            node->key->value[1] = value[1];
            node->key->value[2] = value[2];
            return true;
        }
        if (nodeTime > time) {
            insertAfter = node->previous;
            becomesFirst = visited == 0;
            break;
        }
        if (nodeTime < time && node->next->key->time > time) {
            insertAfter = node;
            break;
        }
    }
    // No place found (every key earlier) means after the last key. Example: times 1, 2, 4 and time
    // 3 stop at 2; time 0.5 stops at 1 on the first visit and goes after the last key, then
    // becomes first.
    if (insertAfter == nullptr) insertAfter = first->previous;

    KeyNode* fresh = NewNode(time, value);
    if (fresh == nullptr) return false;
    LinkAfter(insertAfter, fresh);
    // Linking after the last node puts the new one just before the old first, so only moving
    // `first` makes it the head.
    if (becomesFirst) first = fresh;
    ++count;
    Renumber();
    return true;
}

// Removes the first key within tolerance of time; a cursor on that key moves to the first key, and
// removing the only key leaves the ring empty.
bool JointTrack::RemoveKey(unsigned kind, float time) {
    const bool position = kind == KEY_POSITION;
    KeyNode*& first = position ? positionKeys : rotationKeys;
    KeyNode*& cursor = position ? positionCursor : rotationCursor;
    std::uint32_t& count = position ? numPositionKeys : numRotationKeys;
    // No ring (empty or a frame array) returns false without counting an edit.
    if (RingSize(kind) == 0) return false;
    zelvans::KeysEdited();

    KeyNode* node = first;
    for (std::uint32_t i = 0; i < count; ++i, node = node->next) {
        if (!SameTime(node->key->time, time)) continue;
        if (count == 1) {
            first = nullptr;
            cursor = nullptr;
        } else {
            node->previous->next = node->next;
            node->next->previous = node->previous;
            if (node == first) first = node->next;
            if (cursor == node) cursor = first;
        }
        DeleteNode(node);
        --count;
        return true;
    }
    return false;
}

// Copies keys in the order given, numbered 0 to count - 1, without sorting; an empty input
// succeeds and changes nothing, and an existing ring or frame array makes it fail.
bool JointTrack::BuildRing(unsigned kind, const Key* keys, std::uint32_t count) {
    if (count == 0 || keys == nullptr) return true;
    const bool position = kind == KEY_POSITION;
    if (RingSize(kind) != 0 || (position ? positionFrames != nullptr : rotationFrames != nullptr))
        return false;
    zelvans::KeysEdited();
    KeyNode*& first = position ? positionKeys : rotationKeys;
    KeyNode*& cursor = position ? positionCursor : rotationCursor;
    std::uint32_t& total = position ? numPositionKeys : numRotationKeys;

    KeyNode* head = nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        KeyNode* node = NewNode(keys[i].time, keys[i].value);
        if (node == nullptr) {
            // Frees the i nodes built so far; with i = 0 head is null and nothing is freed.
            DeleteRing(head, i);
            first = cursor = nullptr;
            total = 0;
            return false;
        }
        node->number = i;
        if (head == nullptr) {
            head = node;
        } else {
            // head->previous is the current tail, so each key is appended at the end.
            LinkAfter(head->previous, node);
        }
    }
    first = head;
    cursor = head;
    total = count;
    return true;
}

void JointTrack::Renumber() {
    // Rings relinked by hand are renumbered after: count that as an edit too.
    zelvans::KeysEdited();
    NumberRing(positionKeys, RingSize(KEY_POSITION));
    NumberRing(rotationKeys, RingSize(KEY_ROTATION));
}

// True when there are fewer than two keys or no key before time; otherwise compares value exactly
// with the last key strictly earlier. Example: keys at 0, 1, 2 and time 1.5 compare with the key
// at 1.
bool JointTrack::ValueChanged(unsigned kind, float time, const float value[3]) const {
    const bool position = kind == KEY_POSITION;
    const KeyNode* node = position ? positionKeys : rotationKeys;
    const std::uint32_t count = RingSize(kind);
    if (count < 2) return true;

    const Key* before = nullptr;
    for (std::uint32_t i = 0; i < count && node->key->time < time; ++i, node = node->next) before = node->key;
    if (before == nullptr) return true;
    return before->value[0] != value[0] || before->value[1] != value[1] || before->value[2] != value[2];
}

// Cursors go back to the first keys, or to null for an empty ring.
void JointTrack::Rewind() {
    positionCursor = positionKeys;
    rotationCursor = rotationKeys;
}

bool JointTrack::HasKeyAt(unsigned kind, float time) const {
    const bool position = kind == KEY_POSITION;
    const KeyNode* node = position ? positionKeys : rotationKeys;
    const std::uint32_t count = RingSize(kind);
    for (std::uint32_t i = 0; i < count && node != nullptr; ++i, node = node->next) {
        if (SameTime(node->key->time, time)) return true;
    }
    return false;
}
