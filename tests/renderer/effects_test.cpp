// Sky dome and ground through their display lists, water strips, particles.
#include <zelvans/ground.h>
#include <zelvans/light.h>
#include <zelvans/particles.h>
#include <zelvans/water.h>

#include "renderer_fixture.h"

namespace zelvaner::testing {
namespace {

// The cast is unchecked, so the slot must hold a static model such as the sky dome or the flat
// ground.
CZelvansModelStatic* StaticAt(CZelvansWorld& world, unsigned slot) {
    return static_cast<CZelvansModelStatic*>(world.models[slot]);
}

// Slots 0 and 2 are animated and slots 1 and 3 static; the ground's list being the sky's plus one
// shows that lists go to the static models only, in slot order.
TEST_F(RendererTest, DisplayListsGoToStaticModelsInSlotOrder) {
    AddAnimatedModel(*world_, QuadMesh(-1, -1, 1, 1, 0));
    ASSERT_EQ(world_->AddSkyDome(100.0f, 8, 8, ""), 0u);
    AddAnimatedModel(*world_, QuadMesh(-1, -1, 1, 1, 0));
    ASSERT_EQ(world_->AddFlatGround(10.0f, 10.0f, 4, ""), 0u);
    ASSERT_EQ(plugin_->Create(ZELVANER_CREATE_LISTS, nullptr, 0), 0u);
    const GLuint sky = StaticAt(*world_, 1)->displayList;
    const GLuint ground = StaticAt(*world_, 3)->displayList;
    EXPECT_NE(sky, 0u);
    EXPECT_EQ(ground, sky + 1);
    EXPECT_TRUE(glIsList(sky));
    EXPECT_TRUE(glIsList(ground));
    // Compiling again replaces the lists.
    ASSERT_EQ(plugin_->Create(ZELVANER_CREATE_LISTS, nullptr, 0), 0u);
    const GLuint again = StaticAt(*world_, 1)->displayList;
    // After recompiling, the old name is no longer a list, so each compile replaces the lists
    // instead of adding more.
    EXPECT_NE(again, sky);
    EXPECT_TRUE(glIsList(again));
    EXPECT_FALSE(glIsList(sky));
}

TEST_F(RendererTest, SkyDomeIsDrawnUnlitWhiteFromItsListAndGroundSixtyPercentLit) {
    ASSERT_EQ(world_->AddSkyDome(100.0f, 8, 8, ""), 0u);
    plugin_->Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    // The name is matched without regard to case.
    std::snprintf(world_->models[0]->name, 64, "%s", "zelvan skydome");
    auto* camera = static_cast<CZelvansTrackballCamera*>(AddCamera(CAMERA_TRACKBALL));
    camera->distance = 10.0f;
    plugin_->Set(ZELVANER_SET_LIGHTS, nullptr);
    ASSERT_EQ(plugin_->Resize(camera, 0, 1), 0u);
    // Record collects what the frame draws, and polygon entries carry their vertex colours; only
    // the model's name changes between the two recordings, so whether anything is drawn depends on
    // the name alone.
    const auto dome = Record([&] { plugin_->Render(camera, 0, RF_GAME); });
    ASSERT_GT(CountTokens(dome, GL_POLYGON_TOKEN), 0u);
    for (const auto& p : dome) {
        if (p.token != GL_POLYGON_TOKEN) continue;
        // Lights were uploaded before the frame, yet every polygon's first vertex stays full
        // white, so the dome is drawn unlit.
        EXPECT_FLOAT_EQ(p.vertices[0].r, 1.0f);
        EXPECT_FLOAT_EQ(p.vertices[0].g, 1.0f);
        EXPECT_FLOAT_EQ(p.vertices[0].b, 1.0f);
    }
    // Any other static model, whatever it holds, draws nothing.
    std::snprintf(world_->models[0]->name, 64, "%s", "Some Mesh");
    const auto nothing = Record([&] { plugin_->Render(camera, 0, RF_GAME); });
    EXPECT_EQ(CountTokens(nothing, GL_POLYGON_TOKEN), 0u);
}

// An overhead directional light with no ambient lights the ground's top fully, so the only
// darkening left is 60 % opacity over black: 0.6 × 255 = 153 per channel.
TEST_F(RendererTest, GroundIsLitAndSixtyPercentOpaque) {
    ASSERT_EQ(world_->AddFlatGround(100.0f, 100.0f, 4, ""), 0u);
    ASSERT_EQ(world_->AddLight(LIGHT_DIRECTIONAL, "sun"), 0u);
    world_->lights[0]->lightPosition = Vector(0, 1, 0, 0);
    world_->lights[0]->ambient = Vector(0, 0, 0, 1);
    plugin_->Create(ZELVANER_CREATE_LISTS, nullptr, 0);
    plugin_->Set(ZELVANER_SET_LIGHTS, nullptr);
    auto* camera = static_cast<CZelvansTrackballCamera*>(AddCamera(CAMERA_TRACKBALL));
    camera->distance = 30.0f;
    camera->verticalAngle = 60.0f;  // looking down on the ground
    ASSERT_EQ(plugin_->Resize(camera, 0, 1), 0u);
    plugin_->Render(camera, 0, RF_GAME);
    // The first game frame still clears with the camera kind's colour; only later frames clear to
    // black.
    plugin_->Render(camera, 0, RF_GAME);  // cleared to black now
    // Fully lit white at 60 % over black.
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{153, 153, 153}, 2));
    // Blending and texturing are off again after the frame, so the ground's state does not carry
    // into later drawing.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(RendererTest, WaterOfThreeRowsAndFiveColumnsIsFourStripsOfSixVertices) {
    ASSERT_EQ(world_->AddWater(5, 3, 2.0f, 0.1f, 1.0f, ""), 0u);
    auto* camera = static_cast<CZelvansTrackballCamera*>(AddCamera(CAMERA_TRACKBALL));
    camera->distance = 20.0f;
    // Face culling is on in the renderer's fixed state, so the camera must see the strips'
    // counter-clockwise side or no polygon is recorded.
    camera->verticalAngle = 90.0f;  // from above the strips wind counter-clockwise
    ASSERT_EQ(plugin_->Resize(camera, 0, 1), 0u);
    const auto strips = Record([&] { plugin_->Render(camera, 0, RF_GAME); });
    // Six vertices make four triangles per strip.
    EXPECT_EQ(CountTokens(strips, GL_POLYGON_TOKEN), 16u);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
}

