// Test and benchmark fixture: .3ds files written chunk by chunk.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelvans::testing {

// Writes .3ds chunks by hand: id, length (header included), payload.
struct Chunk {
    using Bytes = std::vector<unsigned char>;
    std::uint16_t id;
    Bytes payload;

    Chunk(std::uint16_t chunkId) : id(chunkId) {}
    // Little-endian: for 0x1234 the bytes 0x34 then 0x12 are written.
    Chunk& U16(unsigned v) {
        payload.push_back(static_cast<unsigned char>(v & 0xFF));
        payload.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
        return *this;
    }
    Chunk& F32(float f) {
        std::uint32_t bits;
        // The float's bit pattern is copied and written low byte first.
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i) payload.push_back(static_cast<unsigned char>(bits >> (8 * i)));
        return *this;
    }
    // The string's bytes followed by a terminating zero.
    Chunk& Text(const std::string& s) {
        payload.insert(payload.end(), s.begin(), s.end());
        payload.push_back(0);
        return *this;
    }
    Chunk& Raw(const Bytes& b) {
        payload.insert(payload.end(), b.begin(), b.end());
        return *this;
    }
    // Nests a child by appending its full encoding, header included, to this payload.
    Chunk& Add(const Chunk& child) { return Raw(child.Encode()); }
    Bytes Encode() const {
        Bytes out;
        // The length counts the 6-byte header (2 id bytes + 4 length bytes), so an empty chunk
        // encodes as length 6.
        const std::uint32_t length = static_cast<std::uint32_t>(payload.size() + 6);
        out.push_back(static_cast<unsigned char>(id & 0xFF));
        out.push_back(static_cast<unsigned char>(id >> 8));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(length >> (8 * i)));
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
};

}  // namespace zelvans::testing
