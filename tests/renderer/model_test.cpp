// Skinned models in game and editor mode: materials, textures, mirror,
// marked vertices and the triangles that are not drawn.
#include <zelvans/joint.h>
#include <zelvans/light.h>

#include "renderer_fixture.h"
#include "test_paths.h"

namespace zelvaner::testing {
namespace {

class ModelDrawing : public FrontViewTest {
protected:
    std::string WriteTexture(const std::string& name, unsigned char r, unsigned char g, unsigned char b) {
        const std::string path = TempPath(name);
        EXPECT_TRUE(WriteFileBytes(path, SolidBmp(4, 4, r, g, b)));
        return path;
    }
};

TEST_F(ModelDrawing, MaterialColourShowsInGameAndEditorMode) {
    MeshSpec mesh = QuadMesh(-10, -10, 10, 10, 0);
    mesh.groupMaterial = {0};
    mesh.materials = {EmissiveMaterial(1, 0, 0)};
    AddAnimatedModel(*world_, mesh);
    for (unsigned flags : {RF_GAME, 0u}) {
        SCOPED_TRACE(flags);
        Frame(flags);
        EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{255, 0, 0}));
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(20), 300), Rgb{0, 0, 0}));
    }
}

TEST_F(ModelDrawing, SkinnedVerticesFollowTheirJointsPoseAndFlatShadingIsChosenByFlag) {
    MeshSpec mesh = QuadMesh(-5, -5, 5, 5, 0);
    mesh.groupMaterial = {0};
    mesh.materials = {EmissiveMaterial(1, 0, 1)};
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, mesh);
    CZelvansJoint* joint = nullptr;
    ASSERT_EQ(model->AddNewJoint(&joint, NO_INDEX), 0u);
    for (std::uint32_t i = 0; i < model->numVertices; ++i) {
        AnimatedVertex& v = model->vertices[i];
        v.jointIndex = 0;
        v.numInfluences = 1;
        v.influences[0].jointIndex = 0;
        v.influences[0].weight = 1.0f;
    }
    model->InitJoints(0);              // offsets from the rest pose at the origin
    joint->finalMatrix.m[12] = 30.0f;  // the pose moves the joint 30 along x
    Frame(RF_GAME | RF_FLAT);
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(30), 300), Rgb{255, 0, 255}));
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{0, 0, 0}));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_FLAT);
    Frame(0);  // editor mode draws the same pose
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(30), 300), Rgb{255, 0, 255}));
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
}

// A limb of two segments under a light from the viewer, the lower one bent
// 60 degrees about the vertical: its surface now meets the light at 60
// degrees and shows half as bright, while the upper one stays fully lit.
TEST_F(ModelDrawing, ShadingOfABentLimbFollowsItsPose) {
    MeshSpec upper = QuadMesh(-20, -5, 0, 5, 0);
    const MeshSpec lower = QuadMesh(0, -5, 20, 5, 0);
    for (const auto& p : lower.positions) upper.positions.push_back(p);
    upper.triangles.push_back({4, 5, 6});
    upper.triangles.push_back({4, 6, 7});
    upper.groupMaterial = {0};
    Material white = EmissiveMaterial(0, 0, 0);
    white.diffuse = Vector(1, 1, 1, 1);
    upper.materials = {white};
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, upper);
    CZelvansJoint* joints[2] = {nullptr, nullptr};
    ASSERT_EQ(model->AddNewJoint(&joints[0], NO_INDEX), 0u);
    ASSERT_EQ(model->AddNewJoint(&joints[1], 0), 0u);
    for (std::uint32_t i = 0; i < model->numVertices; ++i) {
        AnimatedVertex& v = model->vertices[i];
        v.jointIndex = i < 4 ? 0 : 1;
        v.numInfluences = 1;
        v.influences[0].jointIndex = v.jointIndex;
        v.influences[0].weight = 1.0f;
    }
    model->InitJoints(0);
    MatrixRotationY(&joints[1]->finalMatrix, 60.0f * 3.14159265f / 180.0f);

    ASSERT_EQ(world_->AddLight(LIGHT_DIRECTIONAL, "sun"), 0u);
    CZelvansLight& sun = *world_->lights[0];
    sun.lightPosition = Vector(0, 0, 1, 0);
    sun.ambient = Vector(0, 0, 0, 1);
    sun.diffuse = Vector(1, 1, 1, 1);
    sun.specular = Vector(0, 0, 0, 1);
    plugin_->Set(ZELVANER_SET_LIGHTS, nullptr);
    for (unsigned flags : {RF_GAME, 0u}) {
        SCOPED_TRACE(flags);
        Frame(flags);
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-10), 300), Rgb{255, 255, 255}, 3));
        // The bent segment spans x 0 to 10 in this view.
        EXPECT_TRUE(ColourNear(PixelAt(ScreenX(5), 300), Rgb{128, 128, 128}, 4));
    }
}

