// Image decoding and the texture loading of ZelvanerSet(1).
#include <cctype>
#include <cstring>

#include <zelvans/overlay2d.h>

#include "image.h"
#include "renderer_fixture.h"

namespace zelvaner::testing {
namespace {

// A bottom-up 24-bit BMP whose pixel (x, y), y from the bottom, is
// (x * 40, y * 40, 200).
std::vector<unsigned char> GradientBmp(int width, int height, bool topDown) {
    std::vector<unsigned char> file = SolidBmp(width, height, 0, 0, 0);
    const int rowBytes = (width * 3 + 3) & ~3;
    if (topDown) {
        const std::uint32_t negative = static_cast<std::uint32_t>(-height);
        for (int i = 0; i < 4; ++i) file[22 + i] = static_cast<unsigned char>(negative >> (8 * i));
    }
    for (int y = 0; y < height; ++y) {
        const int stored = topDown ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &file[54 + static_cast<std::size_t>(stored * rowBytes + x * 3)];
            p[0] = 200;
            p[1] = static_cast<unsigned char>(y * 40);
            p[2] = static_cast<unsigned char>(x * 40);
        }
    }
    return file;
}

// An 8-bit palettised bottom-up BMP: palette entry i is (i, 255 - i, 7);
// pixel (x, y) uses entry x + 2y.
std::vector<unsigned char> PalettedBmp(int width, int height) {
    const int rowBytes = (width + 3) & ~3;
    const std::size_t offset = 54 + 256 * 4;
    std::vector<unsigned char> file(offset + static_cast<std::size_t>(rowBytes * height), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, static_cast<std::uint32_t>(offset));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    file[26] = 1;
    file[28] = 8;
    put32(46, 256);
    for (int i = 0; i < 256; ++i) {
        file[54 + 4 * i] = 7;                                        // blue
        file[54 + 4 * i + 1] = static_cast<unsigned char>(255 - i);  // green
        file[54 + 4 * i + 2] = static_cast<unsigned char>(i);        // red
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            file[offset + static_cast<std::size_t>(y * rowBytes + x)] = static_cast<unsigned char>(x + 2 * y);
    }
    return file;
}

const std::uint8_t* PixelOf(const RgbImage& image, int x, int y) {
    return image.pixels.get() + 3 * (static_cast<std::size_t>(y) * image.width + x);
}

using RgbImageBytes = std::vector<std::uint8_t>;

// The pixels decoded from the first `length` bytes of `file` (copied into an
// exact-size buffer, so a read past the end shows), or nothing when refused.
RgbImageBytes DecodedBytes(const std::vector<unsigned char>& file, std::size_t length) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[length]);
    std::memcpy(copy.get(), file.data(), length);
    RgbImage image;
    if (!DecodeImage(copy.get(), length, image)) return {};
    const std::size_t bytes =
        3 * static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    return RgbImageBytes(image.pixels.get(), image.pixels.get() + bytes);
}

TEST(BmpDecoding, RowsComeBottomFirstTightlyPackedWhateverTheStoredOrder) {
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        const auto file = GradientBmp(3, 5, topDown);  // 9-byte rows, padded to 12 in the file
        RgbImage image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 5);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* p = PixelOf(image, x, y);
                EXPECT_EQ(p[0], x * 40);
                EXPECT_EQ(p[1], y * 40);
                EXPECT_EQ(p[2], 200);
            }
        }
    }
}

TEST(BmpDecoding, PalettisedImagesExpandToRgb) {
    const auto file = PalettedBmp(5, 3);
    RgbImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image));
    const std::uint8_t* p = PixelOf(image, 4, 2);  // entry 8
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(p[1], 247);
    EXPECT_EQ(p[2], 7);
}

TEST(BmpDecoding, EveryTruncationAndNonBmpIsRefusedCleanly) {
    const auto file = GradientBmp(3, 5, false);
    for (std::size_t length = 0; length < 54; ++length) {
        // A fresh exact-size copy, so that a read past the end is caught.
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[length + 1]);
        std::memcpy(copy.get(), file.data(), length);
        RgbImage image;
        EXPECT_FALSE(DecodeImage(copy.get(), length, image)) << "length " << length;
        EXPECT_EQ(image.pixels, nullptr);
    }
    for (std::size_t length = 54; length < file.size(); ++length) {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[length]);
        std::memcpy(copy.get(), file.data(), length);
        RgbImage image;
        DecodeImage(copy.get(), length, image);  // may decode a partial image; must not read past the end
    }
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13};
    RgbImage image;
    EXPECT_FALSE(DecodeImage(png, sizeof png, image));
    std::vector<unsigned char> huge = GradientBmp(3, 5, false);
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF;
    huge[21] = 0x00;  // 16 million pixels wide
    EXPECT_FALSE(DecodeImage(huge.data(), huge.size(), image));
}

