// 2D overlay objects of every kind and text from ZelvanerPrint.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <zelvans/overlay2d.h>

#include "renderer_fixture.h"

namespace zelvaner::testing {
namespace {

class Overlay : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        camera_ = AddCamera(CAMERA_ORTHO);
        ASSERT_EQ(plugin_->Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY), 0u);
    }

    // Half-pixel edges put outline segments on pixel centres.
    CZelvans2DObject* Add(std::uint32_t flags, const float colour[3], float alpha,
                          const char* texture = nullptr) {
        static const float rect[4] = {100.5f, 100.5f, 200.5f, 200.5f};
        const char* names[1] = {texture};
        _TWOD_OBJECT_PROP prop{};
        prop.name = "panel";
        prop.textureNames = texture ? names : nullptr;
        prop.numTextures = texture ? 1 : 0;
        prop.startRect = rect;
        prop.endRect = rect;
        prop.startAlpha = alpha;
        prop.endAlpha = alpha;
        prop.color = colour;
        prop.flags = flags;
        CZelvans2DObject* object = nullptr;
        EXPECT_EQ(world_->Add2DObject(&prop, &object), 0u);
        if (object) object->Start();
        return object;
    }

    // Two game frames: the second is cleared to black.
    void Frames() {
        plugin_->Render(camera_, 2, RF_GAME);
        plugin_->Render(camera_, 2, RF_GAME);
    }

    CZelvansCamera* camera_ = nullptr;
};

const float kRed[3] = {1, 0, 0};
const float kBlue[3] = {0, 0, 1};
const float kGreen[3] = {0, 1, 0};
const float kWhite[3] = {1, 1, 1};

TEST_F(Overlay, OutlineIsDrawnAsItsEdgesOnlyWithItsAlpha) {
    Add(TWOD_OUTLINE | TWOD_UNTEXTURED | TWOD_OPAQUE, kRed, 1.0f, nullptr);
    Frames();
    EXPECT_TRUE(ColourNear(PixelAt(150, 100), Rgb{255, 0, 0}));
    EXPECT_TRUE(ColourNear(PixelAt(200, 150), Rgb{255, 0, 0}));
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(world_->twoDObjects[0]->color.w, 1.0f);
}

TEST_F(Overlay, UntexturedOpaquePanelIsItsColour) {
    Add(0, kBlue, 1.0f);  // the constructor adds untextured and opaque
    ASSERT_EQ(world_->twoDObjects[0]->flags & (TWOD_UNTEXTURED | TWOD_OPAQUE), TWOD_UNTEXTURED | TWOD_OPAQUE);
    Frames();
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{0, 0, 255}));
    EXPECT_TRUE(ColourNear(PixelAt(250, 150), Rgb{0, 0, 0}));
}

TEST_F(Overlay, TexturedOpaquePanelIsItsTextureTintedYellow) {
    const std::string path = TempPath("white.bmp");
    ASSERT_TRUE(WriteFileBytes(path, SolidBmp(8, 8, 255, 255, 255)));
    CZelvans2DObject* object = Add(0, kBlue, 1.0f, path.c_str());
    ASSERT_EQ(plugin_->Set(ZELVANER_SET_TEXTURES, nullptr), 0u);
    ASSERT_GT(object->textures[0].textureId, 0);
    Frames();
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{255, 255, 0}));
}

TEST_F(Overlay, TranslucentPanelAddsItsColourTimesAlpha) {
    Add(0, kGreen, 0.5f);
    Add(TWOD_UNTEXTURED, kGreen, 0.25f);
    Frames();
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{0, 191, 0}, 3));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(Overlay, LitBarIsShadedAndLeavesLightSevenOff) {
    Add(TWOD_LIT, kWhite, 1.0f);
    Frames();
    const Rgb middle = PixelAt(150, 151);
    const Rgb bottom = PixelAt(150, 101);
    EXPECT_GT(middle.r, 100);
    EXPECT_NE(middle.r, bottom.r);  // normals differ across each half: a bevel
    EXPECT_FALSE(glIsEnabled(GL_LIGHT7));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(Overlay, InvisibleObjectsAndEditorFramesDrawNoOverlay) {
    CZelvans2DObject* object = Add(0, kBlue, 1.0f);
    object->Hide();
    Frames();
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{0, 0, 0}));
    object->Show();
    plugin_->Render(camera_, 2, 0);
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{0, 0, 0}));
    plugin_->Render(camera_, 2, RF_GAME);
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{0, 0, 255}));
}

TEST_F(Overlay, OverlaySpaceFollowsTheHostsSizeNotTheViewport) {
    Add(0, kBlue, 1.0f);
    int size[2] = {400, 300};  // half the window: the panel doubles
    ASSERT_EQ(plugin_->Set(ZELVANER_SET_OVERLAY_SIZE, size), 0u);
    // A resize without the overlay flag keeps the host's size.
    ASSERT_EQ(plugin_->Resize(camera_, 0, 0), 0u);
    Frames();
    EXPECT_TRUE(ColourNear(PixelAt(380, 380), Rgb{0, 0, 255}));
    EXPECT_TRUE(ColourNear(PixelAt(150, 150), Rgb{0, 0, 0}));
}

class Text : public Overlay {
protected:
    std::uint32_t CreateFont(const char* face, int size, std::int32_t height = -16) {
        FontRecord record{};
        record.height = height;
        record.weight = 400;
        record.faceName = face;
        return plugin_->Create(ZELVANER_CREATE_FONT, &record, size);
    }