TEST_F(ModelDrawing, ModelIsPlacedAtItsLocationAndTurnedByItsHeadingInGameMode) {
    MeshSpec mesh = QuadMesh(0, -2, 10, 2, 0);  // a bar along +x
    mesh.groupMaterial = {0};
    mesh.materials = {EmissiveMaterial(0, 1, 0)};
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, mesh);
    model->position.location = Vector(-20, 10, 0, 0);
    Frame(RF_GAME);
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-15), ScreenY(10)), Rgb{0, 255, 0}));
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(5), ScreenY(10)), Rgb{0, 0, 0}));
    // Turned 180 degrees about y, the bar points along -x and shows its back
    // face, which is culled: nothing is seen on either side.
    model->position.orientation = Vector(0, 180, 0, 0);
    Frame(RF_GAME);
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-15), ScreenY(10)), Rgb{0, 0, 0}));
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-25), ScreenY(10)), Rgb{0, 0, 0}));
    // Wireframe draws outlines without culling: the turned bar's edge shows.
    const auto lines = Record([&] { Frame(RF_GAME | RF_WIREFRAME); });
    EXPECT_EQ(CountLines(lines), 6u);
}

TEST_F(ModelDrawing, TexturedAndUntexturedGroups) {
    MeshSpec left = QuadMesh(-20, -10, -2, 10, 0);
    MeshSpec mesh = left;
    for (auto p : QuadMesh(2, -10, 20, 10, 0).positions) mesh.positions.push_back(p);
    mesh.triangles.push_back({4, 5, 6});
    mesh.triangles.push_back({4, 6, 7});
    mesh.groupStart = {0, 2};
    mesh.groupMaterial = {0, 1};
    Material textured = EmissiveMaterial(1, 1, 1);
    std::snprintf(textured.textureFile, sizeof textured.textureFile, "%s",
                  WriteTexture("green.bmp", 0, 255, 0).c_str());
    mesh.materials = {textured, EmissiveMaterial(0, 0, 1)};
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, mesh);
    ASSERT_EQ(plugin_->Set(ZELVANER_SET_TEXTURES, nullptr), 0u);
    ASSERT_GT(model->materials[0].textureId, 0);
    EXPECT_EQ(model->materials[1].textureId, -1);

    Frame(RF_GAME | RF_TEXTURES);
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-10), 300), Rgb{0, 255, 0}));
    // Game mode keeps the previous group's texture for a group without one:
    // blue modulated by green is black.
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(10), 300), Rgb{0, 0, 0}));

    Frame(RF_TEXTURES);
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-10), 300), Rgb{0, 255, 0}));
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(10), 300), Rgb{0, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // Without the textures flag nothing is textured.
    Frame(RF_GAME);
    EXPECT_TRUE(ColourNear(PixelAt(ScreenX(-10), 300), Rgb{255, 255, 255}));
}

