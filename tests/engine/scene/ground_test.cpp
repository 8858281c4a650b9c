/*
 * Checks the generated meshes. A flat ground is a grid of cells split into two triangles each. A
 * sky dome is a strip of vertices over the upper hemisphere with texture u taken from the normal's
 * azimuth. The world registers both as models and keeps vertex and triangle totals. Tests cover
 * exact vertex positions and texture coordinates, triangle winding, seam correction, ring closure,
 * the sizes each builder refuses, and the world's full model table.
 */
#include <zelvans/ground.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// With 2 cells per side there are (2 + 1)^2 = 9 vertices and 2 * 2 * 2 = 8 triangles. Vertex i * 3
// + j runs x from -10 to 10 and z from -20 to 20, so the sizes are half-extents, and u and v count
// whole cells.
TEST(FlatGround, TenByTwentyInTwoCells) {
    CZelvansGround ground;
    ASSERT_EQ(ground.BuildFlatGround(10.0f, 20.0f, 2, "grass.bmp"), ZELVANS_OK);
    EXPECT_STREQ(ground.name, "Default FlatGround");
    ASSERT_EQ(ground.numVertices, 9u);
    ASSERT_EQ(ground.numTriangles, 8u);
    for (unsigned i = 0; i <= 2; ++i) {
        for (unsigned j = 0; j <= 2; ++j) {
            const Vertex& v = ground.vertices[i * 3 + j];
            EXPECT_FLOAT_EQ(v.location[0], -10.0f + 10.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(v.location[1], 0.0f);
            EXPECT_FLOAT_EQ(v.location[2], -20.0f + 20.0f * static_cast<float>(j));
            EXPECT_FLOAT_EQ(v.u, static_cast<float>(i));
            EXPECT_FLOAT_EQ(v.v, static_cast<float>(j));
        }
    }
    EXPECT_FLOAT_EQ(ground.vertices[4].location[0], 0.0f);
    EXPECT_FLOAT_EQ(ground.vertices[4].location[2], 0.0f);
    // A row holds 3 vertices, so for the cell starting at a the triangles are (a, a + 4, a + 3)
    // and (a, a + 1, a + 4). The first cell has a = 0.
    const unsigned expected[2][3] = {{0, 4, 3}, {0, 1, 4}};
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(ground.triangles[t].numIndices, 3u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ground.triangles[t].indices[k], expected[t][k]);
    }
    // Last cell: a = 1 * 3 + 1 = 4 -> (4, 8, 7), (4, 5, 8).
    EXPECT_EQ(ground.triangles[7].indices[0], 4u);
    EXPECT_EQ(ground.triangles[7].indices[1], 5u);
    EXPECT_EQ(ground.triangles[7].indices[2], 8u);
    ASSERT_EQ(ground.numMaterials, 1u);
    EXPECT_STREQ(ground.materials->textureFile, "grass.bmp");
    EXPECT_EQ(ground.kind, MODEL_KIND_STATIC);

    // Seen from +y every triangle winds counter-clockwise: (b - a) x (c - a) points up.
    for (unsigned t = 0; t < ground.numTriangles; ++t) {
        const float* a = ground.vertices[ground.triangles[t].indices[0]].location;
        const float* b = ground.vertices[ground.triangles[t].indices[1]].location;
        const float* c = ground.vertices[ground.triangles[t].indices[2]].location;
        const float ny = (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
        EXPECT_GT(ny, 0.0f) << "triangle " << t;
    }
}

// Zero cells is refused before any array is made.
TEST(FlatGround, RefusedSizesLeaveNothing) {
    CZelvansGround ground;
    EXPECT_EQ(ground.BuildFlatGround(1.0f, 1.0f, 0, "t.bmp"), ZELVANS_FAIL);
    EXPECT_EQ(ground.vertices, nullptr);
    EXPECT_EQ(ground.numVertices, 0u);
    // (n + 1)^2 would not fit the 32-bit counts.
    EXPECT_EQ(ground.BuildFlatGround(1.0f, 1.0f, 70000, "t.bmp"), ZELVANS_FAIL);
    EXPECT_EQ(ground.triangles, nullptr);
    // A rebuild replaces the earlier mesh without leaking it.
    ASSERT_EQ(ground.BuildFlatGround(1.0f, 1.0f, 1, nullptr), ZELVANS_OK);
    ASSERT_EQ(ground.BuildFlatGround(1.0f, 1.0f, 3, nullptr), ZELVANS_OK);
    // A rebuild with 3 cells gives (3 + 1)^2 = 16 vertices. A null texture name is stored as an
    // empty string.
    EXPECT_EQ(ground.numVertices, 16u);
    EXPECT_STREQ(ground.materials->textureFile, "");
}

TEST(SkyDome, FourByFour) {
    CZelvansSkyDome dome;
    const float r = 100.0f;
    // Azimuth steps 4 and elevation 4 give 4 / 2 = 2 rings of 8 * 4 = 32 vertices, so 64 in all.
    // As a strip, that makes 64 - 2 = 62 triangles, and no index array is built.
    ASSERT_EQ(dome.BuildSkyDome(r, 4, 4, "sky.bmp"), ZELVANS_OK);
    EXPECT_STREQ(dome.name, "Zelvan SkyDome");
    ASSERT_EQ(dome.numVertices, 64u);
    EXPECT_EQ(dome.numTriangles, 62u);
    EXPECT_EQ(dome.triangles, nullptr);
    const float s = r * std::sqrt(0.5f);
    // Each step's four vertices are: top corner at azimuth 0, lower corner 45 degrees below it,
    // then the same pair turned 45 degrees in azimuth.
    const float expected[4][3] = {
        {0, r, 0}, {s, s, 0}, {0, r, 0}, {s * std::sqrt(0.5f), s, s * std::sqrt(0.5f)}};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(dome.vertices[i].location[k], expected[i][k], 1e-3) << i << "," << k;
    }
    // The zenith: v 1, u 0.5, normal up.
    EXPECT_FLOAT_EQ(dome.vertices[0].v, 1.0f);
    EXPECT_FLOAT_EQ(dome.vertices[0].u, 0.5f);
    EXPECT_NEAR(dome.vertices[0].normal[1], 1.0f, 1e-6);
    // Every vertex lies on the sphere with an outward unit normal.
    for (unsigned i = 0; i < dome.numVertices; ++i) {
        // Only the x component of the normal is compared against location / r. The y check keeps
        // every vertex on or above the horizon.
        const Vertex& v = dome.vertices[i];
        const float len = std::sqrt(v.location[0] * v.location[0] + v.location[1] * v.location[1] +
                                    v.location[2] * v.location[2]);
        EXPECT_NEAR(len, r, 1e-3) << i;
        EXPECT_NEAR(v.normal[0] * r, v.location[0], 1e-3) << i;
        EXPECT_GE(v.location[1], -1e-3) << i;
    }
    ASSERT_EQ(dome.numMaterials, 1u);
    EXPECT_STREQ(dome.materials->textureFile, "sky.bmp");
}

