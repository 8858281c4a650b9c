// The test host of the renderer plug-in: a context on Mesa (headless EGL; WGL
// on a hidden window on Windows), the plug-in loaded at run time, a fresh
// world per test, and helpers to build small scenes and to read back pixels,
// matrices and recorded primitives.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <GL/gl.h>

#include <zelvaner/loader.h>
#include <zelvaner/zelvaner.h>
#include <zelvans/camera.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "test_paths.h"

namespace zelvaner::testing {

using ::zelvans::testing::RealTestFile;
using ::zelvans::testing::TempPath;
using ::zelvans::testing::WriteFileBytes;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The entry points of the loaded plug-in.
using Plugin = ::zelvaner::Plugin;

// Loads the plug-in once per process; null (with the reason) when it cannot.
const Plugin* LoadPlugin(std::string* error);

// A compatibility-profile context on an 800 x 600 pbuffer (on Windows the
// back buffer of a hidden 800 x 600 window), made current.
class GlContext {
public:
    bool Open(std::string* error);
    void Close();
    ~GlContext() { Close(); }

private:
    void* context_ = nullptr;  // the platform's context, null when closed
};

struct Rgb {
    int r, g, b;
};
// Colour of the pixel at (x, y), origin bottom left, components 0..255.
Rgb PixelAt(int x, int y);
// Whether every component is within `tolerance` of the expected one.
::testing::AssertionResult ColourNear(const Rgb& actual, const Rgb& expected, int tolerance = 3);

// One primitive recorded in feedback mode: its kind and its vertices in
// window coordinates (x, y, z) with their colour.
struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
};
struct FeedbackPrimitive {
    GLenum token;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, GL_POINT_TOKEN, ...
    std::vector<FeedbackVertex> vertices;
};
// Runs `draw` in feedback mode and returns what OpenGL would have rasterised.
template <typename Draw>
std::vector<FeedbackPrimitive> Record(Draw draw);
std::vector<FeedbackPrimitive> ParseFeedback(const std::vector<GLfloat>& buffer, GLint count);
std::size_t CountTokens(const std::vector<FeedbackPrimitive>& primitives, GLenum token);
std::size_t CountLines(const std::vector<FeedbackPrimitive>& primitives);

// Matrices as OpenGL holds them (column-major) and a point through them.
struct Mat4 {
    GLfloat m[16];
};
Mat4 CurrentMatrix(GLenum which);
// The point (x, y, z, 1) times `matrix`, as OpenGL applies it.
void Apply(const Mat4& matrix, const float in[3], float out[3]);

// A small model to draw: triangles in the x-y plane facing +z.
struct MeshSpec {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    // Triangle ranges of each group: group g holds triangles groupStart[g]..
    std::vector<std::uint32_t> groupStart;
    // Material index of each group (255 = none).
    std::vector<std::uint8_t> groupMaterial;
    std::vector<Material> materials;
};
// Builds an animated model the way the engine's readers fill one (arrays from
// new[]); unskinned (joint index 255) so that vertices stand at their
// locations. The world takes it over in the next free slot.
CZelvansModelAnimated* AddAnimatedModel(CZelvansWorld& world, const MeshSpec& mesh);
// A quad from (x0, y0) to (x1, y1) at depth z, facing +z, as two triangles.
MeshSpec QuadMesh(float x0, float y0, float x1, float y1, float z);
// A material that shows `colour` whatever the lights (emissive only).
Material EmissiveMaterial(float r, float g, float b);

// A 24-bit bottom-up BMP of one colour, width x height.
std::vector<unsigned char> SolidBmp(int width, int height, unsigned char r, unsigned char g, unsigned char b);

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A camera of `kind` sized 800 x 600 with field of view 45, near 1, far
    // 1000, pan scale 1 and (trackball) distance scale 1.
    CZelvansCamera* AddCamera(unsigned kind);
    // A light whose ambient part, with the default global ambient, makes
    // colour-material surfaces show exactly their colour; uploaded.
    void AddFullAmbientLight();
    // Resize with the overlay flag, then one frame.
    void ResizeAndRender(CZelvansCamera* camera, unsigned view, unsigned flags);

    const Plugin* plugin_ = nullptr;
    CZelvansWorld* world_ = nullptr;
    GlContext context_;
};

// The front orthographic view (view 2) of an orthographic camera, cleared to
// black, lighting on with no lights: a model shows its material's emission.
class FrontViewTest : public RendererTest {
protected:
    void SetUp() override;
    // One frame of the front view.
    void Frame(unsigned flags);

    CZelvansCamera* camera_ = nullptr;
};
// Window pixel of the world point (x, y) in the front view at 800 x 600 with
// E 100: 400 + x / 70.175 * 400, 300 + y / 52.632 * 300.
int ScreenX(float x);
int ScreenY(float y);

template <typename Draw>
std::vector<FeedbackPrimitive> Record(Draw draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint count = glRenderMode(GL_RENDER);
    return ParseFeedback(buffer, count);
}

}  // namespace zelvaner::testing
