#include "image.h"

#include <cstdio>
#include <cstring>
#include <new>

// Only the decoders of the texture formats models ship are compiled in: the
// others add nothing but attack surface.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#define STBI_ASSERT(x) ((void)0)
// The decoder is third-party code; its own warnings are not ours to fix.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wshadow"
#pragma clang diagnostic ignored "-Wsign-compare"
#pragma clang diagnostic ignored "-Wimplicit-fallthrough"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow=local"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace zelvaner {
namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxImageSide, "decoder limit and declared limit differ");

constexpr int kRgb = 3;

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kCoreHeaderBytes = 12;  // the oldest header: 16-bit sides, no compression

std::uint32_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Whether the header's pixel array can lie within the bytes given. The
// decoder reads missing bytes as zeros, so without this a few header bytes
// declaring 8192 x 8192 pixels cost a 200 MB image and seconds of work.
// Only the last row's padding may be missing; a bit depth or a side that the
// decoder refuses anyway is refused here too, before any allocation.
bool PixelDataPresent(const std::uint8_t* data, std::size_t size) {
    if (size < kFileHeaderBytes + 4) return false;
    const std::uint32_t pixelOffset = ReadU32(data + 10);
    const std::uint32_t headerBytes = ReadU32(data + 14);
    const bool core = headerBytes == kCoreHeaderBytes;
    const std::size_t fieldsEnd = kFileHeaderBytes + (core ? 12 : 16);
    if (size < fieldsEnd) return false;
    const std::uint8_t* info = data + kFileHeaderBytes + 4;
    std::int64_t width, height;
    std::uint32_t bitsPerPixel;
    if (core) {
        width = ReadU16(info);
        height = ReadU16(info + 2);
        bitsPerPixel = ReadU16(info + 6);
    } else {
        width = static_cast<std::int32_t>(ReadU32(info));
        height = static_cast<std::int32_t>(ReadU32(info + 4));
        bitsPerPixel = ReadU16(info + 10);
    }
    if (height < 0) height = -height;  // top-down rows
    if (width < 1 || width > kMaxImageSide || height < 1 || height > kMaxImageSide) return false;
    switch (bitsPerPixel) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    const std::size_t rowBits = static_cast<std::size_t>(width) * bitsPerPixel;
    const std::size_t paddedRow = (rowBits + 31) / 32 * 4;
    const std::size_t lastRow = (rowBits + 7) / 8;
    const std::size_t needed = paddedRow * static_cast<std::size_t>(height - 1) + lastRow;
    return pixelOffset <= size && needed <= size - pixelOffset;
}

bool IsBmp(const std::uint8_t* data, std::size_t size) {
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

// The decoder takes a run of 0xFF fill bytes before any marker, the start of
// image included (a fuzzer found "FF FF D8" passing as a JPEG).
bool IsJpeg(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size && data[i] == 0xFF) ++i;
    return i > 0 && i < size && data[i] == 0xD8;
}

