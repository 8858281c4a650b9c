/*
 * Each read first skips white space. The number readers then copy at most 255 characters of the
 * current word into a local buffer, convert it with the C library, and advance only by the
 * characters the conversion used. Anything left of the word stays for the next read.
 */
#include "formats/text_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelvans {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

void TextScanner::SkipSpace() {
    while (pos_ < size_ && IsSpace(data_[pos_])) ++pos_;
}

bool TextScanner::Word(char* out, std::size_t capacity) {
    SkipSpace();
    if (pos_ >= size_) return false;
    std::size_t length = 0;
    while (pos_ < size_ && !IsSpace(data_[pos_])) {
        // Characters beyond capacity - 1 are still consumed, so a long word is cut but skipped as
        // a whole.
        if (out && length + 1 < capacity) out[length++] = data_[pos_];
        ++pos_;
    }
    if (out && capacity > 0) out[length] = '\0';
    return true;
}

std::size_t TextScanner::PeekToken(char (&token)[256]) const {
    std::size_t length = 0;
    for (std::size_t p = pos_; p < size_ && !IsSpace(data_[p]) && length + 1 < sizeof token; ++p) {
        // A zero byte would end the C conversion early anyway.
        if (data_[p] == '\0') break;
        token[length++] = data_[p];
    }
    token[length] = '\0';
    return length;
}

bool TextScanner::Float(float* out) {
    SkipSpace();
    char token[256];
    if (PeekToken(token) == 0) return false;
    char* end = nullptr;
    const float value = std::strtof(token, &end);
    if (end == token) return false;
    // Only the parsed prefix is consumed: for "1.5abc" the position moves 3 characters and "abc"
    // remains for the next read.
    pos_ += static_cast<std::size_t>(end - token);
    if (out) *out = value;
    return true;
}

bool TextScanner::Int(std::uint32_t* out) {
    SkipSpace();
    char token[256];
    if (PeekToken(token) == 0) return false;
    char* end = nullptr;
    // Out-of-range values saturate in strtoll; the field keeps the low 32 bits
    // as the C conversion into a 32-bit integer would.
    const long long value = std::strtoll(token, &end, 0);
    if (end == token) return false;
    pos_ += static_cast<std::size_t>(end - token);
    // Negative values wrap through the unsigned conversion, so "-1" stores 4294967295.
    if (out) *out = static_cast<std::uint32_t>(static_cast<unsigned long long>(value));
    return true;
}

}  // namespace zelvans
