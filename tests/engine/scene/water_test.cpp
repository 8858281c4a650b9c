/*
 * Builds CZelvansWater grids with BuildWater taking column and row counts, cell spacing, wave
 * speed, rain depth and a texture name, and reads single cells through Cell(row, column). Wave
 * gives each cell a force from the height differences to its neighbours and applies it with
 * damping, Rain lowers a 2 x 2 block when the tick counter has remainder 17 modulo 23, and Update
 * runs rain, normals and waves together. The last test adds water through CZelvansWorld and
 * removes it by name.
 */
#include <zelvans/water.h>
#include <zelvans/world.h>

#include <gtest/gtest.h>

#include "fake_platform.h"

namespace {

using zelvans::testing::ScopedFakePlatform;

using SteppedWater = CZelvansWater;

TEST(Water, BuildPlacesCellsAndFlatNormalsPointUp) {
    SteppedWater water;
    // Four columns by three rows make 12 vertices, and the surface has no triangles.
    ASSERT_EQ(water.BuildWater(4, 3, 2.0f, 0.5f, 1.5f, "water.bmp"), ZELVANS_OK);
    EXPECT_STREQ(water.name, "Default Water");
    EXPECT_EQ(water.numVertices, 12u);
    EXPECT_EQ(water.numTriangles, 0u);
    EXPECT_EQ(water.cols, 4u);
    EXPECT_EQ(water.rows, 3u);
    EXPECT_FLOAT_EQ(water.rainDepth, 1.5f);
    ASSERT_EQ(water.numMaterials, 1u);
    EXPECT_STREQ(water.materials[0].textureFile, "water.bmp");

    // Row 2 times spacing 2 gives x = 4 and column 3 times 2 gives z = 6; u is 2/3 and v is 3/4.
    const WaterCell& cell = water.Cell(2, 3);
    EXPECT_FLOAT_EQ(cell.location[0], 4.0f);
    EXPECT_FLOAT_EQ(cell.location[1], 0.0f);
    EXPECT_FLOAT_EQ(cell.location[2], 6.0f);
    EXPECT_NEAR(cell.u, 0.6667f, 1e-4);
    EXPECT_FLOAT_EQ(cell.v, 0.75f);
    EXPECT_EQ(cell.flags, 1u);

    // On a flat grid every recomputed normal points straight up.
    water.AdjustNormals();
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            const WaterCell& w = water.Cell(r, c);
            EXPECT_NEAR(w.normal[0], 0.0f, 1e-6) << r << "," << c;
            EXPECT_NEAR(w.normal[1], 1.0f, 1e-6) << r << "," << c;
            EXPECT_NEAR(w.normal[2], 0.0f, 1e-6) << r << "," << c;
        }
    }
}

