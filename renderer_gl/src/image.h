// Texture image decoding (BMP, JPEG, PNG, TGA), with no OpenGL in it.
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
constexpr std::size_t kMaxImageFileBytes = 256u * 1024u * 1024u;
// Compressed formats (JPEG, PNG, run-length TGA) may declare at most this
// many pixels per byte of file: the most the deflate coding of PNG packs
// into one byte. A few header bytes declaring 8192 x 8192 pixels would
// otherwise cost a full-size image decoded from nothing.
constexpr std::size_t kMaxPixelsPerFileByte = 1032;

// Decodes an image held in memory: BMP (24-bit, 8-bit palettised and the
// other uncompressed and bit-field forms, top-down or bottom-up), JPEG
// (baseline and progressive), PNG and TGA, told apart by their contents.
// False, with `image` emptied, for anything else or anything that does not
// decode.
bool DecodeImage(const std::uint8_t* data, std::size_t size, RgbImage& image);

// Reads and decodes an image file. False when the file cannot be opened or
// read, or does not decode.
bool ReadImageFile(const std::string& path, RgbImage& image);

// Whether the file can be opened for reading.
bool CanOpenForReading(const std::string& path);

}  // namespace zelvaner
