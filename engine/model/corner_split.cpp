#include "model/corner_split.h"

#include <zelvans/model.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace zelvans {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Compared as numbers: 0 and -0 are one value (and NaN none).
bool SameValues(const float* normal, float u, float v, const CornerValues& c) {
    return normal[0] == c.normal[0] && normal[1] == c.normal[1] && normal[2] == c.normal[2] && u == c.u &&
           v == c.v;
}

bool SameValues(const CornerValues& a, const CornerValues& c) {
    return SameValues(a.normal, a.u, a.v, c);
}

void SetValues(AnimatedVertex& v, const CornerValues& c) {
    std::memcpy(v.normal, c.normal, sizeof v.normal);
    v.u = c.u;
    v.v = c.v;
}

}  // namespace

bool SplitDisagreeingCorners(CZelvansModelAnimated& model, const CornerRange& range,
                             const CornerValues* corners) {
    const std::uint32_t original = model.numVertices;
    // Per vertex of the range: whether a corner has set it, and its copies
    // (first copy, then each copy's next) with their values and source.
    std::vector<std::uint8_t> used(range.numVertices, 0);
    std::vector<std::uint32_t> firstCopy(range.numVertices, kNone);
    std::vector<CornerValues> copyValues;
    std::vector<std::uint32_t> copySource, nextCopy;
    // Corners that move to a copy: corner number and copy number.
    std::vector<std::pair<std::size_t, std::uint32_t>> moved;
    for (std::uint32_t i = 0; i < range.numTriangles; ++i) {
        const std::uint32_t t = range.firstTriangle + i;
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::size_t c = 3 * std::size_t{i} + k;
            const CornerValues& corner = corners[c];
            const std::uint32_t vertex = model.triangles[t].indices[k];
            const std::uint32_t local = vertex - range.firstVertex;
            AnimatedVertex& record = model.vertices[vertex];
            if (!used[local]) {
                used[local] = 1;
                SetValues(record, corner);
                continue;
            }
            if (SameValues(record.normal, record.u, record.v, corner)) continue;
            std::uint32_t copy = firstCopy[local], last = kNone;
            while (copy != kNone && !SameValues(copyValues[copy], corner)) {
                last = copy;
                copy = nextCopy[copy];
            }
            if (copy == kNone) {
                copy = static_cast<std::uint32_t>(copyValues.size());
                (last == kNone ? firstCopy[local] : nextCopy[last]) = copy;
                copyValues.push_back(corner);
                copySource.push_back(vertex);
                nextCopy.push_back(kNone);
            }
            moved.emplace_back(3 * std::size_t{t} + k, copy);
        }
    }
    if (copyValues.empty()) return true;

    AnimatedVertex* grown = new (std::nothrow) AnimatedVertex[std::size_t{original} + copyValues.size()];
    if (!grown) return false;
    std::copy(model.vertices, model.vertices + original, grown);
    for (std::size_t i = 0; i < copyValues.size(); ++i) {
        grown[original + i] = model.vertices[copySource[i]];
        SetValues(grown[original + i], copyValues[i]);
    }
    delete[] model.vertices;
    model.vertices = grown;
    model.numVertices = static_cast<std::uint32_t>(original + copyValues.size());
    for (const auto& m : moved) model.triangles[m.first / 3].indices[m.first % 3] = original + m.second;
    return true;
}

}  // namespace zelvans

namespace zelvans {

bool SplitDisagreeingCorners(CZelvansModelAnimated& model, const CornerValues* corners) {
    return SplitDisagreeingCorners(model, CornerRange{0, model.numTriangles, 0, model.numVertices}, corners);
}

}  // namespace zelvans
