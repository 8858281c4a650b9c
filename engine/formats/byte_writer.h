// Internal: little-endian field-by-field writes into a buffer of known size.
// Every write checks the room left first; after a failed write the writer
// stays failed and writes nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelvans {

class ByteWriter {
public:
    ByteWriter(std::uint8_t* out, std::size_t size) : begin_(out), next_(out), end_(out ? out + size : out) {}

    bool ok() const { return ok_; }
    // Bytes written so far.
    std::size_t offset() const { return static_cast<std::size_t>(next_ - begin_); }

    void Bytes(const void* data, std::size_t n) {
        if (std::uint8_t* p = Room(n)) std::memcpy(p, data, n);
    }
    void Zeros(std::size_t n) {
        if (std::uint8_t* p = Room(n)) std::memset(p, 0, n);
    }
    void U8(std::uint8_t v) {
        if (std::uint8_t* p = Room(1)) p[0] = v;
    }
    void U16(std::uint16_t v) {
        if (std::uint8_t* p = Room(2)) {
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    void U32(std::uint32_t v) {
        if (std::uint8_t* p = Room(4)) {
            for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    void F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    void F32s(const float* values, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) F32(values[i]);
    }

    // A writer over the next `n` bytes, for one record: one check here, and
    // the record's own writes stay within it (a local writer the compiler
    // keeps in registers). When they do not fit, both writers fail.
    ByteWriter Record(std::size_t n) {
        std::uint8_t* const p = Room(n);
        ByteWriter record(p, p ? n : 0);
        record.ok_ = p != nullptr;
        return record;
    }

private:
    // The next `n` bytes to fill, or null (and the writer failed) when they
    // do not fit. A failed writer has no room left, so one compare serves.
    std::uint8_t* Room(std::size_t n) {
        std::uint8_t* const p = next_;
        if (n > static_cast<std::size_t>(end_ - p)) {
            end_ = p;
            ok_ = false;
            return nullptr;
        }
        next_ = p + n;
        return p;
    }

    std::uint8_t* begin_;
    std::uint8_t* next_;
    std::uint8_t* end_;
    bool ok_ = true;
};

}  // namespace zelvans
