// Internal: per-corner normals and texture coordinates for imported meshes.
// File formats give each triangle corner its own normal and texture
// coordinates, while a model's vertex carries one of each; a vertex whose
// corners disagree becomes one vertex per distinct pair.
#pragma once

#include <zelvans/model.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zelvans {

struct CornerValues {
    float normal[3];
    float u, v;
};
static_assert(sizeof(CornerValues) == 20, "five floats, read as 32-bit words");

// One triangle corner: the vertex it names and its own values.
struct Corner {
    std::uint32_t vertex;
    CornerValues values;
};

inline void SetCornerValues(AnimatedVertex& v, const CornerValues& c) {
    std::memcpy(v.normal, c.normal, sizeof v.normal);
    v.u = c.u;
    v.v = c.v;
}

// Triangles whose indices all lie within a range of vertices, as one mesh
// of several in a model.
struct CornerRange {
    std::uint32_t firstTriangle, numTriangles;
    std::uint32_t firstVertex, numVertices;
};

// Splits the corners of a range: each vertex takes the values of its first
// corner, and each further distinct pair becomes a copy of the vertex. The
// corners are sorted out before any vertex record is touched, so a caller
// that builds the vertex array afterwards can allocate it at its final size.
// Nothing for copies is allocated until the first disagreement, so meshes
// whose corners agree pay for none of it.
class CornerSplit {
public:
    // An empty split, of no triangles and no vertices.
    CornerSplit() : CornerSplit(CornerRange{0, 0, 0, 0}, 0) {}
    // Copies are numbered from `firstCopyIndex` on, in the order they are made.
    CornerSplit(const CornerRange& range, std::uint32_t firstCopyIndex);

    // For the range's triangles: `cornerAt(i, k)` gives corner k (0 to 2) of
    // triangle i, read straight from wherever the caller holds it, its vertex
    // already checked to lie in the range; `indicesOf(i)` gives the three
    // indices to set for triangle i, pointing the disagreeing corners at
    // copies. The vertex records are left to the caller (SetFirstValues,
    // WriteCopies).
    template <typename CornerAt, typename IndicesOf>
    void Split(CornerAt cornerAt, IndicesOf indicesOf) {
        Pass(cornerAt, indicesOf);
        if (!FirstValuesHoldNaN()) return;
        // Equal bits are equal numbers unless a value is NaN: split again,
        // comparing numbers only.
        PointCopiesBack(indicesOf);
        RestartExact();
        Pass(cornerAt, indicesOf);
    }

    std::uint32_t NumCopies() const { return static_cast<std::uint32_t>(copyValues_.size()); }

    // Sets each vertex of the range met by a corner to its first corner's
    // values; `vertices` is the model's whole array.
    void SetFirstValues(AnimatedVertex* vertices) const;
    // The same for one vertex, for a caller filling its records anyway.
    void SetFirstValue(std::uint32_t vertex, AnimatedVertex& record) const {
        const std::uint32_t slot = vertex - range_.firstVertex;
        if (slot < range_.numVertices && seen_[slot]) SetCornerValues(record, firstValues_[slot]);
    }

    // Writes the copies at their indices: each its vertex's whole record
    // (location, skin, flags) with its corner's values. `vertices` is the
    // model's whole array, with room for them.
    void WriteCopies(AnimatedVertex* vertices) const;

