// Internal: how the engine, its file readers and the move graph
// compare and store names. Header-only so the .fsm graph library, which
// does not link the engine, uses the same rule.
#pragma once

#include <cstddef>
#include <cstring>

namespace zelvans {

// Folds A to Z only: names compare the same whatever the C locale says.
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII case-insensitive equality; two nulls are equal, a null and a name not.
inline bool EqualNoCase(const char* a, const char* b) {
    if (!a || !b) return a == b;
    for (;; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
        if (*a == '\0') return true;
    }
}

// Copies a zero-terminated string into a field of `capacity` bytes, cut at
// capacity - 1 characters and zero-filling the rest (so files written from the
// field hold no stale bytes); null gives "".
inline void CopyName(char* field, std::size_t capacity, const char* text) {
    if (capacity == 0) return;
    std::memset(field, 0, capacity);
    if (!text) return;
    for (std::size_t i = 0; i + 1 < capacity && text[i]; ++i) field[i] = text[i];
}

}  // namespace zelvans
