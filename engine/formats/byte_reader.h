// Internal: bounded little-endian reads from a byte buffer. Every read checks
// the bytes left first; after a failed read the reader stays failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelvans {

// Little-endian loads from bytes already known to be present.
inline std::uint16_t LoadU16(const std::uint8_t* b) {
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
inline std::uint32_t LoadU32(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
inline float LoadF32(const std::uint8_t* b) {
    const std::uint32_t bits = LoadU32(b);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}

    bool ok() const { return ok_; }
    // Bytes consumed so far.
    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return size_ - offset_; }
    // True when `count` records of `recordSize` bytes fit in what is left.
    bool Fits(std::size_t count, std::size_t recordSize) const {
        return ok_ && recordSize != 0 && count <= remaining() / recordSize;
    }

    bool Skip(std::size_t n) {
        if (!ok_ || n > remaining()) return ok_ = false;
        offset_ += n;
        return true;
    }
    // The next `n` bytes, to be decoded with the Load functions; null (and the
    // reader failed) when fewer are left. One check covers a whole block of
    // records.
    const std::uint8_t* Take(std::size_t n) {
        if (!ok_ || n > remaining()) {
            ok_ = false;
            return nullptr;
        }
        const std::uint8_t* block = data_ + offset_;
        offset_ += n;
        return block;
    }
    bool Bytes(void* out, std::size_t n) {
        if (!ok_ || n > remaining()) return ok_ = false;
        std::memcpy(out, data_ + offset_, n);
        offset_ += n;
        return true;
    }
    std::uint8_t U8() {
        std::uint8_t v = 0;
        Bytes(&v, 1);
        return v;
    }
    std::uint16_t U16() {
        std::uint8_t b[2] = {};
        Bytes(b, 2);
        return LoadU16(b);
    }
    std::uint32_t U32() {
        std::uint8_t b[4] = {};
        Bytes(b, 4);
        return LoadU32(b);
    }
    float F32() {
        std::uint8_t b[4] = {};
        Bytes(b, 4);
        return LoadF32(b);
    }
    // `n` bytes into a zero-terminated string of n + 1 chars.
    void Text(char* out, std::size_t n) {
        std::memset(out, 0, n + 1);
        Bytes(out, n);
        out[n] = '\0';
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace zelvans
