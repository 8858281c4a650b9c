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

// One triangle corner: the vertex it names and its own values.
struct Corner {
    std::uint32_t vertex;
    CornerValues values;
};

// Triangles whose indices all lie within a range of vertices, as one mesh
// of several in a model.
struct CornerRange {
    std::uint32_t firstTriangle, numTriangles;
    std::uint32_t firstVertex, numVertices;
};

// The copies of a range's vertices made for disagreeing corners. Nothing is
// allocated until the first disagreement, so meshes whose corners agree pay
// for none of it.
class CornerCopies {
public:
    CornerCopies(const CornerRange& range, std::uint32_t firstCopyIndex)
        : range_(range), firstCopyIndex_(firstCopyIndex) {}

    // The model index of the copy of `vertex` holding `corner`, made when
    // new (copies are numbered from the model's vertex count on, in the
    // order they are made).
    std::uint32_t IndexFor(std::uint32_t vertex, const CornerValues& corner);

    // Appends the copies (whole records with their corner's values) to the
    // model's vertices. When out of memory, the corners that went to copies
    // are pointed back at their vertices and false is returned.
    bool AppendTo(CZelvansModelAnimated& model) const;

private:
    CornerRange range_;
    std::uint32_t firstCopyIndex_;
    // Per vertex of the range its first copy, then each copy's next.
    std::vector<std::uint32_t> firstCopy_, nextCopy_, source_;
    std::vector<CornerValues> values_;
};

// Compared as numbers: 0 and -0 are one value (and NaN none).
inline bool SameCornerValues(const AnimatedVertex& v, const CornerValues& c) {
    return v.normal[0] == c.normal[0] && v.normal[1] == c.normal[1] && v.normal[2] == c.normal[2] && v.u == c.u &&
           v.v == c.v;
}

inline void SetCornerValues(AnimatedVertex& v, const CornerValues& c) {
    std::memcpy(v.normal, c.normal, sizeof v.normal);
    v.u = c.u;
    v.v = c.v;
}

// For the triangles of `range`: `cornerAt(i, k)` gives corner k (0 to 2) of
// the range's triangle i, read straight from wherever the caller holds it,
// its vertex already checked to lie in the range; the triangle's index is
// set from it (one pass over the corners does both). Each vertex takes the values of its first corner;
// each further distinct pair adds a copy of the vertex (location, skin,
// flags: the whole record) at the end of the whole array, in the order the
// corners are met, and the triangles that use it are pointed there.
// Vertices used by no triangle keep their values. Pairs are compared as
// numbers. False when out of memory; the model then holds some corners'
// values and is fit only to be destroyed.
template <typename CornerAt>
bool SplitDisagreeingCorners(CZelvansModelAnimated& model, const CornerRange& range, CornerAt cornerAt) {
    CornerCopies copies(range, model.numVertices);
    // Whether a corner has set the vertex yet.
    std::vector<std::uint8_t> used(range.numVertices, 0);
    for (std::uint32_t i = 0; i < range.numTriangles; ++i) {
        std::uint32_t* indices = model.triangles[range.firstTriangle + i].indices;
        for (std::uint32_t k = 0; k < 3; ++k) {
            const Corner corner = cornerAt(i, k);
            const std::uint32_t vertex = corner.vertex;
            AnimatedVertex& record = model.vertices[vertex];
            std::uint8_t& set = used[vertex - range.firstVertex];
            indices[k] = vertex;
            if (!set) {
                set = 1;
                SetCornerValues(record, corner.values);
            } else if (!SameCornerValues(record, corner.values)) {
                indices[k] = copies.IndexFor(vertex, corner.values);
            }
        }
    }
    return copies.AppendTo(model);
}

}  // namespace zelvans
