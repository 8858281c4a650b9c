// BMP (DIB) decoding for textures, with no OpenGL in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zelvaner {

// Width x height RGB triples, bottom row first, rows tightly packed: the
// order glTexImage2D takes with an unpack alignment of 1.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[]> pixels;
};

// Images larger than this on either side are refused.
constexpr int kMaxImageSide = 8192;
// Files larger than this are not read.
constexpr std::size_t kMaxBmpFileBytes = 256u * 1024u * 1024u;

// Decodes a BMP held in memory (24-bit, 8-bit palettised and the other
// uncompressed and bit-field forms, top-down or bottom-up). False, with
// `image` emptied, for anything that is not a decodable BMP.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, RgbImage& image);

// Reads and decodes a BMP file. False when the file cannot be opened or read,
// or does not decode.
bool ReadBmpFile(const std::string& path, RgbImage& image);

// Whether the file can be opened for reading.
bool CanOpenForReading(const std::string& path);

}  // namespace zelvaner
