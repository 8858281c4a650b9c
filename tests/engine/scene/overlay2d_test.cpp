/*
 * Builds CZelvans2DObject instances from a _TWOD_OBJECT_PROP record and checks what the
 * constructor copies and derives, then drives Start, Advance, Stop, Show and Hide against the fake
 * platform's tick counter. Record keeps the arrays the prop points to as its own fields. Advance
 * interpolates alpha and rectangle from startTime over duration milliseconds, hides the object
 * once the elapsed time passes duration, and returns ZELVANS_FAIL while hidden. The last test
 * fills a CZelvansWorld up to MAX_TWOD_OBJECTS and runs the objects through the world's start and
 * advance calls.
 */
#include <zelvans/overlay2d.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include <string>

#include "fake_platform.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

// The prop's pointer fields refer to these arrays, so a Record must stay in scope while its prop
// is read; tests repoint or change single prop fields before constructing.
struct Record {
    float start[4] = {0, 0, 100, 50};
    float end[4] = {100, 200, 300, 250};
    float rgb[3] = {0.25f, 0.5f, 0.75f};
    const char* textures[2] = {"Title.bmp", "Other.bmp"};
    _TWOD_OBJECT_PROP prop{};

    Record() {
        prop.name = "title";
        prop.textureNames = textures;
        prop.numTextures = 2;
        prop.startRect = start;
        prop.endRect = end;
        prop.startAlpha = 0.0f;
        prop.endAlpha = 1.0f;
        prop.duration = 1000.0f;
        prop.color = rgb;
        prop.userData = 77;
        // The default record has differing alphas, differing rectangles and two textures, so the
        // constructor adds no flag of its own and the flags stay exactly TWOD_OUTLINE.
        prop.flags = TWOD_OUTLINE;
    }
};

TEST(TwoDObject, ConstructionFromARecord) {
    Record r;
    // The float duration becomes a whole number of milliseconds, the three colour floats fill x, y
    // and z with w left at 0, and the object starts hidden until Start.
    CZelvans2DObject object(&r.prop);
    EXPECT_STREQ(object.name, "title");
    EXPECT_EQ(object.numTextures, 2u);
    ASSERT_NE(object.textures, nullptr);
    EXPECT_STREQ(object.textures[1].textureFile, "Other.bmp");
    EXPECT_EQ(object.currentTexture, 0u);
    EXPECT_EQ(object.duration, 1000u);
    EXPECT_EQ(object.userData, 77u);
    EXPECT_EQ(object.flags, TWOD_OUTLINE);  // textured, blended, moving
    EXPECT_FLOAT_EQ(object.color.y, 0.5f);
    EXPECT_FLOAT_EQ(object.color.w, 0.0f);
    EXPECT_FALSE(object.visible);
}

TEST(TwoDObject, FlagsAddedByTheConstructor) {
    struct Case {
        float startAlpha, endAlpha;
        bool sameRect;
        unsigned textures;
        std::uint32_t flags;
    };
    // Equal alphas of 1 add TWOD_OPAQUE, and an end of 0.999 is enough to drop it; equal alphas of
    // 0.5 give no TWOD_OPAQUE, only TWOD_FIXED_RECT from the shared rectangle; zero textures add
    // TWOD_UNTEXTURED and leave textures null.
    const Case cases[] = {
        {1.0f, 1.0f, false, 1, TWOD_OPAQUE},
        {1.0f, 0.999f, false, 1, 0},
        {0.5f, 0.5f, true, 1, TWOD_FIXED_RECT},
        {1.0f, 1.0f, true, 0, TWOD_UNTEXTURED | TWOD_OPAQUE | TWOD_FIXED_RECT},
    };
    for (const Case& c : cases) {
        Record r;
        r.prop.startAlpha = c.startAlpha;
        r.prop.endAlpha = c.endAlpha;
        r.prop.numTextures = c.textures;
        // TWOD_LIT is set before construction so each expectation shows the constructor ORs its
        // flags into the given ones rather than replacing them.
        r.prop.flags = TWOD_LIT;
        // Pointing endRect at the start array makes both rectangles equal.
        if (c.sameRect) r.prop.endRect = r.start;
        CZelvans2DObject object(&r.prop);
        EXPECT_EQ(object.flags, c.flags | TWOD_LIT) << c.startAlpha << " " << c.endAlpha;
        if (c.textures == 0) {
            EXPECT_EQ(object.textures, nullptr);
        }
    }
    // -0 and 0 differ as stored bits.
    Record r;
    float negativeZero[4] = {-0.0f, 0, 100, 50};
    r.prop.endRect = negativeZero;
    // The end rectangle differs from the start only by the sign of its first zero, and that alone
    // keeps TWOD_FIXED_RECT off.
    EXPECT_EQ(CZelvans2DObject(&r.prop).flags & TWOD_FIXED_RECT, 0u);
}

