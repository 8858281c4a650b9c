#include "model/corner_split.h"

#include <zelvans/model.h>

#include <cstring>
#include <new>
#include <vector>

namespace zelvans {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Compared as numbers: 0 and -0 are one value (and NaN none).
bool SameValues(const CornerValues& a, const CornerValues& b) {
    return a.normal[0] == b.normal[0] && a.normal[1] == b.normal[1] && a.normal[2] == b.normal[2] && a.u == b.u &&
           a.v == b.v;
}

}  // namespace

bool SplitDisagreeingCorners(CZelvansModelAnimated& model, const CornerValues* corners) {
    const std::uint32_t original = model.numVertices;
    // One entry per output vertex: its values, the next copy of the same
    // source vertex, and (for copies) that source.
    std::vector<CornerValues> values(original);
    std::vector<std::uint32_t> next(original, kNone), source;
    std::vector<bool> used(original, false);
    // New indices go to a side table first so that a failure leaves the
    // triangles as they were.
    std::vector<std::uint32_t> indices(std::size_t{model.numTriangles} * 3);
    for (std::size_t c = 0; c < indices.size(); ++c) {
        const CornerValues& corner = corners[c];
        std::uint32_t vertex = model.triangles[c / 3].indices[c % 3];
        if (!used[vertex]) {
            used[vertex] = true;
            values[vertex] = corner;
        } else {
            std::uint32_t last = vertex;
            while (!SameValues(values[vertex], corner)) {
                last = vertex;
                vertex = next[vertex];
                if (vertex == kNone) break;
            }
            if (vertex == kNone) {
                vertex = static_cast<std::uint32_t>(values.size());
                next[last] = vertex;
                values.push_back(corner);
                next.push_back(kNone);
                source.push_back(model.triangles[c / 3].indices[c % 3]);
            }
        }
        indices[c] = vertex;
    }

    if (!source.empty()) {
        AnimatedVertex* grown = new (std::nothrow) AnimatedVertex[values.size()];
        if (!grown) return false;
        for (std::uint32_t i = 0; i < original; ++i) grown[i] = model.vertices[i];
        for (std::size_t i = 0; i < source.size(); ++i) grown[original + i] = model.vertices[source[i]];
        delete[] model.vertices;
        model.vertices = grown;
        model.numVertices = static_cast<std::uint32_t>(values.size());
    }
    for (std::size_t c = 0; c < indices.size(); ++c) model.triangles[c / 3].indices[c % 3] = indices[c];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i < original && !used[i]) continue;
        AnimatedVertex& v = model.vertices[i];
        std::memcpy(v.normal, values[i].normal, sizeof v.normal);
        v.u = values[i].u;
        v.v = values[i].v;
    }
    return true;
}

}  // namespace zelvans