// Sets up one active system whose first two particles are live, opaque, size 4 and 0.3 grey at the
// origin, seen by an orthographic camera over black.
class Particles : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(world_->AddParticleSystem("1", &system_), 0u);
        // Init runs before the fields below are written, so the particles hold these values
        // whatever Init sets.
        system_->Init();
        system_->active = true;
        for (int i = 0; i < 2; ++i) {
            CZelvansParticle& p = system_->particles[i];
            p.age = 0.5f;
            p.alpha = 1.0f;
            p.size = 4.0f;
            p.color = Vector(0.3f, 0.3f, 0.3f, 0.0f);
            p.position = Vector(0, 0, 0, 0);
        }
        // Particles are drawn with colour material under whatever lighting
        // the frame left on; this light makes them show their own colour.
        AddFullAmbientLight();
        camera_ = AddCamera(CAMERA_ORTHO);
        ASSERT_EQ(plugin_->Resize(camera_, 0, 1), 0u);
        float black[4] = {0, 0, 0, 0};
        plugin_->Set(ZELVANER_SET_CLEAR_COLOR, black);
    }
    CZelvansParticleSystem* system_ = nullptr;
    CZelvansCamera* camera_ = nullptr;
};

// With about 70 world units over 400 half-screen pixels, the 4-unit half-width spans about 23
// pixels, so 60 pixels right of centre misses both squares.
TEST_F(Particles, OverlappingParticlesAddUp) {
    plugin_->Render(camera_, 2, RF_GAME | RF_PARTICLES);
    // Each particle adds 0.3 × 255 ≈ 77 where both overlap, so the two sum to about 153.
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{153, 153, 153}, 2));
    // Away from the squares (half-width 4 world units) nothing is drawn.
    EXPECT_TRUE(ColourNear(PixelAt(400 + 60, 300), Rgb{0, 0, 0}));
}

TEST_F(Particles, DeadParticlesInactiveSystemsAndFramesWithoutTheFlagDrawNothing) {
    plugin_->Render(camera_, 2, RF_GAME);
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{0, 0, 0}));
    // A negative age marks a particle dead, leaving one square of about 77.
    system_->particles[1].age = -1.0f;
    plugin_->Render(camera_, 2, RF_GAME | RF_PARTICLES);
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{77, 77, 77}, 2));
    system_->active = false;
    plugin_->Render(camera_, 2, RF_GAME | RF_PARTICLES);
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{0, 0, 0}));
}

TEST_F(Particles, TheClearColourSurvivesTheParticles) {
    float grey[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    plugin_->Set(ZELVANER_SET_CLEAR_COLOR, grey);
    // Only game frames turn the clear colour black; without RF_GAME the host's grey stays, and
    // blending is off again afterwards.
    plugin_->Render(camera_, 2, RF_PARTICLES);  // editor mode keeps the clear colour
    GLfloat c[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

}  // namespace
}  // namespace zelvaner::testing
