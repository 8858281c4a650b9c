/*
 * Shared helpers for the renderer tests: loading the plug-in once per process, reading pixels and
 * comparing colours, decoding GL feedback buffers, building animated models from simple mesh
 * specs, writing solid BMP files and mapping scene coordinates to window pixels. RendererTest
 * brings up a GL context, then the world, then the plug-in, and tears them down in reverse order.
 * FrontViewTest adds an orthographic camera, pushes the lights to the plug-in and sets a black
 * clear colour, so each frame starts from the same state. Tests reach what SetUp made through
 * plugin_, world_ and camera_.
 */
#include "renderer_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zelvans/light.h>

#include "fixture_platform.h"

namespace zelvaner::testing {

// Function statics hold the table, so the library is opened at most once per process. A failed
// load is not remembered, so the next call tries again, and error is written only on that path.
const Plugin* LoadPlugin(std::string* error) {
    static Plugin plugin{};
    static bool loaded = false;
    if (loaded) return &plugin;
    if (!::zelvaner::LoadPlugin(ZELVANER_PLUGIN_PATH, plugin, *error)) return nullptr;
    loaded = true;  // kept loaded for the life of the process
    return &plugin;
}

// Window coordinates with the origin at the bottom-left, as glReadPixels uses. Alpha is read but
// dropped.
Rgb PixelAt(int x, int y) {
    GLubyte rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Rgb{rgba[0], rgba[1], rgba[2]};
}

::testing::AssertionResult ColourNear(const Rgb& actual, const Rgb& expected, int tolerance) {
    // Each channel is checked on its own. With tolerance 3, (128, 130, 125) is near (128, 128,
    // 128), but (128, 132, 128) is not.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << ") is not near ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// Each vertex is read as seven floats, a 3D position followed by RGBA, so the buffer must have
// been filled in that feedback layout. count is the number of floats written, not the number of
// primitives.
std::vector<FeedbackPrimitive> ParseFeedback(const std::vector<GLfloat>& buffer, GLint count) {
    std::vector<FeedbackPrimitive> out;
    auto readVertex = [&](GLint& i) {
        FeedbackVertex v{};
        v.x = buffer[i];
        v.y = buffer[i + 1];
        v.z = buffer[i + 2];
        v.r = buffer[i + 3];
        v.g = buffer[i + 4];
        v.b = buffer[i + 5];
        v.a = buffer[i + 6];
        i += 7;
        return v;
    };
    for (GLint i = 0; i < count;) {
        FeedbackPrimitive primitive;
        // Tokens arrive as floats in the buffer and are converted back to enums.
        primitive.token = static_cast<GLenum>(buffer[i++]);
        switch (primitive.token) {
            case GL_POINT_TOKEN:
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                primitive.vertices.push_back(readVertex(i));
                break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                primitive.vertices.push_back(readVertex(i));
                primitive.vertices.push_back(readVertex(i));
                break;
            case GL_POLYGON_TOKEN: {
                // A polygon's vertex count follows its token. A triangle takes token, 3, then 21
                // floats, 23 in all.
                const GLint n = static_cast<GLint>(buffer[i++]);
                for (GLint k = 0; k < n; ++k) primitive.vertices.push_back(readVertex(i));
                break;
            }
            // Its single value is skipped, and the primitive is still appended with no vertices.
            case GL_PASS_THROUGH_TOKEN:
                ++i;
                break;
            default:
                return out;  // unknown token: stop rather than misread
        }
        out.push_back(primitive);
    }
    return out;
}

std::size_t CountTokens(const std::vector<FeedbackPrimitive>& primitives, GLenum token) {
    std::size_t n = 0;
    for (const auto& p : primitives) n += p.token == token ? 1 : 0;
    return n;
}

// GL marks a segment after a line-stipple reset with the reset token, so both tokens must be
// summed to count every segment.
std::size_t CountLines(const std::vector<FeedbackPrimitive>& primitives) {
    return CountTokens(primitives, GL_LINE_TOKEN) + CountTokens(primitives, GL_LINE_RESET_TOKEN);
}

Mat4 CurrentMatrix(GLenum which) {
    Mat4 m{};
    glGetFloatv(which, m.m);
    return m;
}

// The matrix is read column-major, as GL returns it, and applied to the point (in, 1) with w
// dropped. With m[12..14] = (5, 0, 0) and no rotation, (1, 2, 3) maps to (6, 2, 3).
void Apply(const Mat4& matrix, const float in[3], float out[3]) {
    const GLfloat* m = matrix.m;
    for (int r = 0; r < 3; ++r) out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
}

CZelvansModelAnimated* AddAnimatedModel(CZelvansWorld& world, const MeshSpec& mesh) {
    auto* model = new CZelvansModelAnimated();
    // numModels has not been incremented yet, so the first model added is named "model0".
    std::snprintf(model->name, sizeof model->name, "model%u", world.numModels);
    model->numVertices = static_cast<std::uint32_t>(mesh.positions.size());
    model->vertices = new AnimatedVertex[mesh.positions.size()];
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        AnimatedVertex& v = model->vertices[i];
        std::memcpy(v.location, mesh.positions[i].data(), sizeof v.location);
        v.normal[0] = 0.0f;
        v.normal[1] = 0.0f;
        v.normal[2] = 1.0f;
        // Texture coordinates come from the sign of each coordinate: corner (-10, -10) gets (0, 0)
        // and (10, 10) gets (1, 1).
        v.u = mesh.positions[i][0] > 0.0f ? 1.0f : 0.0f;
        v.v = mesh.positions[i][1] > 0.0f ? 1.0f : 0.0f;
    }
    model->numTriangles = static_cast<std::uint32_t>(mesh.triangles.size());
    model->triangles = new Triangle[mesh.triangles.size()];
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        model->triangles[t].numIndices = 3;
        std::memcpy(model->triangles[t].indices, mesh.triangles[t].data(),
                    sizeof model->triangles[t].indices);
    }
    // Each group runs from its start up to the next group's start. With groupStart {0, 2} and four
    // triangles, group 0 holds triangles 0 and 1, and group 1 holds 2 and 3. An empty groupStart
    // gives one group holding every triangle.
    const std::size_t groups = mesh.groupStart.empty() ? 1 : mesh.groupStart.size();
    model->numGroups = static_cast<std::uint8_t>(groups);
    model->groups = new Group[groups];
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint32_t first = mesh.groupStart.empty() ? 0 : mesh.groupStart[g];
        const std::uint32_t end =
            g + 1 < mesh.groupStart.size() ? mesh.groupStart[g + 1] : model->numTriangles;
        Group& group = model->groups[g];
        group.numTriangles = end - first;
        group.triangleIndices = new std::uint32_t[group.numTriangles];
        for (std::uint32_t k = 0; k < group.numTriangles; ++k) group.triangleIndices[k] = first + k;
        group.numMaterialIndices = 1;
        group.materialIndices = new std::uint8_t[1];
        // A group past the end of groupMaterial gets NO_INDEX rather than a material.
        group.materialIndices[0] = g < mesh.groupMaterial.size() ? mesh.groupMaterial[g] : NO_INDEX;
    }
    model->numMaterials = static_cast<std::uint8_t>(mesh.materials.size());
    // With no materials the pointer stays null and numMaterials is 0.
    model->materials = mesh.materials.empty() ? nullptr : new Material[mesh.materials.size()];
    for (std::size_t m = 0; m < mesh.materials.size(); ++m) model->materials[m] = mesh.materials[m];
    world.models[world.numModels++] = model;
    return model;
}

