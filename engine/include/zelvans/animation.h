/// @file
/// Animations of a skinned model: one CZelvansAnimationData per animation, one
/// JointTrack per joint, each track holding a ring of position keys and a ring
/// of rotation keys (or, for motion-capture imports, one key per frame in plain
/// arrays). Files and tools read these records field by field, so field order
/// and widths are fixed: add no fields.
#pragma once

#include <cstdint>

#include <zelvans/export.h>

class CZelvansModelAnimated;

/// Key kinds of the track operations; 0 in a query means either kind.
constexpr unsigned KEY_POSITION = 1;
/// Key kind of joint rotations (x, y, z angles in radians).
constexpr unsigned KEY_ROTATION = 2;

/// Two key times closer than this (milliseconds) are the same time.
constexpr float KEY_TIME_TOLERANCE = 1e-4f;

/// One key: a value at a time.
struct Key {
    float time;      ///< milliseconds
    float value[3];  ///< x, y, z: joint translation, or rotation angles in radians
};

/// One node of a ring: circular, doubly linked, ascending time from the first
/// node; `previous` of the first node is the last node.
struct KeyNode {
    std::uint32_t number;  ///< 0-based position in the ring, kept current by Renumber
    Key* key;              ///< owned with the node
    KeyNode* previous;     ///< the node before (the last node for the first)
    KeyNode* next;         ///< the node after (the first node for the last)
};

/// The keys of one joint in one animation: a ring of position keys and a
/// ring of rotation keys (or, from motion capture, one key per frame).
class ZELVANS_API JointTrack {
public:
    std::uint8_t jointIndex;        ///< the joint slot (informative: track i is for joint i)
    std::uint32_t numRotationKeys;  ///< keys in the rotation ring, or frames in rotationFrames
    std::uint32_t numPositionKeys;  ///< keys in the position ring, or frames in positionFrames
    KeyNode* positionCursor;        ///< playback position in the position ring
    KeyNode* rotationCursor;        ///< playback position in the rotation ring
    Key* rotationFrames;            ///< owned; numRotationKeys keys, motion-capture imports only
    Key* positionFrames;            ///< owned; numPositionKeys keys, same
    KeyNode* positionKeys;          ///< first node of the position ring
    KeyNode* rotationKeys;          ///< first node of the rotation ring

    /// Empty rings, no frames.
    JointTrack();
    /// Frees both rings and both frame arrays.
    ~JointTrack();
    JointTrack(const JointTrack&) = delete;
    JointTrack& operator=(const JointTrack&) = delete;

    /// Inserts a key in time order, or overwrites the value of the key at the
    /// same time (within KEY_TIME_TOLERANCE). False when out of memory or when
    /// the kind is held in a frame array (the track is then unchanged).
    bool InsertKey(unsigned kind, float time, const float value[3]);
    /// Removes the key at `time`; false when there is none. A cursor on the
    /// removed key moves to the ring's first node. Does not renumber.
    bool RemoveKey(unsigned kind, float time);
    /// Replaces an empty ring with one node per key, in array order (the keys
    /// must ascend in time). False when out of memory (ring left empty).
    bool BuildRing(unsigned kind, const Key* keys, std::uint32_t count);
    /// Numbers both rings' nodes 0, 1, 2... from their first node again.
    void Renumber();
    /// True when the ring holds fewer than two keys, when no key lies before
    /// `time`, or when the last key before `time` differs from `value`.
    bool ValueChanged(unsigned kind, float time, const float value[3]) const;
    /// Puts both cursors back on the first nodes.
    void Rewind();
    /// True when `time` has a key in the ring of that kind.
    bool HasKeyAt(unsigned kind, float time) const;
    /// Keys in the ring of that kind; 0 when the kind is held in a frame array.
    std::uint32_t RingSize(unsigned kind) const;
    /// Releases both rings and both frame arrays.
    void Clear();
};

/// One animation of a model: a name, a length, and one JointTrack per joint.
class ZELVANS_API CZelvansAnimationData {
public:
    std::uint8_t index;            ///< slot in the model's animations; 255 until placed
    char name[64];                 ///< zero-terminated, at most 63 characters
    float framesPerSecond;         ///< frames a second, for frame-numbered key operations
    float numFrames;               ///< frames over the duration
    float duration;                ///< milliseconds; playback loops after duration x the model's timeScale
    CZelvansModelAnimated* model;  ///< the model that holds it (not owned)
    std::uint8_t numJoints;        ///< tracks held
    JointTrack** tracks;           ///< owned; numJoints tracks, track i for joint slot i

    /// Defaults: no model, no tracks, 30 frames lasting 1000 ms.
    CZelvansAnimationData();
    /// Frees the tracks.
    ~CZelvansAnimationData();
    CZelvansAnimationData(const CZelvansAnimationData&) = delete;
    CZelvansAnimationData& operator=(const CZelvansAnimationData&) = delete;

    /// Replaces the tracks with `count` empty ones; false when out of memory
    /// (the animation then has no tracks).
    bool CreateTracks(std::uint8_t count);
    /// Copies at most 63 characters and zero-fills the rest of the field.
    void SetName(const char* newName);
    /// Key time of a frame: frame / numFrames * duration, in double precision.
    float FrameTime(unsigned frame) const;
    /// True when any track has a key at the frame's time; kind 1 looks only at
    /// positions, 2 only at rotations, anything else at both.
    bool HasKeyAtFrame(unsigned frame, unsigned kind) const;
    /// True when any track carries frame arrays instead of rings.
    bool HasFrameArrays() const;
};
