// Little-endian byte writer for the generated binary assets. Every field is
// written on its own so the files never depend on in-memory struct layout.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace assetgen {

class ByteWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void I8(std::int8_t v) { U8(static_cast<std::uint8_t>(v)); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(bits);
    }
    // Writes `text` into a zero-padded field of exactly `size` bytes; the text is
    // cut so that at least one terminating zero remains.
    void FixedString(const std::string& text, std::size_t size) {
        std::size_t n = text.size() < size ? text.size() : size - 1;
        for (std::size_t i = 0; i < size; ++i) U8(i < n ? static_cast<std::uint8_t>(text[i]) : 0);
    }
    void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void Raw(const std::vector<std::uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace assetgen