bool IsPng(const std::uint8_t* data, std::size_t size) {
    return size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// The PNG decoder copies an image data chunk into a buffer it makes at the
// first chunk with data; an empty one before that copies nothing to no
// buffer, which the language leaves undefined (a fuzzer found it). Such
// files are refused.
bool PngDataChunksFit(const std::uint8_t* data, std::size_t size) {
    for (std::size_t p = 8; p + 8 <= size;) {
        const std::size_t length = std::size_t{data[p]} << 24 | std::size_t{data[p + 1]} << 16 |
                                   std::size_t{data[p + 2]} << 8 | data[p + 3];
        if (std::memcmp(data + p + 4, "IDAT", 4) == 0) return length != 0;
        if (length > size - p - 8) return true;  // the decoder stops there itself
        p += 12 + length;
    }
    return true;
}

// The JPEG decoder fills each Huffman table's 256 entries with as many codes
// as the file's sixteen counts add up to, unchecked: more than 256 (a
// fuzzer found it) writes past the table. Every place where a table
// definition could begin (0xFF 0xC4; entropy-coded data never holds it) is
// checked first. Bytes past the end count as zeros, as the decoder reads them.
bool JpegHuffmanTablesFit(const std::uint8_t* data, std::size_t size) {
    auto at = [&](std::size_t i) -> std::size_t { return i < size ? data[i] : 0u; };
    for (std::size_t marker = 0; marker + 1 < size; ++marker) {
        if (data[marker] != 0xFF || data[marker + 1] != 0xC4) continue;
        std::size_t p = marker + 4;
        std::size_t left = at(marker + 2) << 8 | at(marker + 3);
        left = left > 2 ? left - 2 : 0;
        while (left > 0 && p < size) {
            std::size_t codes = 0;
            for (std::size_t i = 1; i <= 16; ++i) codes += at(p + i);
            if (codes > 256) return false;
            const std::size_t table = 17 + codes;
            if (table >= left) break;
            left -= table;
            p += table;
        }
    }
    return true;
}

// Whether the pixels a JPEG, PNG or TGA header declares could come from
// the bytes present. An uncompressed TGA needs all of its pixel bytes.
bool CompressedPixelsPlausible(const std::uint8_t* data, std::size_t size) {
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels)) return false;
    if (width < 1 || width > kMaxImageSide || height < 1 || height > kMaxImageSide) return false;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool jpeg = IsJpeg(data, size);
    const bool png = IsPng(data, size);
    if (!jpeg && !png && size >= 3 && data[2] >= 1 && data[2] <= 3) {
        // Uncompressed TGA (image types 1 to 3): every pixel is stored.
        const std::size_t bytesPerPixel = size >= 17 ? (data[16] + 7u) / 8u : 1u;
        return pixels <= size / (bytesPerPixel ? bytesPerPixel : 1u);
    }
    return pixels <= size * kMaxPixelsPerFileByte;
}

}  // namespace

bool DecodeImage(const std::uint8_t* data, std::size_t size, RgbImage& image) {
    image = RgbImage();
    if (!data || size == 0 || size > static_cast<std::size_t>(0x7FFFFFFF)) return false;
    // Checked before the decoder reads even the header.
    if (IsJpeg(data, size) && !JpegHuffmanTablesFit(data, size)) return false;
    if (IsPng(data, size) && !PngDataChunksFit(data, size)) return false;
    if (IsBmp(data, size) ? !PixelDataPresent(data, size) : !CompressedPixelsPlausible(data, size))
        return false;
    int width = 0, height = 0, channels = 0;
    // Decoded top row first; flipped below so that no global decoder state
    // changes (the decoder's flip switch is process-wide).
    std::unique_ptr<stbi_uc, StbFree> decoded(
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, kRgb));
    if (!decoded || width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kRgb;
    const std::size_t total = rowBytes * static_cast<std::size_t>(height);
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[total]);
    if (!pixels) return false;
    for (int row = 0; row < height; ++row) {
        const std::size_t from = static_cast<std::size_t>(height - 1 - row) * rowBytes;
        std::memcpy(pixels.get() + static_cast<std::size_t>(row) * rowBytes, decoded.get() + from, rowBytes);
    }
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return true;
}

bool CanOpenForReading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool ReadImageFile(const std::string& path, RgbImage& image) {
    image = RgbImage();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    std::unique_ptr<std::uint8_t[]> bytes;
    bool ok = length > 0 && static_cast<unsigned long>(length) <= kMaxImageFileBytes &&
              std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)]);
        ok = bytes && std::fread(bytes.get(), 1, static_cast<std::size_t>(length), file) ==
                          static_cast<std::size_t>(length);
    }
    std::fclose(file);
    return ok && DecodeImage(bytes.get(), static_cast<std::size_t>(length), image);
}

}  // namespace zelvaner
