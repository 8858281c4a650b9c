// Entry points, clear colours, resize and the camera transform of each kind.
#include <cmath>

#include <zelvans/light.h>

#include "fake_platform.h"
#include "renderer_fixture.h"

namespace zelvaner::testing {
namespace {

constexpr float kTolerance = 1e-3f;

// Maps `in` through m and checks each coordinate against `expected`, naming the input point in any
// failure message.
void ExpectPoint(const Mat4& m, std::array<float, 3> in, std::array<float, 3> expected) {
    float out[3];
    Apply(m, in.data(), out);
    EXPECT_NEAR(out[0], expected[0], kTolerance)
        << "x of (" << in[0] << ", " << in[1] << ", " << in[2] << ")";
    EXPECT_NEAR(out[1], expected[1], kTolerance)
        << "y of (" << in[0] << ", " << in[1] << ", " << in[2] << ")";
    EXPECT_NEAR(out[2], expected[2], kTolerance)
        << "z of (" << in[0] << ", " << in[1] << ", " << in[2] << ")";
}

// Reads the clear value GL holds now, which need not be the colour the screen was last cleared
// with.
void ExpectClearColour(float r, float g, float b, float a) {
    GLfloat c[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_NEAR(c[0], r, 1e-5f);
    EXPECT_NEAR(c[1], g, 1e-5f);
    EXPECT_NEAR(c[2], b, 1e-5f);
    EXPECT_NEAR(c[3], a, 1e-5f);
}

// The fixed state Startup leaves in the context, checked before any frame is drawn.
TEST_F(RendererTest, InitialStateIsTheFixedOne) {
    GLint shade = 0, depthFunc = 0, hint = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    GLfloat pointSize = 0;
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    GLint colourFace = 0, colourMode = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &colourFace);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &colourMode);
    EXPECT_EQ(shade, GL_SMOOTH);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_EQ(hint, GL_NICEST);
    EXPECT_EQ(pointSize, 7.0f);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(colourFace, GL_FRONT);
    EXPECT_EQ(colourMode, GL_AMBIENT_AND_DIFFUSE);
}

// After Shutdown the entry points that need GL return ZELVANER_FAIL, while unknown kinds return 0
// with or without a context; after a new Startup only a null camera still fails.
TEST_F(RendererTest, EntryPointsWithoutAContextAreRefused) {
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    ASSERT_EQ(plugin_->Shutdown(), 0u);
    EXPECT_EQ(plugin_->Render(camera, 2, 0), ZELVANER_FAIL);
    EXPECT_EQ(plugin_->Resize(camera, 0, 1), ZELVANER_FAIL);
    EXPECT_EQ(plugin_->Create(ZELVANER_CREATE_LISTS, nullptr, 0), ZELVANER_FAIL);
    EXPECT_EQ(plugin_->Set(ZELVANER_SET_LIGHTS, nullptr), ZELVANER_FAIL);
    // Kinds that mean nothing are accepted and ignored, context or not.
    EXPECT_EQ(plugin_->Set(99, nullptr), 0u);
    EXPECT_EQ(plugin_->Create(99, nullptr, 0), 0u);
    EXPECT_EQ(plugin_->Destroy(7), 0u);
    ASSERT_EQ(plugin_->Startup(world_), 0u);
    EXPECT_EQ(plugin_->Render(nullptr, 2, 0), ZELVANER_FAIL);
    EXPECT_EQ(plugin_->Render(camera, 2, 0), 0u);
}

// An editor frame (flags 0) clears with the host's colour, 0.5 × 255 rounding to 128, and keeps it
// as the clear value.
TEST_F(RendererTest, ClearColourSetByTheHostShowsAtTheNextFrameAndEditorFramesKeepIt) {
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    ASSERT_EQ(plugin_->Resize(camera, 0, ZELVANER_RESIZE_OVERLAY), 0u);
    float colour[4] = {1.0f, 0.0f, 0.5f, 0.0f};
    ASSERT_EQ(plugin_->Set(ZELVANER_SET_CLEAR_COLOR, colour), 0u);
    ASSERT_EQ(plugin_->Render(camera, 2, 0), 0u);
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{255, 0, 128}, 1));
    ExpectClearColour(1.0f, 0.0f, 0.5f, 0.0f);
}

