/*
 * Simulates a rippling water sheet on a grid of cells, one array per row, with the row table kept
 * in the model's vertex pointer. BuildWater allocates the grid and one material, then Reset lays
 * it flat. Each Update drops rain, recomputes normals from the current heights, then advances the
 * wave, so the normals trail the wave by one step.
 */
#include <zelvans/water.h>

#include <new>

#include <zelvans/model_names.h>
#include <zelvans/platform.h>
#include <zelvans/result.h>

#include "formats/names.h"
#include "scene/generated_mesh.h"

namespace {

// Weight of the diagonal neighbours in the spring exchange (1 / sqrt 2).
constexpr float kDiagonalWeight = 0.707106781373095f;

Vector Location(const WaterCell& cell) {
    return Vector(cell.location[0], cell.location[1], cell.location[2], 0.0f);
}

}  // namespace

// Only force and velocity are set here; Reset gives the locations and AdjustNormals gives the
// normals.
WaterCell::WaterCell() : force(0.0f), velocity(0.0f) {}

CZelvansWater::CZelvansWater() : spacing(0.0f), waveSpeed(0.0f), rainDepth(0.0f), cols(0), rows(0) {}

CZelvansWater::~CZelvansWater() {
    ReleaseGrid();
}

// The rows hang off the table, so the base teardown (one block) cannot free
// them: release both here and leave nothing for it.
void CZelvansWater::ReleaseGrid() {
    WaterCell** table = static_cast<WaterCell**>(vertices);
    if (table) {
        for (std::uint32_t r = 0; r < rows; ++r) delete[] table[r];
        delete[] table;
    }
    vertices = nullptr;
    delete[] materials;
    materials = nullptr;
    numMaterials = 0;
    numVertices = 0;
    rows = 0;
    cols = 0;
}

unsigned long CZelvansWater::BuildWater(unsigned numCols, unsigned numRows, float gridSpacing, float speed,
                                        float depth, const char* textureFile) {
    ReleaseGrid();
    // The 64-bit product cannot overflow. For example, 5000 by 5000 is 25,000,000, which is over
    // the 16,777,216 limit and is refused.
    const std::uint64_t cells = static_cast<std::uint64_t>(numCols) * numRows;
    // Fewer than three rows or columns would leave no interior cell for Rain and Wave.
    if (numCols < 3 || numRows < 3 || cells > zelvans::kMaxGeneratedElements) return ZELVANS_FAIL;

    // The trailing () nulls every entry, so freeing a partly built table deletes only null rows
    // past the failure.
    WaterCell** table = new (std::nothrow) WaterCell*[numRows]();
    if (!table) return ZELVANS_FAIL;
    vertices = table;
    rows = numRows;  // so ReleaseGrid frees the rows made so far
    for (std::uint32_t r = 0; r < numRows; ++r) {
        table[r] = new (std::nothrow) WaterCell[numCols];
        if (!table[r]) {
            ReleaseGrid();
            return ZELVANS_FAIL;
        }
    }
    materials = new (std::nothrow) Material[1];
    if (!materials) {
        ReleaseGrid();
        return ZELVANS_FAIL;
    }
    zelvans::CopyName(materials[0].textureFile, sizeof materials[0].textureFile, textureFile);
    numMaterials = 1;

    // The name and sizes are set only after every allocation has succeeded.
    zelvans::CopyName(name, sizeof name, WATER_MODEL_NAME);
    cols = numCols;
    spacing = gridSpacing;
    waveSpeed = speed;
    rainDepth = depth;
    numVertices = static_cast<std::uint32_t>(cells);
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            // u runs along rows and never reaches 1: four rows give 0, 0.25, 0.5 and 0.75.
            table[r][c].u = static_cast<float>(r) / static_cast<float>(rows);
            table[r][c].v = static_cast<float>(c) / static_cast<float>(cols);
        }
    }
    Reset();
    return ZELVANS_OK;
}

void CZelvansWater::Reset() {
    // Before a successful BuildWater there is no grid and nothing to reset.
    if (!vertices) return;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            WaterCell& cell = Cell(r, c);
            cell.location[0] = static_cast<float>(r) * spacing;
            cell.location[1] = 0.0f;
            cell.location[2] = static_cast<float>(c) * spacing;
            cell.force = 0.0f;
            cell.velocity = 0.0f;
        }
    }
}

