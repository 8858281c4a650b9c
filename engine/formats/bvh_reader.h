// Internal: the token stream of the BVH loader, over text in memory. Tokens
// are whitespace-separated words (LF, CRLF and mixed line ends alike); a
// token is never copied unbounded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvans {

constexpr std::size_t BVH_MAX_TOKEN = 63;

// Converts the whole of [first, last) when it is a plain decimal number with
// an optional '-' and exponent ("-12.5", "3", ".25", "1e-3"), rounded to the
// nearest float exactly as strtof rounds it under a '.' decimal point. False,
// with `*out` untouched, for anything else (a leading '+', hex, inf, nan,
// trailing characters, out of range), which the caller hands to strtof.
bool ScanDecimalFloat(const char* first, const char* last, float* out);

struct BVHTextStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    // Whether numbers may take the quick path: only when the C library's
    // decimal point is '.', the one it assumes.
    bool quickNumbers = false;

    // The next word, cut to BVH_MAX_TOKEN characters into `out` (which holds
    // BVH_MAX_TOKEN + 1); false at the end of the text.
    bool NextToken(char* out);
    // The next word as a number ("%f"-like, so ".0083333" parses); false at
    // the end or when the word is not a number.
    bool NextFloat(float* out);
    bool NextInt(long* out);
};

}  // namespace zelvans