// Resize clears with whatever colour is current and only then sets the camera kind's own colour,
// so each resize shows the previous colour on screen.
TEST_F(RendererTest, ResizeClearsWithTheOldColourThenSetsTheCameraKindsColour) {
    float colour[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    plugin_->Set(ZELVANER_SET_CLEAR_COLOR, colour);
    CZelvansCamera* ortho = AddCamera(CAMERA_ORTHO);
    ASSERT_EQ(plugin_->Resize(ortho, 0, 0), 0u);
    EXPECT_TRUE(ColourNear(PixelAt(10, 10), Rgb{0, 255, 0}, 1));
    ExpectClearColour(0.621f, 0.594f, 0.621f, 0.0f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    // glOrtho(-E, E, -E, E, -E, E) with E at its floor of 100.
    const Mat4 projection = CurrentMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(projection.m[0], 0.01f, 1e-6f);
    EXPECT_NEAR(projection.m[5], 0.01f, 1e-6f);
    EXPECT_NEAR(projection.m[10], -0.01f, 1e-6f);

    CZelvansCamera* trackball = AddCamera(CAMERA_TRACKBALL);
    ASSERT_EQ(plugin_->Resize(trackball, 0, 0), 0u);
    // The trackball resize cleared with the ortho colour set before it: 0.621 × 255 ≈ 158 and
    // 0.594 × 255 ≈ 151.
    EXPECT_TRUE(ColourNear(PixelAt(10, 10), Rgb{158, 151, 158}, 1));
    ExpectClearColour(0.2f, 0.48f, 0.7f, 0.0f);
    // gluPerspective(45, 800 / 600, ...): m[5] = cot(22.5 degrees).
    const Mat4 perspective = CurrentMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(perspective.m[5], 1.0f / std::tan(22.5f * 3.14159265f / 180.0f), 1e-4f);
    // m[0] is m[5] divided by the aspect ratio 800 / 600.
    EXPECT_NEAR(perspective.m[0], perspective.m[5] * 600.0f / 800.0f, 1e-4f);
}

// The first game frame clears with the ortho kind's colour set by Resize and then sets black, so
// only the second frame clears to black.
TEST_F(RendererTest, GameFramesTurnTheClearColourBlackFromTheSecondFrameOn) {
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    ASSERT_EQ(plugin_->Resize(camera, 0, ZELVANER_RESIZE_OVERLAY), 0u);
    ASSERT_EQ(plugin_->Render(camera, 2, RF_GAME), 0u);
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{158, 151, 158}, 1));
    ExpectClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(plugin_->Render(camera, 2, RF_GAME), 0u);
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{0, 0, 0}, 0));
}