// A header that declares many pixels but brings none must be refused before
// any image is made: such files cost the decoder a full-size image filled
// from nothing.
TEST(BmpDecoding, PixelsTheHeaderDeclaresMustBeInTheFile) {
    auto put = [](std::vector<unsigned char>& file, std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    // Only the headers: width x height, the given header size and bit depth.
    auto headerOnly = [&](std::uint32_t headerBytes, std::int32_t width, std::int32_t height, int bits,
                          std::size_t length) {
        std::vector<unsigned char> file(length, 0);
        file[0] = 'B';
        file[1] = 'M';
        put(file, 10, static_cast<std::uint32_t>(14 + headerBytes), 4);
        put(file, 14, headerBytes, 4);
        const bool core = headerBytes == 12;
        put(file, 18, static_cast<std::uint32_t>(width), core ? 2 : 4);
        put(file, core ? 20 : 22, static_cast<std::uint32_t>(height), core ? 2 : 4);
        put(file, core ? 22 : 26, 1, 2);
        put(file, core ? 24 : 28, static_cast<std::uint32_t>(bits), 2);
        return file;
    };
    std::vector<unsigned char> found = headerOnly(108, 8192, 8192, 8, 31);  // as a fuzzer found it
    put(found, 10, 79, 4);
    const std::vector<std::vector<unsigned char>> cases = {
        found,
        headerOnly(40, 8192, 8192, 24, 54),
        headerOnly(40, 8192, -8192, 24, 54),
        headerOnly(40, 8192, 8192, 32, 54 + 4096),
        headerOnly(12, 8192, 8192, 24, 26),
        headerOnly(124, 8192, 8192, 16, 138),
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        RgbImage image;
        EXPECT_FALSE(DecodeImage(cases[i].data(), cases[i].size(), image)) << "case " << i;
        EXPECT_EQ(image.pixels, nullptr);
    }
    // 1-bit rows of 8192 pixels are 1024 bytes: whole, eight of them decode;
    // one byte short, they do not.
    std::vector<unsigned char> full = headerOnly(40, 8192, 8, 1, 54 + 2 * 4 + 1024u * 8u);
    put(full, 10, 54 + 2 * 4, 4);
    put(full, 46, 2, 4);  // two palette entries, both black
    EXPECT_EQ(DecodedBytes(full, full.size()).size(), 3u * 8192u * 8u);
    EXPECT_TRUE(DecodedBytes(full, full.size() - 1).empty());
}

// Cutting into the pixel rows refuses the file; only the last row's padding
// may be missing, and then every pixel is still decoded.
TEST(BmpDecoding, TruncatedPixelRowsAreRefusedButAMissingFinalPadIsNot) {
    const struct {
        std::vector<unsigned char> file;
        std::size_t lastPad;
    } cases[] = {{GradientBmp(3, 5, false), 3}, {GradientBmp(3, 5, true), 3}, {PalettedBmp(5, 3), 3}};
    for (const auto& c : cases) {
        const RgbImageBytes whole = DecodedBytes(c.file, c.file.size());
        ASSERT_FALSE(whole.empty());
        for (std::size_t length = 54; length <= c.file.size(); ++length) {
            SCOPED_TRACE(length);
            const RgbImageBytes got = DecodedBytes(c.file, length);
            if (length + c.lastPad >= c.file.size()) {
                EXPECT_EQ(got, whole);
            } else {
                EXPECT_TRUE(got.empty());
            }
        }
    }
}

TEST(BmpDecoding, RealFilesFromOtherToolsDecode) {
    const struct {
        const char* path;
        int width, height;
    } files[] = {{"bmp/HS.bmp", 216, 215},
                 {"bmp/floor.bmp", 256, 255},
                 {"ms3d/cash.bmp", 278, 278},
                 {"3ds/phalanx.bmp", 512, 512}};
    for (const auto& f : files) {
        const std::string path = RealTestFile(f.path);
        if (path.empty()) GTEST_SKIP() << "real test data not present: " << f.path;
        RgbImage image;
        ASSERT_TRUE(ReadImageFile(path, image)) << f.path;
        EXPECT_EQ(image.width, f.width) << f.path;
        EXPECT_EQ(image.height, f.height) << f.path;
    }
}

// JPEG, PNG and TGA headers that declare more pixels than the bytes could
// bring, a JPEG Huffman table of more codes than a table holds (the decoder
// would write past it) and a PNG whose image data starts empty are refused
// before decoding.
TEST(ImageDecoding, ImplausibleJpegPngAndTgaHeadersAreRefused) {
    auto be32 = [](std::vector<unsigned char>& out, std::uint32_t v) {
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // A PNG signature and header chunk for 8192 x 8192 RGB, and nothing else.
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    be32(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    be32(png, 8192);
    be32(png, 8192);
    png.insert(png.end(), {8, 2, 0, 0, 0});
    be32(png, 0);  // CRC, not checked by the decoder
    // A TGA header for 8192 x 8192 uncompressed 24-bit pixels with 100 of them.
    std::vector<unsigned char> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0x20, 24, 0};
    tga.resize(tga.size() + 300, 0x80);
    // Start of image, then a Huffman table definition whose counts add up to
    // 16 x 255 codes.
    std::vector<unsigned char> huffman = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00};
    huffman.insert(huffman.end(), 16, 0xFF);
    huffman.resize(huffman.size() + 64, 0);
    // The same behind fill bytes, which the decoder skips before its start
    // marker as before any other.
    std::vector<unsigned char> filledHuffman = {0xFF, 0xFF};
    filledHuffman.insert(filledHuffman.end(), huffman.begin() + 1, huffman.end());
    // A small PNG whose first image data chunk is empty: the decoder would
    // copy it to a buffer it has not made yet.
    std::vector<unsigned char> emptyData(png.begin(), png.begin() + 33);
    for (int i = 16; i < 24; ++i) emptyData[static_cast<std::size_t>(i)] = i % 4 == 3 ? 8 : 0;  // 8 x 8
    be32(emptyData, 0);
    emptyData.insert(emptyData.end(), {'I', 'D', 'A', 'T', 0, 0, 0, 0});
    emptyData.resize(emptyData.size() + 64, 0);
    const std::vector<std::vector<unsigned char>> cases = {png, tga, huffman, filledHuffman, emptyData};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[cases[i].size()]);
        std::memcpy(copy.get(), cases[i].data(), cases[i].size());
        RgbImage image;
        EXPECT_FALSE(DecodeImage(copy.get(), cases[i].size(), image)) << "case " << i;
        EXPECT_EQ(image.pixels, nullptr);
    }
}