TEST(TwoDObject, AlphaAndRectangleInterpolateThenHide) {
    ScopedFakePlatform platform;
    Record r;
    CZelvans2DObject object(&r.prop);
    // Start reads the clock for startTime, so the tick is set first; Advance before Start fails
    // because the object is still hidden.
    platform->ticks = 5000;
    EXPECT_EQ(object.Advance(), ZELVANS_FAIL);  // hidden before Start
    EXPECT_EQ(object.Start(), ZELVANS_OK);
    EXPECT_TRUE(object.visible);
    EXPECT_EQ(object.startTime, 5000u);

    // 250 of 1000 ms gives a fraction of 0.25, so alpha is 0 + 0.25 and the rectangle is start +
    // 0.25 x (end - start): 25, 50, 100 + 50 = 150, 50 + 50 = 100.
    platform->ticks = 5250;
    EXPECT_EQ(object.Advance(), ZELVANS_OK);
    EXPECT_FLOAT_EQ(object.alpha, 0.25f);
    const float expected[4] = {25.0f, 50.0f, 150.0f, 100.0f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(object.rect[i], expected[i]);

    platform->ticks = 6000;  // exactly the duration: still shown, at the end
    EXPECT_EQ(object.Advance(), ZELVANS_OK);
    EXPECT_TRUE(object.visible);
    EXPECT_FLOAT_EQ(object.alpha, 1.0f);
    EXPECT_FLOAT_EQ(object.rect[2], 300.0f);

    // One millisecond past the duration Advance still returns OK for the frame in which it hides
    // the object; only the following call fails.
    platform->ticks = 6001;
    EXPECT_EQ(object.Advance(), ZELVANS_OK);
    EXPECT_FALSE(object.visible);
    EXPECT_FLOAT_EQ(object.alpha, 1.0f);  // keeps its last values
    EXPECT_EQ(object.Advance(), ZELVANS_FAIL);

    // Start restarts from the beginning.
    object.Start();
    EXPECT_FLOAT_EQ(object.alpha, 0.0f);
    EXPECT_FLOAT_EQ(object.rect[0], 0.0f);
}

TEST(TwoDObject, TickCountWrapIsHarmless) {
    ScopedFakePlatform platform;
    Record r;
    CZelvans2DObject object(&r.prop);
    // 0xFFFFFF00 sits 256 below 2^32, so 500 ms later the counter reads 244; unsigned subtraction
    // 244 - 0xFFFFFF00 still yields 500, half of the 1000 ms duration.
    platform->ticks = 0xFFFFFF00u;
    object.Start();
    platform->ticks = 0xFFFFFF00u + 500u;  // wraps past zero
    EXPECT_EQ(object.Advance(), ZELVANS_OK);
    EXPECT_TRUE(object.visible);
    EXPECT_FLOAT_EQ(object.alpha, 0.5f);
}

TEST(TwoDObject, FixedRectangleAndNoDuration) {
    ScopedFakePlatform platform;
    Record r;
    r.prop.endRect = r.start;
    // A zero duration means no animation: Advance neither hides the object nor moves alpha off
    // startAlpha.
    r.prop.duration = 0.0f;
    CZelvans2DObject object(&r.prop);
    object.Start();
    platform->ticks = 100000;
    EXPECT_EQ(object.Advance(), ZELVANS_OK);
    EXPECT_TRUE(object.visible);  // no animation: shown until Stop or Hide
    EXPECT_FLOAT_EQ(object.alpha, 0.0f);
    object.Stop();
    EXPECT_FALSE(object.visible);
    object.Show();
    EXPECT_TRUE(object.visible);
    object.Hide();
    EXPECT_FALSE(object.visible);

    Record moving;
    moving.prop.endRect = moving.start;  // fixed, but animating alpha
    CZelvans2DObject fixed(&moving.prop);
    platform->ticks = 0;
    fixed.Start();
    // Overwriting the rectangle after Start shows that Advance skips rectangle interpolation when
    // TWOD_FIXED_RECT is set, while alpha still runs: 500 of 1000 ms gives 0.5.
    fixed.rect[0] = 42.0f;
    platform->ticks = 500;
    fixed.Advance();
    EXPECT_FLOAT_EQ(fixed.rect[0], 42.0f);
    EXPECT_FLOAT_EQ(fixed.alpha, 0.5f);
}

TEST(TwoDObject, OddDurationsAndNullFields) {
    Record r;
    r.prop.duration = -5.0f;
    // A negative duration clamps to 0.
    EXPECT_EQ(CZelvans2DObject(&r.prop).duration, 0u);
    r.prop.duration = 1e20f;
    // A duration beyond the unsigned range clamps to its maximum.
    EXPECT_EQ(CZelvans2DObject(&r.prop).duration, 0xFFFFFFFFu);
    r.prop.duration = 2.9f;
    // Fractions are dropped: 2.9 ms becomes 2.
    EXPECT_EQ(CZelvans2DObject(&r.prop).duration, 2u);

    // An all-zero prop: null name, null texture names and null rectangles.
    _TWOD_OBJECT_PROP bare{};
    bare.numTextures = 1;  // names missing: an empty file name
    CZelvans2DObject object(&bare);
    EXPECT_STREQ(object.name, "");
    ASSERT_NE(object.textures, nullptr);
    EXPECT_STREQ(object.textures[0].textureFile, "");
    // Missing rectangles count as a fixed rectangle.
    EXPECT_EQ(object.flags & TWOD_FIXED_RECT, TWOD_FIXED_RECT);

    const std::string longName(80, 'z');
    r.prop.name = longName.c_str();
    // A name longer than the object's buffer is cut to 63 characters.
    EXPECT_EQ(std::string(CZelvans2DObject(&r.prop).name), std::string(63, 'z'));
}

TEST(TwoDObject, ChangeTexture) {
    Record r;
    CZelvans2DObject object(&r.prop);
    // Texture names match without regard to case, and currentTexture becomes the index of the
    // match, here 1.
    EXPECT_EQ(object.ChangeTexture("other.BMP"), ZELVANS_OK);
    EXPECT_EQ(object.currentTexture, 1u);
    // An unknown name fails and keeps the current index.
    EXPECT_EQ(object.ChangeTexture("third.bmp"), ZELVANS_FAIL);
    EXPECT_EQ(object.currentTexture, 1u);
    r.prop.numTextures = 0;
    CZelvans2DObject plain(&r.prop);
    // With no textures every name fails.
    EXPECT_EQ(plain.ChangeTexture("Title.bmp"), ZELVANS_FAIL);
}

TEST(WorldTwoD, AddStartAdvanceAndCapacity) {
    ScopedFakePlatform platform;
    CZelvansWorld world;
    Record r;
    CZelvans2DObject* first = nullptr;
    // The out parameter receives the stored object; later calls pass null to show it is optional.
    ASSERT_EQ(world.Add2DObject(&r.prop, &first), ZELVANS_OK);
    ASSERT_NE(first, nullptr);
    for (unsigned i = 1; i < MAX_TWOD_OBJECTS; ++i)
        ASSERT_EQ(world.Add2DObject(&r.prop, nullptr), ZELVANS_OK);
    CZelvans2DObject* extra = nullptr;
    // When every slot is taken the call fails, leaves the out pointer untouched and keeps the
    // count at the maximum.
    EXPECT_EQ(world.Add2DObject(&r.prop, &extra), ZELVANS_FAIL);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(world.numTwoDObjects, MAX_TWOD_OBJECTS);
    // A null prop is refused.
    EXPECT_EQ(world.Add2DObject(nullptr, nullptr), ZELVANS_FAIL);

    platform->ticks = 1000;
    // Whatever the mask, the world's per-frame operations reach 2D objects.
    EXPECT_EQ(world.StartAllAnimation(0), ZELVANS_OK);
    for (unsigned i = 0; i < MAX_TWOD_OBJECTS; ++i) {
        EXPECT_TRUE(world.twoDObjects[i]->visible) << i;
        EXPECT_EQ(world.twoDObjects[i]->startTime, 1000u);
    }
    platform->ticks = 1500;
    EXPECT_EQ(world.AdvanceAllAnimation(0), ZELVANS_OK);
    // 500 ms into a 1000 ms fade gives 0.5 for the first object and for a later slot alike.
    EXPECT_FLOAT_EQ(first->alpha, 0.5f);
    EXPECT_FLOAT_EQ(world.twoDObjects[15]->alpha, 0.5f);
}

}  // namespace