TEST_F(RendererTest, OrthographicExtentAt800x600IsSeventyBySeventyHalfTimesFiftyTwo) {
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    ResizeAndRender(camera, 2, 0);
    const Mat4 p = CurrentMatrix(GL_PROJECTION_MATRIX);
    // With the extent at its floor, the half-height is 100 × 0.5263158 ≈ 52.632 and the half-width
    // is that × 800 / 600 ≈ 70.175.
    EXPECT_NEAR(1.0f / p.m[0], 70.175f, 1e-3f);
    EXPECT_NEAR(1.0f / p.m[5], 52.632f, 1e-3f);
    // m[10] = −2 / (far − near), so the depth range spans 200.
    EXPECT_NEAR(-2.0f / p.m[10], 200.0f, 1e-2f);  // near -100, far 100
    EXPECT_NEAR(p.m[12], 0.0f, 1e-6f);

    // A larger world widens it; zoom scales it.
    world_->bounds = Box(Vector(-300, 0, 0, 0), Vector(10, 20, 30, 0));
    // The wider box makes the extent 300, above the floor of 100, and zoom 0.5 scales it: 300 ×
    // 0.5 × 0.5263158 ≈ 78.9.
    camera->zoom = 0.5f;
    ASSERT_EQ(plugin_->Render(camera, 2, 0), 0u);
    const Mat4 wide = CurrentMatrix(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(1.0f / wide.m[5], 300.0f * 0.5f * 0.5263158f, 1e-2f);
}

// Rotation by `degrees` about the x or y axis, then the translation: what each
// orthographic view does to a world point.
std::array<float, 3> Viewed(std::array<float, 3> p, char axis, float degrees, std::array<float, 3> t) {
    const float a = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    std::array<float, 3> r = p;
    // Rotation about y by a: x' = c·x + s·z and z' = −s·x + c·z; the x case does the same in the
    // y–z plane.
    if (axis == 'y') r = {c * p[0] + s * p[2], p[1], -s * p[0] + c * p[2]};
    if (axis == 'x') r = {p[0], c * p[1] - s * p[2], s * p[1] + c * p[2]};
    // The translation is added after the turn, in view space.
    return {r[0] + t[0], r[1] + t[1], r[2] + t[2]};
}

TEST_F(RendererTest, EachOrthographicViewCodeTranslatesAndTurnsTheScene) {
    CZelvansCamera* camera = AddCamera(CAMERA_ORTHO);
    world_->bounds = Box(Vector(0, 0, 0, 0), Vector(20, 40, 60, 0));  // centre (10, 20, 30)
    camera->panX = 2.0f;
    camera->panY = 3.0f;
    // Pan is scaled by panScale: px = 2 × 2 = 4 and py = 3 × 2 = 6.
    camera->panScale = 2.0f;  // px 4, py 6
    struct Case {
        unsigned view;
        char axis;
        float degrees;
        std::array<float, 3> translation;
    };
    // Front view 2 moves the box centre (10, 20, 30) to the origin and adds the pan as (+px, −py);
    // back view 3 turns 180° and negates px; views 6 and 7 use only the pan and a depth of −30;
    // views 0 and 8 leave the modelview as identity.
    const Case cases[] = {
        {2, '-', 0.0f, {4 - 10, -20 - 6, -30}},
        {3, 'y', 180.0f, {-10 - 4, -20 - 6, -30}},
        {4, 'y', 90.0f, {4 - 10, -20 - 6, -30}},
        {5, 'y', -90.0f, {4 - 10, -20 - 6, -30}},
        {6, 'x', 90.0f, {4, -6, -30}},
        {7, 'x', -90.0f, {4, -6, -30}},
        {0, '-', 0.0f, {0, 0, 0}},
        {8, '-', 0.0f, {0, 0, 0}},
    };
    // The origin, the three unit axes and the box centre.
    const std::array<float, 3> probes[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 20, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.view);
        ResizeAndRender(camera, c.view, 0);
        const Mat4 m = CurrentMatrix(GL_MODELVIEW_MATRIX);
        for (const auto& p : probes) ExpectPoint(m, p, Viewed(p, c.axis, c.degrees, c.translation));
    }
    // The top view looks down: world +y points at the viewer.
    ResizeAndRender(camera, 6, 0);
    const Mat4 top = CurrentMatrix(GL_MODELVIEW_MATRIX);
    // m[6] is the eye z that world +y maps to; a 90° turn about x sends (0, 1, 0) to (0, 0, 1).
    EXPECT_NEAR(top.m[4 + 2], 1.0f, kTolerance);
}

TEST_F(RendererTest, TrackballOrbitsAtScaledDistanceWithPan) {
    auto* camera = static_cast<CZelvansTrackballCamera*>(AddCamera(CAMERA_TRACKBALL));
    camera->distance = 50.0f;
    camera->zoom = 1.5f;
    camera->distanceScale = 2.0f;
    camera->panX = 4.0f;
    camera->panY = 1.0f;
    camera->panScale = 0.5f;
    camera->verticalAngle = 90.0f;
    camera->horizontalAngle = -90.0f;
    ResizeAndRender(camera, 0, 0);
    const Mat4 m = CurrentMatrix(GL_MODELVIEW_MATRIX);
    // The eye distance is distance × zoom × distanceScale = 50 × 1.5 × 2 = 150, and the pan is (4,
    // 1) × 0.5 = (2, 0.5) with y negated.
    ExpectPoint(m, {0, 0, 0}, {2.0f, -0.5f, -150.0f});
    // Turned +90 about y (minus the horizontal angle), then +90 about x.
    ExpectPoint(m, {1, 0, 0}, {2.0f, -0.5f + 1.0f, -150.0f});
    ExpectPoint(m, {0, 1, 0}, {2.0f, -0.5f, -150.0f + 1.0f});

    // A distance scale below 1 (unset by the constructor) counts as 1.
    camera->distanceScale = 0.25f;
    ResizeAndRender(camera, 0, 0);
    // With the scale taken as 1 the distance is 50 × 1.5 = 75.
    ExpectPoint(CurrentMatrix(GL_MODELVIEW_MATRIX), {0, 0, 0}, {2.0f, -0.5f, -75.0f});
}