TEST(Water, SingleRaisedCellWave) {
    SteppedWater water;
    ASSERT_EQ(water.BuildWater(10, 10, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_OK);
    water.Cell(5, 5).location[1] = 1.0f;
    water.Wave();
    // The numbers fit each interior cell exchanging with each of its eight neighbours, weight 1
    // straight and 1/sqrt(2) diagonal, once from each side: 4 x 2 + 4 x 1.4142136 = 13.656854
    // taken from the raised cell.
    EXPECT_NEAR(water.Cell(5, 5).force, -13.656854f, 1e-4);
    for (auto [r, c] : {std::pair{5, 4}, {4, 5}, {5, 6}, {6, 5}})
        EXPECT_NEAR(water.Cell(r, c).force, 2.0f, 1e-5);
    for (auto [r, c] : {std::pair{4, 4}, {4, 6}, {6, 4}, {6, 6}})
        EXPECT_NEAR(water.Cell(r, c).force, 1.4142136f, 1e-5);
    // Cell (3, 3) is two cells away, so it receives nothing.
    EXPECT_FLOAT_EQ(water.Cell(3, 3).force, 0.0f);
    // 1 - 13.656854 = -12.656854, damped by 1/10: -11.391169.
    EXPECT_NEAR(water.Cell(5, 5).location[1], -11.391169f, 1e-4);
    // The neighbour's height 0 + 2 keeps 9/10 after damping.
    EXPECT_NEAR(water.Cell(5, 4).location[1], 2.0f * 0.9f, 1e-5);
}

TEST(Water, OuterCellsTakeContributionsButNoUpdateOfTheirOwn) {
    SteppedWater water;
    ASSERT_EQ(water.BuildWater(5, 5, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_OK);
    // A raised corner exchanges with nobody: no interior cell touches (0, 0)
    // except (1, 1), which pulls it down.
    water.Cell(0, 0).location[1] = 1.0f;
    water.Wave();
    // Only interior cell (1, 1) reaches the corner, once, with the diagonal weight 1/sqrt(2).
    EXPECT_NEAR(water.Cell(0, 0).force, -0.70710678f, 1e-6);
    EXPECT_NEAR(water.Cell(1, 1).force, 0.70710678f, 1e-6);
    // Cell (0, 1) is not interior and sees no height difference from (1, 1), so its force stays 0.
    EXPECT_FLOAT_EQ(water.Cell(0, 1).force, 0.0f);
}

TEST(Water, RainAtTheRightTickLowersExactlyFourCells) {
    ScopedFakePlatform platform;
    SteppedWater water;
    ASSERT_EQ(water.BuildWater(10, 10, 1.0f, 1.0f, 2.5f, nullptr), ZELVANS_OK);
    // Every tick here has remainder 17 modulo 23; the last is the highest such tick below 2^32,
    // and subtracting 23 keeps the sum from passing the maximum.
    for (std::uint32_t tick : {17u, 40u, 17u + 23u * 1000u, 0xFFFFFFFFu - (0xFFFFFFFFu % 23u) + 17u - 23u}) {
        SCOPED_TRACE(tick);
        // Reset between ticks brings every height back to 0, so each drop is counted alone.
        water.Reset();
        platform->ticks = tick;
        ASSERT_EQ(tick % 23u, 17u);
        water.Rain();
        // tick x 4 modulo 8 is 0 or 4, and tick x 16 modulo 8 is always 0; for tick 17, 68 mod 8 =
        // 4, so rows 5 and 6 and columns 1 and 2 are lowered.
        const unsigned r = (tick * 4u) % 8u;
        const unsigned c = (tick * 16u) % 8u;
        int lowered = 0;
        for (unsigned i = 0; i < 10; ++i) {
            for (unsigned j = 0; j < 10; ++j) {
                const float h = water.Cell(i, j).location[1];
                if (h == 0.0f) continue;
                ++lowered;
                // A lowered cell sits exactly rainDepth below the surface.
                EXPECT_FLOAT_EQ(h, -2.5f);
                EXPECT_TRUE(i == r + 1 || i == r + 2) << i;
                EXPECT_TRUE(j == c + 1 || j == c + 2) << j;
            }
        }
        EXPECT_EQ(lowered, 4);
    }
    // Any other tick leaves the surface alone.
    water.Reset();
    // Every other remainder from 0 to 22 is tried and none may move a cell.
    for (std::uint32_t tick = 0; tick < 23; ++tick) {
        if (tick == 17) continue;
        platform->ticks = tick;
        water.Rain();
    }
    for (unsigned i = 0; i < 10; ++i)
        for (unsigned j = 0; j < 10; ++j) ASSERT_EQ(water.Cell(i, j).location[1], 0.0f);
}

TEST(Water, UpdateRainsAdjustsNormalsAndWaves) {
    ScopedFakePlatform platform;
    SteppedWater water;
    // A wave speed of 0 leaves only the damping to change the dropped heights.
    ASSERT_EQ(water.BuildWater(6, 6, 1.0f, 0.0f, 1.0f, nullptr), ZELVANS_OK);
    platform->ticks = 17;
    water.Update();
    // With waveSpeed 0 only the damping moves the four drops: -1 * (1 - 1/6).
    int lowered = 0;
    for (unsigned i = 0; i < 6; ++i)
        for (unsigned j = 0; j < 6; ++j)
            if (water.Cell(i, j).location[1] != 0.0f) {
                ++lowered;
                EXPECT_NEAR(water.Cell(i, j).location[1], -1.0f + 1.0f / 6.0f, 1e-6);
            }
    EXPECT_EQ(lowered, 4);
    // Reset clears velocities as well as heights.
    water.Reset();
    EXPECT_EQ(water.Cell(1, 1).location[1], 0.0f);
    EXPECT_EQ(water.Cell(1, 1).velocity, 0.0f);
}

TEST(Water, RefusedSizesAndRebuild) {
    CZelvansWater water;
    // A side shorter than 3 cells is refused.
    EXPECT_EQ(water.BuildWater(2, 3, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_FAIL);
    EXPECT_EQ(water.BuildWater(3, 2, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_FAIL);
    // An oversized grid is refused as well, and no vertex storage is left behind.
    EXPECT_EQ(water.BuildWater(100000, 100000, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_FAIL);
    EXPECT_EQ(water.vertices, nullptr);
    water.Update();  // without a grid: nothing to do, no fault
    ASSERT_EQ(water.BuildWater(3, 3, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_OK);
    // Building again replaces the grid: 4 x 5 = 20 vertices.
    ASSERT_EQ(water.BuildWater(4, 5, 1.0f, 1.0f, 1.0f, nullptr), ZELVANS_OK);
    EXPECT_EQ(water.numVertices, 20u);
}

TEST(WorldWater, AddedWaterIsUpdatedAndDestroyedByTheWorld) {
    CZelvansWorld world;
    // Eight columns by six rows add 48 vertices to the world's total.
    ASSERT_EQ(world.AddWater(8, 6, 1.0f, 0.1f, 1.0f, "w.bmp"), ZELVANS_OK);
    ASSERT_EQ(world.numModels, 1u);
    EXPECT_EQ(world.totalVertices, 48u);
    CZelvansModelDynamic* dynamic = nullptr;
    ASSERT_EQ(world.GetModel("Default Water", &dynamic), ZELVANS_OK);
    // dynamic_cast confirms the model stored under the water's name really is a CZelvansWater.
    auto* water = dynamic_cast<CZelvansWater*>(dynamic);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->rows, 6u);
    // Renamed, it is still torn down as water (the sanitizer build checks).
    water->name[0] = 'X';
    // The model is found and deleted under its changed name.
    EXPECT_EQ(world.DeleteModel(water->name), ZELVANS_OK);
    EXPECT_EQ(world.numModels, 0u);
}

}  // namespace
