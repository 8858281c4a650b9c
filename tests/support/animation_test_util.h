// Helpers shared by the animation tests: small skeletons and byte writers for
// generated fixture files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>

namespace animtest {

// Appends `count` joints, each the child of the previous one (the first a root).
inline void AddChain(CZelvansModelAnimated& model, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        CZelvansJoint* joint = nullptr;
        model.AddNewJoint(&joint, i == 0 ? 255u : model.numJoints - 1u);
    }
}

inline CZelvansAnimationData* NewAnimation(CZelvansModelAnimated& model, const char* name) {
    CZelvansAnimationData* animation = nullptr;
    model.AddNewAnimation(name, 0, &animation);
    return animation;
}

inline void Insert(JointTrack& track, unsigned kind, float time, float x, float y = 0.0f, float z = 0.0f) {
    const float value[3] = {x, y, z};
    track.InsertKey(kind, time, value);
}

// Times of a ring from its first node, `count` nodes.
inline std::vector<float> RingTimes(const KeyNode* first, std::uint32_t count) {
    std::vector<float> times;
    for (std::uint32_t i = 0; i < count && first != nullptr; ++i, first = first->next)
        times.push_back(first->key->time);
    return times;
}

// Little-endian byte writer for fixtures.
struct Bytes {
    std::vector<std::uint8_t> data;

    Bytes& u8(std::uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        return u8(static_cast<std::uint8_t>(v >> 8));
    }
    Bytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& f32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    // Exactly n bytes: the text, then zeros.
    Bytes& text(const std::string& s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
};

inline std::vector<std::uint8_t> FromText(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

}  // namespace animtest
