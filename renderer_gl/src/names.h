// The bounded, case-folding comparisons that recognise generated models by
// their names (the names themselves are the engine's, in model_names.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <zelvans/model_names.h>

namespace zelvaner {

// Model names live in 64-byte fields; no comparison reads past them.
constexpr std::size_t kNameField = 64;

// The OpenGL texture to bind for a stored texture name: -1 (none) binds the
// default texture rather than creating an object named 0xFFFFFFFF.
inline unsigned TextureToBind(std::int32_t textureId) {
    return textureId == -1 ? 0u : static_cast<unsigned>(textureId);
}

inline char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `prefix` begins the name, ignoring case, within `limit` bytes.
inline bool NameStartsWith(const char* name, const char* prefix, std::size_t limit = kNameField) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= limit || FoldAscii(name[i]) != FoldAscii(prefix[i])) return false;
    }
    return true;
}

// Whether the name equals `expected`, ignoring case, within `limit` bytes.
inline bool NameIs(const char* name, const char* expected, std::size_t limit = kNameField) {
    std::size_t i = 0;
    for (; expected[i] != '\0'; ++i) {
        if (i >= limit || FoldAscii(name[i]) != FoldAscii(expected[i])) return false;
    }
    return i >= limit || name[i] == '\0';
}

}  // namespace zelvaner