// Corners run counter-clockwise seen from +z when x0 < x1 and y0 < y1. The two triangles share the
// diagonal from corner 0 to corner 2.
MeshSpec QuadMesh(float x0, float y0, float x1, float y1, float z) {
    MeshSpec mesh;
    mesh.positions = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

// Only emissive is non-zero, so the drawn colour does not depend on lights. textureId starts at
// -1, the value the tests expect to remain on a material without a texture file.
Material EmissiveMaterial(float r, float g, float b) {
    Material m;
    m.ambient = Vector(0, 0, 0, 1);
    m.diffuse = Vector(0, 0, 0, 1);
    m.specular = Vector(0, 0, 0, 1);
    m.emissive = Vector(r, g, b, 1);
    m.textureId = -1;
    return m;
}

std::vector<unsigned char> SolidBmp(int width, int height, unsigned char r, unsigned char g,
                                    unsigned char b) {
    // Rows are padded to a multiple of 4 bytes. Width 5 gives 15 bytes, rounded to 16, while width
    // 4 stays at 12.
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes * height);
    // 54 bytes are a 14-byte file header plus a 40-byte info header. The compression field stays
    // zero, meaning uncompressed.
    std::vector<unsigned char> file(54 + imageBytes, 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        file[at] = static_cast<unsigned char>(v);
        file[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height means rows are stored bottom-up. For a solid colour the row order does not
    // matter.
    put32(22, static_cast<std::uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(y * rowBytes + x * 3);
            // Pixels are stored in blue, green, red order.
            file[at] = b;
            file[at + 1] = g;
            file[at + 2] = r;
        }
    }
    return file;
}

// The world must exist before the plug-in's Startup receives it, and RenderInit follows Startup.
void RendererTest::SetUp() {
    std::string error;
    ASSERT_TRUE(context_.Open(&error)) << error;
    plugin_ = LoadPlugin(&error);
    ASSERT_NE(plugin_, nullptr) << error;
    ASSERT_EQ(ZelvansStartup(&world_), 0u);
    ASSERT_EQ(plugin_->Startup(world_), 0u);
    ASSERT_EQ(plugin_->RenderInit(), 0u);
}

void RendererTest::TearDown() {
    // If loading failed, plugin_ is null and its calls are skipped, but the world and context are
    // still shut.
    if (plugin_) {
        plugin_->RenderUninit();
        plugin_->Shutdown();
    }
    ZelvansShutdown();
    world_ = nullptr;
    context_.Close();
}

CZelvansCamera* RendererTest::AddCamera(unsigned kind) {
    CZelvansCamera* camera = nullptr;
    EXPECT_EQ(world_->AddCamera(kind, &camera), 0u);
    if (!camera) return nullptr;
    camera->SetPerspective(45.0f, static_cast<float>(kWidth), static_cast<float>(kHeight), 1.0f, 1000.0f);
    camera->panScale = 1.0f;
    // The cast is made only when the camera was created as a trackball.
    if (kind == CAMERA_TRACKBALL) static_cast<CZelvansTrackballCamera*>(camera)->distanceScale = 1.0f;
    return camera;
}

void RendererTest::AddFullAmbientLight() {
    ASSERT_EQ(world_->AddLight(LIGHT_COLORS_ONLY, "fill"), 0u);
    CZelvansLight* light = world_->lights[world_->numLights - 1];
    light->ambient = Vector(0.8f, 0.8f, 0.8f, 1.0f);
    light->diffuse = Vector(0, 0, 0, 1);
    light->specular = Vector(0, 0, 0, 1);
    ASSERT_EQ(plugin_->Set(ZELVANER_SET_LIGHTS, nullptr), 0u);
}

void RendererTest::ResizeAndRender(CZelvansCamera* camera, unsigned view, unsigned flags) {
    // The resize runs before each render so the viewport and overlay space match the camera.
    ASSERT_EQ(plugin_->Resize(camera, 0, ZELVANER_RESIZE_OVERLAY), 0u);
    ASSERT_EQ(plugin_->Render(camera, view, flags), 0u);
}

void FrontViewTest::SetUp() {
    RendererTest::SetUp();
    // If the base SetUp hit a fatal failure, there is no world or plug-in to configure.
    if (HasFatalFailure()) return;
    camera_ = AddCamera(CAMERA_ORTHO);
    plugin_->Set(ZELVANER_SET_LIGHTS, nullptr);
    float black[4] = {0, 0, 0, 0};
    plugin_->Set(ZELVANER_SET_CLEAR_COLOR, black);
    ASSERT_EQ(plugin_->Resize(camera_, 0, ZELVANER_RESIZE_OVERLAY), 0u);
    plugin_->Set(ZELVANER_SET_CLEAR_COLOR, black);
}

void FrontViewTest::Frame(unsigned flags) {
    ASSERT_EQ(plugin_->Render(camera_, 2, flags), 0u);
}

// The result is truncated toward zero. ScreenX(20) is 400 + 114.0 = 514.0008, giving 514.
int ScreenX(float x) {
    return static_cast<int>(400.0f + x / 70.175f * 400.0f);
}

// ScreenY(10) is 300 + 56.9996 = 356.9996, which truncates to 356.
int ScreenY(float y) {
    return static_cast<int>(300.0f + y / 52.632f * 300.0f);
}

}  // namespace zelvaner::testing