TEST(SkyDome, SeamCoordinatesNeverRunBackwards) {
    CZelvansSkyDome dome;
    // 16 azimuth steps: neighbours across the seam lie 15/16 of the texture apart.
    ASSERT_EQ(dome.BuildSkyDome(10.0f, 16, 8, nullptr), ZELVANS_OK);
    // Raw u is the normal's azimuth scaled by 1 / (2 pi) and shifted by 0.5, which puts it in the
    // range 0 to 1.
    const auto rawU = [&](unsigned i) {
        const float* n = dome.vertices[i].normal;
        return static_cast<float>(
            std::atan2(static_cast<double>(n[0]), static_cast<double>(n[2])) * 0.15915494 + 0.5);
    };
    // The correction only ever adds whole units.
    for (unsigned i = 0; i < dome.numVertices; ++i) {
        // The stored u may differ from raw u only by a whole non-negative number, so the
        // correction never moves u backwards.
        const float added = dome.vertices[i].u - rawU(i);
        EXPECT_NEAR(added, std::round(added), 1e-4) << i;
        EXPECT_GE(added, -1e-4) << i;
    }
    // At the first neighbours that lie across the seam, the smaller got 1.0.
    unsigned seam = 0;
    while (seam + 1 < dome.numVertices && std::fabs(rawU(seam) - rawU(seam + 1)) <= 0.9f) ++seam;
    // The first neighbours whose raw u values differ by more than 0.9 lie across the seam. After
    // the smaller one gets +1, the two lie within 0.1 of each other.
    ASSERT_LT(seam + 1, dome.numVertices);
    const unsigned smaller = rawU(seam) < rawU(seam + 1) ? seam : seam + 1;
    EXPECT_NEAR(dome.vertices[smaller].u, rawU(smaller) + 1.0f, 1e-4);
    EXPECT_LT(std::fabs(dome.vertices[seam].u - dome.vertices[seam + 1].u), 0.1f);
}

// Angles summed step by step miss the last step of each ring for a = 8 or
// 16; every ring must close the circle.
TEST(SkyDome, EveryRingClosesTheCircle) {
    // Each a is checked with b = 8, which gives 4 rings of 8 * a vertices each.
    for (unsigned a : {1u, 3u, 8u, 16u, 32u}) {
        SCOPED_TRACE(a);
        CZelvansSkyDome dome;
        ASSERT_EQ(dome.BuildSkyDome(10.0f, a, 8, nullptr), ZELVANS_OK);
        const unsigned perRing = 8 * a;
        for (unsigned ring = 0; ring < 4; ++ring) {
            // The last step's far corners are back at azimuth 0 (x > 0, z ~ 0).
            const Vertex& last = dome.vertices[ring * perRing + perRing - 1];
            // The last vertex of every ring must be back at azimuth 0, which is positive x with z
            // near zero.
            EXPECT_GT(last.location[0], 0.0f);
            EXPECT_NEAR(last.location[2], 0.0f, 1e-4);
        }
        // No vertex is left at the origin.
        for (unsigned i = 0; i < dome.numVertices; ++i) {
            // With r = 10 the squared length is 100. Anything at or below 99 would be a vertex
            // that was never written.
            const float* p = dome.vertices[i].location;
            ASSERT_GT(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 99.0f) << i;
        }
    }
}