class Textures : public RendererTest {
protected:
    Material* AddMaterialNamed(const std::string& file) {
        if (!model_) {
            MeshSpec mesh = QuadMesh(-1, -1, 1, 1, 0);
            mesh.materials.resize(6, EmissiveMaterial(1, 1, 1));
            model_ = AddAnimatedModel(*world_, mesh);
        }
        Material& m = model_->materials[used_++];
        std::snprintf(m.textureFile, sizeof m.textureFile, "%s", file.c_str());
        return &m;
    }
    CZelvansModelAnimated* model_ = nullptr;
    int used_ = 0;
};

TEST_F(Textures, EachDistinctFileIsLoadedOnceWhateverItsCase) {
    const std::string path = TempPath("Shared.bmp");
    ASSERT_TRUE(WriteFileBytes(path, SolidBmp(4, 4, 1, 2, 3)));
    std::string upper = path;
    for (std::size_t i = upper.size() - 10; i < upper.size(); ++i)
        upper[i] = static_cast<char>(std::toupper(upper[i]));
    Material* a = AddMaterialNamed(path);
    Material* b = AddMaterialNamed(upper);  // no such file on a case-sensitive disk; shares a's texture
    Material* none = AddMaterialNamed("");
    ASSERT_EQ(plugin_->Set(ZELVANER_SET_TEXTURES, nullptr), 0u);
    EXPECT_GT(a->textureId, 0);
    EXPECT_EQ(b->textureId, a->textureId);
    EXPECT_EQ(none->textureId, -1);
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(a->textureId)));
}

