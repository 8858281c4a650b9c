// Internal: a bounded reader of white-space-separated words and numbers over
// a byte range, for the light file and the particle settings. It behaves like
// the C scanf conversions those files were designed for ("%s", "%f", "%i"),
// but never writes past a field and never reads past the range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvans {

class TextScanner {
public:
    TextScanner(const char* data, std::size_t size) : data_(data), size_(size) {}

    // Next word ("%s"); false at the end of the text. The word is copied into
    // out (at most capacity - 1 characters and a terminator) and the rest of
    // a longer word is skipped. out may be null to skip the word.
    bool Word(char* out, std::size_t capacity);
    bool SkipWord() { return Word(nullptr, 0); }
    // Next number ("%f", "%i": decimal, octal with 0, hexadecimal with 0x);
    // false, consuming nothing but white space, when none starts here.
    bool Float(float* out);
    bool Int(std::uint32_t* out);

private:
    void SkipSpace();
    // The next at most 255 characters of the current word, zero-terminated.
    std::size_t PeekToken(char (&token)[256]) const;

    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace zelvans