TEST(SkyDome, OddBStripHoldsOnlyItsWholeRings) {
    CZelvansSkyDome dome;
    ASSERT_EQ(dome.BuildSkyDome(10.0f, 2, 3, nullptr), ZELVANS_OK);
    // 3 / 2 = 1 ring of 4 steps of 4 vertices, and nothing after it.
    ASSERT_EQ(dome.numVertices, 16u);
    // An odd b = 3 gives 3 / 2 = 1 ring of 16 vertices, and the strip of 16 vertices holds 14
    // triangles.
    EXPECT_EQ(dome.numTriangles, 14u);
    for (unsigned i = 0; i < dome.numVertices; ++i) {
        const float* p = dome.vertices[i].location;
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 100.0f, 1e-3) << i;
    }
}

TEST(SkyDome, RefusedSizes) {
    CZelvansSkyDome dome;
    EXPECT_EQ(dome.BuildSkyDome(10.0f, 0, 4, nullptr), ZELVANS_FAIL);
    EXPECT_EQ(dome.BuildSkyDome(10.0f, 4, 0, nullptr), ZELVANS_FAIL);
    // Elevation 1 gives 1 / 2 = 0 rings and so no mesh.
    EXPECT_EQ(dome.BuildSkyDome(10.0f, 4, 1, nullptr), ZELVANS_FAIL);  // not one whole ring
    // 8 * 70000 vertices per ring over 35000 rings is about 1.96e10, far past a 32-bit count.
    EXPECT_EQ(dome.BuildSkyDome(10.0f, 70000, 70000, nullptr), ZELVANS_FAIL);
    EXPECT_EQ(dome.vertices, nullptr);
    EXPECT_EQ(dome.numVertices, 0u);
}

TEST(WorldGenerated, GroundAndDomeRegisterWithTotals) {
    CZelvansWorld world;
    ASSERT_EQ(world.AddFlatGround(10.0f, 20.0f, 2, "grass.bmp"), ZELVANS_OK);
    ASSERT_EQ(world.AddSkyDome(50.0f, 4, 4, "sky.bmp"), ZELVANS_OK);
    ASSERT_EQ(world.numModels, 2u);
    EXPECT_STREQ(world.models[0]->name, "Default FlatGround");
    EXPECT_STREQ(world.models[1]->name, "Zelvan SkyDome");
    // The world totals add each model's counts: 9 + 64 vertices and 8 + 62 triangles. No timer is
    // created for these models.
    EXPECT_EQ(world.totalVertices, 9u + 64u);
    EXPECT_EQ(world.totalTriangles, 8u + 62u);
    EXPECT_EQ(world.timers->count, 0u);
    EXPECT_EQ(world.DeleteModel("Default FlatGround"), ZELVANS_OK);
}

TEST(WorldGenerated, RefusalsAddNothing) {
    CZelvansWorld world;
    EXPECT_EQ(world.AddFlatGround(10.0f, 10.0f, 0, "g.bmp"), ZELVANS_FAIL);
    EXPECT_EQ(world.AddSkyDome(10.0f, 0, 4, "s.bmp"), ZELVANS_FAIL);
    EXPECT_EQ(world.AddSkyDome(10.0f, 4, 0, "s.bmp"), ZELVANS_FAIL);
    // Water with 2 in either of its first two arguments is refused like the other bad sizes, so
    // nothing is registered.
    EXPECT_EQ(world.AddWater(2, 10, 1.0f, 0.1f, 1.0f, "w.bmp"), ZELVANS_FAIL);
    EXPECT_EQ(world.AddWater(10, 2, 1.0f, 0.1f, 1.0f, "w.bmp"), ZELVANS_FAIL);
    EXPECT_EQ(world.numModels, 0u);
    EXPECT_EQ(world.totalVertices, 0u);
    EXPECT_EQ(world.models[0], nullptr);
}

TEST(WorldGenerated, FullModelTableRefuses) {
    CZelvansWorld world;
    for (unsigned i = 0; i < MAX_MODELS; ++i)
        ASSERT_EQ(world.AddFlatGround(1.0f, 1.0f, 1, nullptr), ZELVANS_OK);
    // The table is filled with one-cell grounds, and the vertex total is saved to show that the
    // refusals below add nothing.
    const std::uint32_t vertices = world.totalVertices;
    EXPECT_EQ(world.AddFlatGround(1.0f, 1.0f, 1, nullptr), ZELVANS_FAIL);
    EXPECT_EQ(world.AddSkyDome(1.0f, 1, 2, nullptr), ZELVANS_FAIL);
    EXPECT_EQ(world.AddWater(3, 3, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_FAIL);
    EXPECT_EQ(world.AddParticleSystem("x", nullptr), ZELVANS_FAIL);
    EXPECT_EQ(world.numModels, MAX_MODELS);
    EXPECT_EQ(world.totalVertices, vertices);
    EXPECT_EQ(world.timers->count, 0u);
}

}  // namespace