TEST_F(RendererTest, AutoTrackballLooksFromEyeThenTurnsAboutY) {
    auto* camera = static_cast<CZelvansAutoTrackballCamera*>(AddCamera(CAMERA_AUTO_TRACKBALL));
    camera->eye = Vector(0, 0, 30, 0);
    camera->center = Vector(0, 0, 0, 0);
    camera->up = Vector(0, 1, 0, 0);
    camera->horizontalAngle = 90.0f;
    ResizeAndRender(camera, 0, 0);
    const Mat4 m = CurrentMatrix(GL_MODELVIEW_MATRIX);
    ExpectPoint(m, {0, 0, 0}, {0, 0, -30});
    // The eye 30 along +z puts the origin at −30; the 90° turn about y then brings world +x one
    // unit toward the eye, to −29.
    ExpectPoint(m, {1, 0, 0}, {0, 0, -29});
}

TEST_F(RendererTest, FreeCameraShowsWhereItStoodAndMovesOnePerFrameWithWHeld) {
    ::zelvans::testing::ScopedFakePlatform fake;
    fake->SetKey('W', true);
    CZelvansCamera* camera = AddCamera(CAMERA_FREE);
    ASSERT_EQ(camera->kind, CAMERA_FREE);
    ResizeAndRender(camera, 0, 0);
    ExpectPoint(CurrentMatrix(GL_MODELVIEW_MATRIX), {0, 0, 0}, {0, 0, -50});
    ASSERT_EQ(plugin_->Render(camera, 0, 0), 0u);
    // With W held the camera steps one unit per frame after drawing: the first frame shows it at z
    // 50, the second at 49, and it then stands at 48.
    ExpectPoint(CurrentMatrix(GL_MODELVIEW_MATRIX), {0, 0, 0}, {0, 0, -49});
    EXPECT_NEAR(camera->position->location.z, 48.0f, 1e-4f);
}

// Lights fill GL_LIGHT0 and GL_LIGHT1 in order and are marked enabled; attenuation and spot values
// go only to the point-spot light, so the sun keeps GL's defaults of 0 and 180.
TEST_F(RendererTest, LightUploadSetsColoursAttenuationAndSpotByTypeBits) {
    ASSERT_EQ(world_->AddLight(LIGHT_POINT | LIGHT_SPOT, "spot"), 0u);
    ASSERT_EQ(world_->AddLight(LIGHT_DIRECTIONAL, "sun"), 0u);
    CZelvansLight* spot = world_->lights[0];
    spot->diffuse = Vector(0.25f, 0.5f, 0.75f, 1.0f);
    spot->linearAttenuation = 0.125f;
    spot->spotCutoff = 30.0f;
    spot->spotExponent = 2.0f;
    CZelvansLight* sun = world_->lights[1];
    sun->linearAttenuation = 0.5f;
    sun->spotCutoff = 45.0f;
    ASSERT_EQ(plugin_->Set(ZELVANER_SET_LIGHTS, nullptr), 0u);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    EXPECT_EQ(spot->enabled, 1);
    EXPECT_EQ(sun->enabled, 1);
    GLfloat v[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[2], 0.75f);
    glGetLightfv(GL_LIGHT0, GL_LINEAR_ATTENUATION, v);
    EXPECT_FLOAT_EQ(v[0], 0.125f);
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 30.0f);
    // A directional light takes neither attenuation nor spot settings.
    glGetLightfv(GL_LIGHT1, GL_LINEAR_ATTENUATION, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, v);
    EXPECT_FLOAT_EQ(v[0], 180.0f);
}

TEST_F(RendererTest, LightPositionsAreTakenInWorldSpaceEveryFrame) {
    ASSERT_EQ(world_->AddLight(LIGHT_POINT, "lamp"), 0u);
    world_->lights[0]->lightPosition = Vector(0, 0, 0, 1);
    plugin_->Set(ZELVANER_SET_LIGHTS, nullptr);
    auto* camera = static_cast<CZelvansTrackballCamera*>(AddCamera(CAMERA_TRACKBALL));
    camera->distance = 40.0f;
    ResizeAndRender(camera, 0, 0);
    GLfloat eye[4];
    // GL stores a light position multiplied by the modelview current when it is set, so −40 shows
    // the lamp at the origin was set after the camera transform.
    glGetLightfv(GL_LIGHT0, GL_POSITION, eye);  // stored in eye coordinates
    EXPECT_NEAR(eye[2], -40.0f, kTolerance);
}

}  // namespace
}  // namespace zelvaner::testing
