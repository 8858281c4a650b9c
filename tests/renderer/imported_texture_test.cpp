// Imported models drawn with their textures: texture coordinates of a
// MilkShape file, and textures stored as BMP, JPEG, PNG and TGA.
#include <cstring>
#include <functional>

#include <zelvans/world.h>

#include "../engine/formats/ms3d_fixture.h"
#include "renderer_fixture.h"

// The image writer (compiled in stb_image_write_impl.cpp).
#include <stb/stb_image_write.h>

namespace zelvaner::testing {
namespace {

// The four quadrants of the test image as a viewer sees it.
const Rgb kTopLeft{255, 0, 0};
const Rgb kTopRight{0, 255, 0};
const Rgb kBottomLeft{0, 0, 255};
const Rgb kBottomRight{255, 255, 255};

// side x side RGB pixels, top row first (as image files store them).
std::vector<unsigned char> QuadrantPixels(int side) {
    std::vector<unsigned char> rgb;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const bool top = y < side / 2, left = x < side / 2;
            const Rgb& c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
            rgb.push_back(static_cast<unsigned char>(c.r));
            rgb.push_back(static_cast<unsigned char>(c.g));
            rgb.push_back(static_cast<unsigned char>(c.b));
        }
    }
    return rgb;
}

// A 24-bit bottom-up BMP of the quadrant image.
std::vector<unsigned char> QuadrantBmp(int side) {
    std::vector<unsigned char> file = SolidBmp(side, side, 0, 0, 0);
    const std::vector<unsigned char> rgb = QuadrantPixels(side);
    const int rowBytes = (side * 3 + 3) & ~3;
    for (int y = 0; y < side; ++y) {
        const int stored = side - 1 - y;  // bottom row first in the file
        for (int x = 0; x < side; ++x) {
            const unsigned char* from = &rgb[3 * static_cast<std::size_t>(y * side + x)];
            unsigned char* to = &file[54 + static_cast<std::size_t>(stored * rowBytes + x * 3)];
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return file;
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The quadrant image encoded by the image writer: "png", "jpg" or "tga".
std::vector<unsigned char> EncodedQuadrants(const std::string& format, int side) {
    const std::vector<unsigned char> rgb = QuadrantPixels(side);
    std::vector<unsigned char> out;
    if (format == "png") stbi_write_png_to_func(AppendBytes, &out, side, side, 3, rgb.data(), side * 3);
    if (format == "jpg") stbi_write_jpg_to_func(AppendBytes, &out, side, side, 3, rgb.data(), 95);
    if (format == "tga") stbi_write_tga_to_func(AppendBytes, &out, side, side, 3, rgb.data());
    return out;
}

// A MilkShape quad from (-20, -20) to (20, 20) facing the front camera,
// textured whole: the file's t counts from the image's top row, so the
// top-left corner has (s, t) = (0, 0).
animtest::Ms3dRecipe TexturedQuad(const std::string& texture) {
    animtest::Ms3dRecipe s;
    s.vertices = {{-20, -20, 0, -1}, {20, -20, 0, -1}, {20, 20, 0, -1}, {-20, 20, 0, -1}};
    const animtest::Ms3dRecipe::C bottomLeft{{0, 0, 1}, 0, 1}, bottomRight{{0, 0, 1}, 1, 1},
        topRight{{0, 0, 1}, 1, 0}, topLeft{{0, 0, 1}, 0, 0};
    s.triangles = {{0, 1, 2}, {0, 2, 3}};
    s.corners = {{bottomLeft, bottomRight, topRight}, {bottomLeft, topRight, topLeft}};
    s.groups = {{"quad", {0, 1}, 0}};
    s.materials = {texture};
    return s;
}

class ImportedTextures : public FrontViewTest {
protected:
    // Imports the quad through the MilkShape reader with `image` as its
    // texture, shows the material's texture unchanged (white emission), and
    // draws one frame.
    void DrawQuadTexturedWith(const std::string& name, const std::vector<unsigned char>& image) {
        const std::string texture = TempPath(name);
        ASSERT_TRUE(WriteFileBytes(texture, image));
        const std::string model = TempPath("quad.ms3d");
        ASSERT_TRUE(WriteFileBytes(model, animtest::WriteMs3d(TexturedQuad(texture))));
        ASSERT_EQ(world_->AddMilkShapeModel(model.c_str(), 40.0f), ZELVANS_OK);
        auto* quad = static_cast<CZelvansModelAnimated*>(world_->models[world_->numModels - 1]);
        ASSERT_EQ(quad->numMaterials, 1u);
        Material& m = quad->materials[0];
        m.ambient = m.diffuse = m.specular = Vector(0, 0, 0, 1);
        m.emissive = Vector(1, 1, 1, 1);
        ASSERT_EQ(plugin_->Set(ZELVANER_SET_TEXTURES, nullptr), 0u);
        ASSERT_GT(m.textureId, 0) << name << " did not load";
        Frame(RF_GAME | RF_TEXTURES);
    }

    // Each corner of the quad shows the image's corner seen the same way.
    void ExpectQuadrantsInPlace(int tolerance) {
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-10), ScreenY(10)), kTopLeft, tolerance)) << "top left";
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(10), ScreenY(10)), kTopRight, tolerance)) << "top right";
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-10), ScreenY(-10)), kBottomLeft, tolerance)) << "bottom left";
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(10), ScreenY(-10)), kBottomRight, tolerance))
            << "bottom right";
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(30), ScreenY(0)), Rgb{0, 0, 0})) << "beside the quad";
    }
};

TEST_F(ImportedTextures, MilkShapeTextureCoordinatesShowTheImageUpright) {
    DrawQuadTexturedWith("quadrants.bmp", QuadrantBmp(16));
    ExpectQuadrantsInPlace(3);
}

// Every format a model may ship decodes into the same upright image; JPEG
// is lossy, so its colours are only near.
TEST_F(ImportedTextures, JpegPngAndTgaTexturesDraw) {
    const struct {
        const char* format;
        int tolerance;
    } cases[] = {{"png", 3}, {"jpg", 24}, {"tga", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<unsigned char> bytes = EncodedQuadrants(c.format, 32);
        ASSERT_FALSE(bytes.empty());
        DrawQuadTexturedWith(std::string("quadrants.") + c.format, bytes);
        ExpectQuadrantsInPlace(c.tolerance);
        // The next format's quad replaces this one.
        ASSERT_EQ(world_->DeleteModel("quad"), ZELVANS_OK);
    }
}

}  // namespace
}  // namespace zelvaner::testing