TEST_F(ModelDrawing, EnvironmentMappedMaterialGeneratesSphereCoordinatesOnlyWhileDrawn) {
    MeshSpec mesh = QuadMesh(-10, -10, 10, 10, 0);
    mesh.groupMaterial = {0};
    Material chrome = EmissiveMaterial(1, 1, 1);
    chrome.materialFlags = 1;
    std::snprintf(chrome.textureFile, sizeof chrome.textureFile, "%s",
                  WriteTexture("env.bmp", 255, 0, 0).c_str());
    mesh.materials = {chrome};
    AddAnimatedModel(*world_, mesh);
    plugin_->Set(ZELVANER_SET_TEXTURES, nullptr);
    Frame(RF_GAME | RF_TEXTURES);
    // Decal of a solid red texture: red whatever the coordinates.
    EXPECT_TRUE(ColourNear(PixelAt(400, 300), Rgb{255, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
}

TEST_F(ModelDrawing, MirrorDrawsEveryModelTwiceTheFirstTimeUpsideDownWithFrontFacesCulled) {
    MeshSpec mesh = QuadMesh(-5, 5, 5, 15, 0);
    mesh.groupMaterial = {0};
    mesh.materials = {EmissiveMaterial(1, 0, 0)};
    AddAnimatedModel(*world_, mesh);
    Frame(RF_GAME);
    EXPECT_TRUE(ColourNear(PixelAt(400, ScreenY(10)), Rgb{255, 0, 0}));
    EXPECT_TRUE(ColourNear(PixelAt(400, ScreenY(-10)), Rgb{0, 0, 0}));
    Frame(RF_GAME | RF_MIRROR);
    EXPECT_TRUE(ColourNear(PixelAt(400, ScreenY(10)), Rgb{255, 0, 0}));
    // The reflection's winding is reversed; it shows only because front faces
    // are culled while it is drawn.
    EXPECT_TRUE(ColourNear(PixelAt(400, ScreenY(-10)), Rgb{255, 0, 0}));
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_BACK);
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    const auto polygons = Record([&] { Frame(RF_GAME | RF_MIRROR); });
    EXPECT_EQ(CountTokens(polygons, GL_POLYGON_TOKEN), 4u);
}

TEST_F(ModelDrawing, TrianglesWithoutTheDrawnFlagAreSkipped) {
    MeshSpec mesh = QuadMesh(-10, -10, 10, 10, 0);
    mesh.groupMaterial = {0};
    mesh.materials = {EmissiveMaterial(1, 1, 0)};
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, mesh);
    model->triangles[1].flags = 0;
    for (unsigned flags : {RF_GAME, 0u}) {
        const auto polygons = Record([&] { Frame(flags); });
        EXPECT_EQ(CountTokens(polygons, GL_POLYGON_TOKEN), 1u) << "flags " << flags;
    }
}

TEST_F(ModelDrawing, EditorWireframeShowsFullyMarkedTrianglesRedAndMarkedVerticesAsRedPoints) {
    MeshSpec mesh = QuadMesh(-10, -10, 10, 10, 0);
    mesh.groupMaterial = {0};
    mesh.materials = {EmissiveMaterial(0, 0, 1)};
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, mesh);
    // Triangle (0, 1, 2) has all three marked; triangle (0, 2, 3) two of them.
    model->vertices[0].selected = 1;
    model->vertices[1].selected = 1;
    model->vertices[2].selected = 1;
    const auto primitives = Record([&] { Frame(RF_WIREFRAME); });
    std::size_t redPoints = 0, points = 0, redLines = 0, blueLines = 0;
    for (const auto& p : primitives) {
        const FeedbackVertex& v = p.vertices.front();
        const bool red = v.r > 0.99f && v.g < 0.01f && v.b < 0.01f;
        const bool blue = v.r < 0.01f && v.g < 0.01f && v.b > 0.99f;
        if (p.token == GL_POINT_TOKEN) {
            ++points;
            redPoints += red ? 1 : 0;
        } else if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN) {
            redLines += red ? 1 : 0;
            blueLines += blue ? 1 : 0;
        }
    }
    EXPECT_EQ(points, 5u);  // three for the first triangle, two for the second
    EXPECT_EQ(redPoints, 5u);
    EXPECT_EQ(redLines, 3u);
    EXPECT_EQ(blueLines, 3u);
    // Without wireframe the marks do not show.
    const auto filled = Record([&] { Frame(0); });
    EXPECT_EQ(CountTokens(filled, GL_POINT_TOKEN), 0u);
    EXPECT_EQ(CountTokens(filled, GL_POLYGON_TOKEN), 2u);
}

TEST_F(ModelDrawing, BadIndicesInAModelDrawNothingForThoseTrianglesInsteadOfCrashing) {
    MeshSpec mesh = QuadMesh(-10, -10, 10, 10, 0);
    mesh.groupMaterial = {7};  // beyond the model's materials
    CZelvansModelAnimated* model = AddAnimatedModel(*world_, mesh);
    model->triangles[0].indices[2] = 1000;
    model->groups[0].triangleIndices[1] = 99;
    for (unsigned flags : {RF_GAME, 0u, RF_WIREFRAME}) {
        const auto primitives = Record([&] { Frame(flags); });
        EXPECT_EQ(CountTokens(primitives, GL_POLYGON_TOKEN) + CountLines(primitives), 0u)
            << "flags " << flags;
    }
}

}  // namespace
}  // namespace zelvaner::testing