    // Sets the first values and appends the copies to the model's vertices,
    // growing its array. When out of memory, the corners that went to copies
    // are pointed back at their vertices and false is returned.
    bool ApplyTo(CZelvansModelAnimated& model) const;

private:
    // Compared as numbers: 0 and -0 are one value (and NaN none).
    static bool Agree(const CornerValues& a, const CornerValues& c) {
        return a.normal[0] == c.normal[0] && a.normal[1] == c.normal[1] && a.normal[2] == c.normal[2] &&
               a.u == c.u && a.v == c.v;
    }
    static std::uint32_t Bits(float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }
    // The quick test most corners pass: the same bits, compared as integers
    // (no float compares, no branches).
    static bool SameBits(const CornerValues& a, const CornerValues& c) {
        return ((Bits(a.normal[0]) ^ Bits(c.normal[0])) | (Bits(a.normal[1]) ^ Bits(c.normal[1])) |
                (Bits(a.normal[2]) ^ Bits(c.normal[2])) | (Bits(a.u) ^ Bits(c.u)) |
                (Bits(a.v) ^ Bits(c.v))) == 0;
    }
    template <typename CornerAt, typename IndicesOf>
    void Pass(CornerAt cornerAt, IndicesOf indicesOf);
    // By value: built only on this rare path.
    std::uint32_t CopyFor(std::uint32_t vertex, CornerValues corner);
    bool FirstValuesHoldNaN() const;
    // Points the corners that went to copies back at their vertices (the
    // caller's accessor may read the vertices from the triangles).
    template <typename IndicesOf>
    void PointCopiesBack(IndicesOf indicesOf) const {
        for (std::uint32_t i = 0; i < range_.numTriangles; ++i) {
            std::uint32_t* indices = indicesOf(i);
            for (int k = 0; k < 3; ++k)
                if (indices[k] >= firstCopyIndex_) indices[k] = copySource_[indices[k] - firstCopyIndex_];
        }
    }
    void RestartExact();

    CornerRange range_;
    std::uint32_t firstCopyIndex_;
    // Per vertex of the range: whether a corner has named it, and the values
    // of the first that did (compact, so later corners compare in cache),
    // then the spare slot.
    std::vector<std::uint8_t> seen_;
    std::vector<CornerValues> firstValues_;
    bool exact_ = false;
    // Per vertex of the range its first copy, then each copy's next.
    std::vector<std::uint32_t> firstCopy_, nextCopy_, copySource_;
    std::vector<CornerValues> copyValues_;
};

template <typename CornerAt, typename IndicesOf>
void CornerSplit::Pass(CornerAt cornerAt, IndicesOf indicesOf) {
    // Held in locals: the stores below could otherwise alias the members.
    std::uint8_t* const seen = seen_.data();
    CornerValues* const first = firstValues_.data();
    const std::uint32_t firstVertex = range_.firstVertex, spare = range_.numVertices;
    const bool exact = exact_;
    for (std::uint32_t i = 0; i < range_.numTriangles; ++i) {
        std::uint32_t* indices = indicesOf(i);
        for (std::uint32_t k = 0; k < 3; ++k) {
            const Corner corner = cornerAt(i, k);
            const std::uint32_t slot = corner.vertex - firstVertex;
            const std::uint32_t later = seen[slot];
            seen[slot] = 1;
            const bool quick = (later == 0) | (SameBits(first[slot], corner.values) & !exact);
            // Whether a vertex was seen before follows no pattern, so the
            // values are stored without a branch: a later corner's go to the
            // spare slot past the range's.
            const std::uint32_t mask = 0u - later;
            CornerValues& kept = first[(slot & ~mask) | (spare & mask)];
            kept.normal[0] = corner.values.normal[0];
            kept.normal[1] = corner.values.normal[1];
            kept.normal[2] = corner.values.normal[2];
            kept.u = corner.values.u;
            kept.v = corner.values.v;
            std::uint32_t index = corner.vertex;
            if (!quick && !Agree(first[slot], corner.values)) index = CopyFor(corner.vertex, corner.values);
            indices[k] = index;
        }
    }
}

// The split for a model whose vertex array already exists: each vertex takes
// the values of its first corner; each further distinct pair adds a copy of
// the vertex (the whole record) at the end of the whole array, in the order
// the corners are met, and the triangles that use it are pointed there.
// Vertices used by no triangle keep their values. False when out of memory;
// the model then holds some corners' values and is fit only to be destroyed.
template <typename CornerAt>
bool SplitDisagreeingCorners(CZelvansModelAnimated& model, const CornerRange& range, CornerAt cornerAt) {
    CornerSplit split(range, model.numVertices);
    Triangle* triangles = model.triangles + range.firstTriangle;
    split.Split(cornerAt, [triangles](std::uint32_t i) { return triangles[i].indices; });
    return split.ApplyTo(model);
}

}  // namespace zelvans