TEST_F(Textures, PixelsReachOpenGlBottomRowFirstWithOddRowLengths) {
    const std::string path = TempPath("gradient.bmp");
    ASSERT_TRUE(WriteFileBytes(path, GradientBmp(3, 5, true)));
    Material* m = AddMaterialNamed(path);
    plugin_->Set(ZELVANER_SET_TEXTURES, nullptr);
    ASSERT_GT(m->textureId, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m->textureId));
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 5);
    std::vector<GLubyte> texels(3 * 5 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) {
            const GLubyte* p = &texels[3 * (y * 3 + x)];
            EXPECT_EQ(p[0], x * 40);
            EXPECT_EQ(p[1], y * 40);
        }
    }
    GLint wrap = 0, filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(filter, GL_LINEAR);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);  // restored
}

TEST_F(Textures, MissingFileIsLookedUpByBaseNameInTheDirectoryWithOrWithoutItsSeparator) {
    const std::string path = TempPath("fallback.bmp");
    ASSERT_TRUE(WriteFileBytes(path, SolidBmp(2, 2, 9, 9, 9)));
    const std::string withSeparator = path.substr(0, path.size() - std::strlen("fallback.bmp"));
    const std::string bare = withSeparator.substr(0, withSeparator.size() - 1);
    Material* windows = AddMaterialNamed("C:\\art\\textures\\fallback.bmp");
    Material* posixStyle = AddMaterialNamed("/no/such/place/FALLBACK.bmp");
    for (const std::string& directory : {withSeparator, bare}) {
        ASSERT_EQ(plugin_->Set(ZELVANER_SET_TEXTURES, const_cast<char*>(directory.c_str())), 0u) << directory;
        EXPECT_GT(windows->textureId, 0) << directory;
        EXPECT_GT(posixStyle->textureId, 0) << directory;  // its base name differs only in letter case
    }
}

TEST_F(Textures, AFileFoundNowhereIsReportedAndItsMaterialsHoldZero) {
    const std::string path = TempPath("found.bmp");
    ASSERT_TRUE(WriteFileBytes(path, SolidBmp(2, 2, 9, 9, 9)));
    Material* found = AddMaterialNamed(path);
    Material* nowhere = AddMaterialNamed("C:\\art\\missing.bmp");
    Material* none = AddMaterialNamed("");
    char directory[] = "/no/such/folder";
    EXPECT_EQ(plugin_->Set(ZELVANER_SET_TEXTURES, directory), ZELVANER_FAIL);
    EXPECT_GT(found->textureId, 0);
    EXPECT_EQ(nowhere->textureId, 0);
    EXPECT_EQ(none->textureId, -1);
}

TEST_F(Textures, UndecodableFilesGiveTextureZero) {
    const std::string garbage = TempPath("garbage.bmp");
    ASSERT_TRUE(WriteFileBytes(garbage, {'B', 'M', 1, 2, 3}));
    Material* m = AddMaterialNamed(garbage);
    EXPECT_EQ(plugin_->Set(ZELVANER_SET_TEXTURES, nullptr), ZELVANER_FAIL);
    EXPECT_EQ(m->textureId, 0);
}

TEST_F(Textures, ReloadingDeletesTheModelTexturesAndMakesNewOnes) {
    const std::string path = TempPath("again.bmp");
    ASSERT_TRUE(WriteFileBytes(path, SolidBmp(2, 2, 5, 5, 5)));
    Material* m = AddMaterialNamed(path);
    plugin_->Set(ZELVANER_SET_TEXTURES, nullptr);
    const GLuint first = static_cast<GLuint>(m->textureId);
    plugin_->Set(ZELVANER_SET_TEXTURES, nullptr);
    const GLuint second = static_cast<GLuint>(m->textureId);
    EXPECT_NE(first, second);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_TRUE(glIsTexture(second));
}

TEST_F(Textures, RealBmpsLoadAsTextures) {
    const char* files[] = {"bmp/HS.bmp", "bmp/floor.bmp", "ms3d/cash.bmp", "3ds/phalanx.bmp"};
    std::vector<Material*> materials;
    for (const char* f : files) {
        const std::string path = RealTestFile(f);
        if (path.empty()) GTEST_SKIP() << "real test data not present: " << f;
        materials.push_back(AddMaterialNamed(path));
    }
    plugin_->Set(ZELVANER_SET_TEXTURES, nullptr);
    for (const Material* m : materials) EXPECT_GT(m->textureId, 0) << m->textureFile;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace zelvaner::testing
