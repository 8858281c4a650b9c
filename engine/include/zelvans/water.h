/// @file
/// CZelvansWater: a grid of points whose heights move under a simple spring
/// model, disturbed by rain drops at pseudo-random places. A dynamic model
/// named "Default Water"; its `vertices` field holds a table of `rows`
/// pointers, each to `cols` WaterCell records. The renderer reads the cells
/// and these fields directly.
#pragma once

#include <cstdint>

#include <zelvans/export.h>
#include <zelvans/model.h>

/// A grid point: the Vertex (the height is location[1]) followed by its spring
/// state.
struct ZELVANS_API WaterCell : Vertex {
    float force;     ///< gathered in the current step
    float velocity;  ///< vertical

    WaterCell();
};

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

/// A water surface of springs with rain, added by CZelvansWorld::AddWater.
class ZELVANS_API CZelvansWater final : public CZelvansModelDynamic {
public:
    float spacing;       ///< between neighbouring points
    float waveSpeed;     ///< spring force to velocity
    float rainDepth;     ///< depth a rain drop pushes the surface to
    std::uint32_t cols;  ///< points across (x)
    std::uint32_t rows;  ///< points deep (z)

    /// No grid yet.
    CZelvansWater();
    /// Releases the row table and its rows.
    ~CZelvansWater();
    CZelvansWater(const CZelvansWater&) = delete;
    CZelvansWater& operator=(const CZelvansWater&) = delete;

    /// Builds a flat cols x rows grid and one material with the texture file.
    /// Replaces any earlier grid. 0, or ZELVANS_FAIL (cols or rows below 3,
    /// too many cells, no memory: the water is then left without a grid).
    unsigned long BuildWater(unsigned cols, unsigned rows, float spacing, float waveSpeed, float rainDepth,
                             const char* textureFile);
    /// Flattens the surface: cell (r, c) at (r * spacing, 0, c * spacing), at rest.
    void Reset();
    /// One step: Rain, AdjustNormals, Wave.
    void Update() override;

    /// Cell (r, c); r < rows, c < cols, grid built.
    WaterCell& Cell(unsigned r, unsigned c) { return static_cast<WaterCell**>(vertices)[r][c]; }

    /// The steps of Update, open so each can be run and checked alone; each
    /// does nothing without a grid.
    /// Only at a tick count of 17 modulo 23: four cells to -rainDepth.
    void Rain();
    /// Unit normals from each cell's edge vectors.
    void AdjustNormals();
    /// Spring forces between neighbours, velocities, heights, damping.
    void Wave();

private:
    void ReleaseGrid();
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
