/*
 * Checks the model classes' construction defaults, that Translate places rather than moves, that
 * the dynamic model's timer calls are forwarded to its timer, and that destruction frees every
 * array a model owns (a sanitizer build reports leaks). CalculateNormals is tested on small meshes
 * built by NormalsFixture. The fixture allocates vertex and triangle arrays and hands them to the
 * model, which frees them when the fixture goes out of scope. Models are also checked to be
 * non-copyable, since copying would free the owned arrays twice.
 */
#include <gtest/gtest.h>
#include <zelvans/model.h>
#include <zelvans/particles.h>
#include <zelvans/timer.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <type_traits>

#include "fake_platform.h"

namespace {

// A minimal dynamic model for the base class's timer operations.
class TestDynamic final : public CZelvansModelDynamic {
public:
    // Update does nothing; only base-class behaviour is tested.
    void Update() override {}
};

// The kind codes are 2 for static, 4 for animated and 8 for dynamic. Every model starts with no
// name, zero counts and null arrays. The animated model starts at unit scales and currentAnimation
// 255, and a new AnimatedVertex has jointIndex 255.
TEST(ModelTest, ConstructorsSetTheDocumentedDefaults) {
    CZelvansModelStatic s;
    CZelvansModelAnimated a;
    TestDynamic d;
    EXPECT_EQ(s.kind, 2u);
    EXPECT_EQ(a.kind, 4u);
    EXPECT_EQ(d.kind, 8u);
    for (CZelvansModel* m : {static_cast<CZelvansModel*>(&s), static_cast<CZelvansModel*>(&a),
                             static_cast<CZelvansModel*>(&d)}) {
        EXPECT_STREQ(m->name, "");
        EXPECT_EQ(m->numVertices, 0u);
        EXPECT_EQ(m->numTriangles, 0u);
        EXPECT_EQ(m->numGroups, 0);
        EXPECT_EQ(m->numMaterials, 0);
        EXPECT_EQ(m->triangles, nullptr);
        EXPECT_EQ(m->groups, nullptr);
        EXPECT_EQ(m->materials, nullptr);
        EXPECT_EQ(m->position.location.x, 0.0f);
        EXPECT_EQ(m->boundingBox.max.y, 0.0f);
    }
    EXPECT_EQ(a.scale, 1.0f);
    EXPECT_EQ(a.jointScale, 1.0f);
    EXPECT_EQ(a.timeScale, 1.0f);
    EXPECT_EQ(a.currentAnimation, 255);
    EXPECT_EQ(a.vertices, nullptr);
    EXPECT_EQ(a.bindPoseVertices, nullptr);
    for (auto* j : a.joints) EXPECT_EQ(j, nullptr);
    for (auto* anim : a.animations) EXPECT_EQ(anim, nullptr);
    EXPECT_EQ(s.displayList, 0u);
    EXPECT_EQ(d.timer, nullptr);

    AnimatedVertex v;
    EXPECT_EQ(v.flags, 1u);
    EXPECT_EQ(v.jointIndex, 255);
    EXPECT_EQ(v.numInfluences, 0);
    Triangle t;
    EXPECT_EQ(t.flags, 1u);
    EXPECT_EQ(t.numIndices, 0u);
    Material m;
    EXPECT_EQ(m.textureId, 0);
    EXPECT_STREQ(m.textureFile, "");
}

// Translate sets the location rather than adding to it: two calls with (1,2,3) leave it at
// (1,2,3). The array form reads three floats.
TEST(ModelTest, TranslatePlacesRatherThanMoves) {
    CZelvansModelAnimated model;
    model.Translate(1, 2, 3);
    model.Translate(1, 2, 3);
    EXPECT_EQ(model.position.location.x, 1.0f);
    EXPECT_EQ(model.position.location.y, 2.0f);
    EXPECT_EQ(model.position.location.z, 3.0f);
    float p[3] = {4, 5, 6};
    model.Translate(p);
    EXPECT_EQ(model.position.location.z, 6.0f);
}

// With no timer, all three calls must return without effect.
TEST(ModelTest, DynamicTimerOperationsNeedATimer) {
    zelvans::testing::ScopedFakePlatform platform;
    TestDynamic model;
    model.ResetTimer();
    model.PauseTimer();
    model.UnpauseTimer();

    // The timer reads the fake platform's clock, which AdvanceMs moves forward. Pause and Unpause
    // move pauseCount 1 → 0, and Reset brings GetTime back to 0.
    CZelvansTimer timer("water");
    model.timer = &timer;
    platform->AdvanceMs(10);
    model.PauseTimer();
    EXPECT_EQ(timer.pauseCount, 1);
    model.UnpauseTimer();
    EXPECT_EQ(timer.pauseCount, 0);
    platform->AdvanceMs(10);
    model.ResetTimer();
    EXPECT_NEAR(timer.GetTime(), 0.0, 1e-6);
    // The timer is declared after the model, so it is destroyed first; clearing the pointer keeps
    // the model from holding a pointer to a destroyed timer.
    model.timer = nullptr;
}

// Each group's index arrays are freed up to numGroups, so numGroups is set along with groups. The
// joint added through AddNewJoint (first index 0) is owned and freed by the model too.
TEST(ModelTest, TeardownReleasesEveryOwnedArray) {
    // The sanitizer build reports any leak here.
    CZelvansModelStatic* s = new CZelvansModelStatic();
    s->vertices = new Vertex[3];
    s->triangles = new Triangle[1];
    s->groups = new Group[2];
    s->numGroups = 2;
    s->groups[0].triangleIndices = new std::uint32_t[1];
    s->groups[1].materialIndices = new std::uint8_t[1];
    s->materials = new Material();
    delete s;

    CZelvansModelStatic empty;  // never built: releases nothing, does not fail
    (void)empty;

    CZelvansModelAnimated* a = new CZelvansModelAnimated();
    a->vertices = new AnimatedVertex[2];
    a->bindPoseVertices = new AnimatedVertex[2];
    a->materials = new Material[3];
    a->groups = new Group[1];
    a->numGroups = 1;
    a->groups[0].triangleIndices = new std::uint32_t[4];
    CZelvansJoint* joint = nullptr;
    ASSERT_EQ(a->AddNewJoint(&joint, 255), 0u);
    delete a;

    TestDynamic* d = new TestDynamic();
    d->vertices = new unsigned char[64];
    d->materials = new Material[1];
    delete d;
}

// Each point becomes a vertex and each face a three-index triangle. normal[0] starts at 9, so any
// vertex CalculateNormals fails to write shows up.
struct NormalsFixture {
    CZelvansModelAnimated model;
    NormalsFixture(std::initializer_list<std::array<float, 3>> points,
                   std::initializer_list<std::array<std::uint32_t, 3>> faces) {
        model.numVertices = static_cast<std::uint32_t>(points.size());
        model.vertices = new AnimatedVertex[points.size()];
        std::uint32_t i = 0;
        for (const auto& p : points) {
            for (int k = 0; k < 3; ++k) model.vertices[i].location[k] = p[k];
            model.vertices[i].normal[0] = 9;  // stale value that must be replaced
            ++i;
        }
        model.numTriangles = static_cast<std::uint32_t>(faces.size());
        model.triangles = new Triangle[faces.size()];
        i = 0;
        for (const auto& f : faces) {
            model.triangles[i].numIndices = 3;
            for (int k = 0; k < 3; ++k) model.triangles[i].indices[k] = f[k];
            ++i;
        }
    }
    void ExpectNormal(std::uint32_t v, float x, float y, float z) {
        EXPECT_NEAR(model.vertices[v].normal[0], x, 1e-5) << "vertex " << v;
        EXPECT_NEAR(model.vertices[v].normal[1], y, 1e-5) << "vertex " << v;
        EXPECT_NEAR(model.vertices[v].normal[2], z, 1e-5) << "vertex " << v;
    }
};

// Models own their arrays: a member-wise copy would free them twice.
TEST(ModelTest, ModelsThatOwnArraysCannotBeCopied) {
    EXPECT_FALSE(std::is_copy_constructible_v<CZelvansModelAnimated>);
    EXPECT_FALSE(std::is_copy_assignable_v<CZelvansModelAnimated>);
    EXPECT_FALSE(std::is_copy_constructible_v<CZelvansModelStatic>);
    EXPECT_FALSE(std::is_copy_constructible_v<CZelvansParticleSystem>);
    EXPECT_FALSE(std::is_copy_assignable_v<CZelvansParticleSystem>);
}

// Counter-clockwise (0,0,0),(1,0,0),(0,1,0) gives (1,0,0) × (0,1,0) = +Z. Swapping two vertices
// flips the normal to −Z.
TEST(CalculateNormalsTest, WindingDecidesTheFacing) {
    NormalsFixture ccw({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ccw.model.CalculateNormals();
    for (std::uint32_t v = 0; v < 3; ++v) ccw.ExpectNormal(v, 0, 0, 1);

    NormalsFixture cw({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}});
    cw.model.CalculateNormals();
    for (std::uint32_t v = 0; v < 3; ++v) cw.ExpectNormal(v, 0, 0, -1);
}

// Face B's normal is (1,0,0) × (0,0,−1) = (0,1,0). Vertices 0 and 1 are shared, so their normal is
// the normalized sum of +Z and +Y, (0,√½,√½). Unused vertex 4 and the collinear face's vertices
// get zero in place of the stale 9.
TEST(CalculateNormalsTest, SharedEdgeAveragesAndDegenerateOrUnusedGivesZero) {
    // Face A (0,1,2) faces +Z; face B (0,1,3) faces +Y; vertex 4 is unused;
    // vertices 5..7 lie on a line.
    NormalsFixture f(
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {5, 5, 5}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
        {{0, 1, 2}, {0, 1, 3}, {5, 6, 7}});
    f.model.CalculateNormals();
    const float h = std::sqrt(0.5f);
    f.ExpectNormal(0, 0, h, h);
    f.ExpectNormal(1, 0, h, h);
    f.ExpectNormal(2, 0, 0, 1);
    f.ExpectNormal(3, 0, 1, 0);
    f.ExpectNormal(4, 0, 0, 0);
    f.ExpectNormal(6, 0, 0, 0);
}

// Index 99 is past numVertices (3), so the second triangle is skipped and vertex 0 keeps only the
// first face's +Z.
TEST(CalculateNormalsTest, TriangleWithAnIndexOutsideTheVerticesIsSkipped) {
    NormalsFixture f({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 99}});
    f.model.CalculateNormals();
    f.ExpectNormal(0, 0, 0, 1);
}

}  // namespace
