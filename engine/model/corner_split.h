// Internal: per-corner normals and texture coordinates for imported meshes.
// File formats give each triangle corner its own normal and texture
// coordinates, while a model's vertex carries one of each; a vertex whose
// corners disagree becomes one vertex per distinct pair.
#pragma once

#include <cstdint>

class CZelvansModelAnimated;

namespace zelvans {

struct CornerValues {
    float normal[3];
    float u, v;
};

// `corners` holds three entries per triangle of `model`, in triangle order,
// and every triangle index is already checked against the vertices. Each
// vertex takes the values of its first corner; each further distinct pair
// adds a copy of the vertex (location, skin, flags: the whole record) at the
// end of the array, in the order the corners are met, and the triangles
// that use it are pointed there. Vertices used by no triangle keep their
// values. Pairs are compared as numbers. False when out of memory; the
// model then holds some corners' values and is fit only to be destroyed.
bool SplitDisagreeingCorners(CZelvansModelAnimated& model, const CornerValues* corners);

// Triangles whose indices all lie within a range of vertices, as one mesh
// of several in a model.
struct CornerRange {
    std::uint32_t firstTriangle, numTriangles;
    std::uint32_t firstVertex, numVertices;
};

// The same for the triangles of `range` only, with `corners` holding their
// three entries each; copies still go to the end of the whole array.
bool SplitDisagreeingCorners(CZelvansModelAnimated& model, const CornerRange& range,
                             const CornerValues* corners);

}  // namespace zelvans
