// The headless context every off-screen host draws into: its size, its
// buffers and profile, refused sizes, and several contexts on one thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <EGL/egl.h>
#include <GL/gl.h>

#include "fixture_platform.h"
#include "headless_gl.h"

namespace zelvaner::testing {
namespace {

// Each test first calls KeepDriverOnThisThread, which must run before the first context is made.
class HeadlessGl : public ::testing::Test {
protected:
    void SetUp() override { KeepDriverOnThisThread(); }
};

// Four GLints in a row, so glGetIntegerv(GL_VIEWPORT) can fill x, y, width and height through &x.
struct Viewport {
    GLint x, y, width, height;
};
Viewport CurrentViewport() {
    // Starts at −1 so that an unwritten value cannot pass as a size.
    Viewport v{-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, &v.x);
    return v;
}

// Clears to `green` and reads back the top-right pixel's green component.
GLubyte ClearAndReadCorner(int width, int height, float green) {
    glClearColor(0.0f, green, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte rgba[4] = {0, 0, 0, 0};
    // Byte packing, so the single RGBA pixel is read back with no row padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The top-right pixel is inside the buffer only if it really is width × height.
    glReadPixels(width - 1, height - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[1];
}

TEST_F(HeadlessGl, ContextIsCurrentWithBuffersOfItsSizeAndTheCompatibilityProfile) {
    // Includes a 1 × 1 buffer and an odd width smaller than its height.
    const struct { int width, height; } sizes[] = {{1, 1}, {320, 240}, {17, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        std::string error;
        auto context = HeadlessGlContext::Create(size.width, size.height, error);
        ASSERT_NE(context, nullptr) << error;
        EXPECT_EQ(context->Width(), size.width);
        EXPECT_EQ(context->Height(), size.height);
        const Viewport v = CurrentViewport();
        EXPECT_EQ(v.width, size.width);
        EXPECT_EQ(v.height, size.height);
        // Green 1.0 reads back as 255 with 8-bit channels.
        EXPECT_EQ(ClearAndReadCorner(size.width, size.height, 1.0f), 255);
        GLint profile = 0, depthBits = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0);
        EXPECT_EQ(depthBits, 24);
        // Exactly 8 bits a channel, as the frames are read back.
        const GLenum channels[] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS};
        for (GLenum channel : channels) {
            GLint bits = 0;
            glGetIntegerv(channel, &bits);
            EXPECT_EQ(bits, 8) << "channel 0x" << std::hex << channel;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Each context is destroyed at the end of its loop pass, so after the last one nothing is
    // current.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "the last one destroyed, none is current";
}

TEST_F(HeadlessGl, EmptyOrNegativeSizesAreRefusedAndTheCurrentContextStays) {
    std::string error;
    auto current = HeadlessGlContext::Create(64, 32, error);
    ASSERT_NE(current, nullptr) << error;
    const EGLContext before = eglGetCurrentContext();
    // Zero and negative widths and heights; each must fail with the pbuffer message and leave the
    // 64 × 32 context current.
    const struct { int width, height; } sizes[] = {{0, 600}, {800, 0}, {-1, 10}, {10, -600}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        error.clear();
        EXPECT_EQ(HeadlessGlContext::Create(size.width, size.height, error), nullptr);
        EXPECT_NE(error.find("no pbuffer of"), std::string::npos) << error;
        EXPECT_EQ(eglGetCurrentContext(), before);
    }
}

TEST_F(HeadlessGl, MakeCurrentSwitchesContextsAndDestroyingAnotherKeepsTheCurrentOne) {
    std::string error;
    auto wide = HeadlessGlContext::Create(64, 32, error);
    ASSERT_NE(wide, nullptr) << error;
    auto small = HeadlessGlContext::Create(16, 8, error);
    ASSERT_NE(small, nullptr) << error;
    // Creating a context makes it current, so the 16-wide one is current here.
    EXPECT_EQ(CurrentViewport().width, 16) << "the newest is current";

    ASSERT_TRUE(wide->MakeCurrent(error)) << error;
    EXPECT_EQ(CurrentViewport().width, 64);
    EXPECT_EQ(ClearAndReadCorner(64, 32, 1.0f), 255);

    // Destroying a context that is not current must not take this one away.
    small.reset();
    EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(CurrentViewport().width, 64);
    // Clearing to green 0 now reads 0, so drawing still reaches the 64 × 32 buffer after the other
    // context was destroyed.
    EXPECT_EQ(ClearAndReadCorner(64, 32, 0.0f), 0);

    wide.reset();
    // Destroying the current context leaves no context current.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

}  // namespace
}  // namespace zelvaner::testing