    // Lit pixels of the text colour within the box.
    int CountLit(int x0, int y0, int x1, int y1) {
        std::vector<GLubyte> pixels(static_cast<std::size_t>((x1 - x0) * (y1 - y0) * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int lit = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i + 1] > 200 ? 1 : 0;
        return lit;
    }

    // The bounding box of the lit pixels in the whole frame; empty (right <
    // left) when nothing is lit.
    struct Ink {
        int left = kWidth, bottom = kHeight, right = -1, top = -1;
    };
    Ink FindInk() {
        const std::vector<GLubyte> pixels = Snapshot();
        Ink ink;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4 + 1] <= 200) continue;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y);
                ink.top = std::max(ink.top, y);
            }
        }
        return ink;
    }

    std::vector<GLubyte> Snapshot() {
        std::vector<GLubyte> pixels(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

TEST_F(Text, FontRecordOfTheWrongSizeIsRefused) {
    EXPECT_EQ(CreateFont("Arial", static_cast<int>(sizeof(FontRecord)) - 1), ZELVANER_FAIL);
    EXPECT_EQ(CreateFont("Arial", 56 + 100), ZELVANER_FAIL);
    EXPECT_EQ(plugin_->Create(ZELVANER_CREATE_FONT, nullptr, sizeof(FontRecord)), ZELVANER_FAIL);
}

TEST_F(Text, PrintedTextShowsInItsColourWhereItIsPlaced) {
    const std::uint32_t base = CreateFont("Arial", sizeof(FontRecord));
    ASSERT_NE(base, ZELVANER_FAIL);
    EXPECT_TRUE(glIsList(base));
    EXPECT_TRUE(glIsList(base + 95));
    plugin_->Render(camera_, 2, RF_GAME);
    plugin_->Render(camera_, 2, RF_GAME);
    float green[3] = {0, 1, 0};
    char text[] = "HELLO";
    plugin_->Print(base, 100, 100, green, text);
    const int lit = CountLit(100, 95, 200, 125);
    EXPECT_GT(lit, 40);
    EXPECT_EQ(CountLit(0, 0, 100, 95) + CountLit(220, 0, 800, 600), 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

// A capital stands on the baseline at the print position, starts at its x,
// and is as tall as the record asks: a negative height is the character
// height (the em), a positive one the cell (the face's ascent plus descent),
// so the same number gives smaller capitals when positive. Capitals of the
// usual sans faces are about 0.72 of the em. The same for each face family a
// machine may pick for Arial (a family not installed gives the machine's
// nearest face, which must hold as well).
TEST_F(Text, CapitalsStandAtThePrintPositionInTheRecordsHeight) {
    struct Case {
        std::int32_t height;
        int x, y;
        double minCap, maxCap;  // cap height as a fraction of |height|
    };
    const Case cases[] = {
        {-16, 100, 100, 0.6, 0.8},
        {-32, 300, 200, 0.6, 0.8},
        {-64, 40, 400, 0.6, 0.8},
        {32, 500, 60, 0.5, 0.7},
    };
    float green[3] = {0, 1, 0};
    char text[] = "H";
    for (const char* face : {"Arial", "DejaVu Sans", "Nimbus Sans", "Noto Sans", "Liberation Sans"}) {
        int capOfNegative32 = 0, capOfPositive32 = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << face << ", height " << c.height);
            const std::uint32_t base = CreateFont(face, sizeof(FontRecord), c.height);
            ASSERT_NE(base, ZELVANER_FAIL);
            Frames();
            plugin_->Print(base, c.x, c.y, green, text);
            const Ink ink = FindInk();
            ASSERT_GE(ink.right, ink.left) << "nothing printed";
            const int size = c.height < 0 ? -c.height : c.height;
            const int cap = ink.top - ink.bottom + 1;
            EXPECT_NEAR(ink.bottom, c.y, 1);
            EXPECT_GE(ink.left, c.x);
            EXPECT_LE(ink.left, c.x + size / 4);
            EXPECT_GE(cap, c.minCap * size);
            EXPECT_LE(cap, c.maxCap * size);
            EXPECT_LT(ink.right - ink.left + 1, size);
            if (c.height == -32) capOfNegative32 = cap;
            if (c.height == 32) capOfPositive32 = cap;
        }
        EXPECT_LT(capOfPositive32, capOfNegative32) << face;
    }
}

TEST_F(Text, UnknownFaceFallsBackAndBytesOutsideTheFontAreSkipped) {
    const std::uint32_t base = CreateFont("No Such Face Anywhere", sizeof(FontRecord));
    ASSERT_NE(base, ZELVANER_FAIL);
    float green[3] = {0, 1, 0};
    plugin_->Render(camera_, 2, RF_GAME);
    plugin_->Render(camera_, 2, RF_GAME);
    char plain[] = "AB";
    plugin_->Print(base, 50, 50, green, plain);
    const auto expected = Snapshot();
    plugin_->Render(camera_, 2, RF_GAME);
    char mixed[] =
        "\x01"
        "A\x80\xff"
        "B\n";
    plugin_->Print(base, 50, 50, green, mixed);
    EXPECT_TRUE(Snapshot() == expected);
}

}  // namespace
}  // namespace zelvaner::testing