void CZelvansWater::Update() {
    Rain();
    AdjustNormals();
    Wave();
}

void CZelvansWater::Rain() {
    if (!vertices || rows < 3 || cols < 3) return;
    const std::uint32_t t = zelvans::platform::Current().TickCount();
    // Rain falls only when the tick count at this call is 17 modulo 23. At tick 17 on a 10 by 10
    // grid, r is 4 and c is 0, so the drop lands on rows 5 and 6, columns 1 and 2.
    if (t % 23 != 17) return;
    // Drops never fall on the outermost rows and columns.
    const std::uint32_t r = (t * 4u) % (rows - 2);
    const std::uint32_t c = (t * 16u) % (cols - 2);
    // The drop sets heights directly; Wave then spreads the dent.
    Cell(r + 1, c + 1).location[1] = -rainDepth;
    Cell(r + 1, c + 2).location[1] = -rainDepth;
    Cell(r + 2, c + 1).location[1] = -rainDepth;
    Cell(r + 2, c + 2).location[1] = -rainDepth;
}

void CZelvansWater::AdjustNormals() {
    if (!vertices || rows < 2 || cols < 2) return;
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            const Vector p = Location(Cell(r, c));
            Vector a;
            Vector b;
            // Each branch pairs two perpendicular neighbours turned the same way, so every normal
            // points to the same side of the sheet. The two corners get their own pairs because
            // the other branches would index row or column -1.
            if (r < rows - 1 && c < cols - 1) {
                a = Location(Cell(r, c + 1));
                b = Location(Cell(r + 1, c));
            } else if (r == 0 && c == cols - 1) {
                a = Location(Cell(1, c));
                b = Location(Cell(0, c - 1));
            } else if (r == rows - 1 && c == 0) {
                a = Location(Cell(r - 1, 0));
                b = Location(Cell(r, 1));
            } else {
                a = Location(Cell(r, c - 1));
                b = Location(Cell(r - 1, c));
            }
            a -= p;
            b -= p;
            Vector n = a.Cross(b);
            n.Normalize();
            WaterCell& cell = Cell(r, c);
            cell.normal[0] = n.x;
            cell.normal[1] = n.y;
            cell.normal[2] = n.z;
        }
    }
}

void CZelvansWater::Wave() {
    if (!vertices || rows < 3 || cols < 3) return;
    for (std::uint32_t r = 0; r < rows; ++r) {
        // Forces are rebuilt from scratch on every step.
        for (std::uint32_t c = 0; c < cols; ++c) Cell(r, c).force = 0.0f;
    }
    struct Neighbour {
        int dr, dc;
        float weight;
    };
    static const Neighbour kNeighbours[8] = {
        {0, -1, 1.0f},
        {-1, 0, 1.0f},
        {0, 1, 1.0f},
        {1, 0, 1.0f},
        {1, 1, kDiagonalWeight},
        {-1, -1, kDiagonalWeight},
        {1, -1, kDiagonalWeight},
        {-1, 1, kDiagonalWeight},
    };
    // Each interior cell exchanges with all eight neighbours, so a pair of
    // interior cells exchanges twice per step.
    for (std::uint32_t r = 1; r + 1 < rows; ++r) {
        for (std::uint32_t c = 1; c + 1 < cols; ++c) {
            WaterCell& cell = Cell(r, c);
            const float h = cell.location[1];
            for (const Neighbour& n : kNeighbours) {
                WaterCell& other = Cell(r + n.dr, c + n.dc);
                // A higher cell pushes itself down and its neighbour up by the same amount.
                // Heights 1 and 0 across an edge give -1 and +1; across a diagonal they give
                // -0.707 and +0.707.
                const float d = (h - other.location[1]) * n.weight;
                cell.force -= d;
                other.force += d;
            }
        }
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            WaterCell& cell = Cell(r, c);
            // Border cells gain velocity too, from the force their interior neighbours pushed into
            // them.
            cell.velocity += cell.force * waveSpeed;
        }
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t c = 0; c < cols; ++c) {
            WaterCell& cell = Cell(r, c);
            float& height = cell.location[1];
            height += cell.velocity;
            // Damps the height by a factor of 1 - 1/rows on each step: with ten rows, 90% of the
            // height is kept.
            height -= height / static_cast<float>(rows);
        }
    }
}
