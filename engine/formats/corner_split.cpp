#include "formats/corner_split.h"

#include <algorithm>
#include <new>

namespace zelvans {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

bool SameValues(const CornerValues& a, const CornerValues& c) {
    return a.normal[0] == c.normal[0] && a.normal[1] == c.normal[1] && a.normal[2] == c.normal[2] && a.u == c.u &&
           a.v == c.v;
}

}  // namespace

std::uint32_t CornerCopies::IndexFor(std::uint32_t vertex, const CornerValues& corner) {
    if (firstCopy_.empty()) firstCopy_.assign(range_.numVertices, kNone);
    std::uint32_t& first = firstCopy_[vertex - range_.firstVertex];
    std::uint32_t copy = first, last = kNone;
    while (copy != kNone && !SameValues(values_[copy], corner)) {
        last = copy;
        copy = nextCopy_[copy];
    }
    if (copy == kNone) {
        copy = static_cast<std::uint32_t>(values_.size());
        (last == kNone ? first : nextCopy_[last]) = copy;
        values_.push_back(corner);
        source_.push_back(vertex);
        nextCopy_.push_back(kNone);
    }
    return firstCopyIndex_ + copy;
}

bool CornerCopies::AppendTo(CZelvansModelAnimated& model) const {
    if (values_.empty()) return true;
    const std::uint32_t original = firstCopyIndex_;
    AnimatedVertex* grown = new (std::nothrow) AnimatedVertex[std::size_t{original} + values_.size()];
    if (!grown) {
        for (std::uint32_t i = 0; i < range_.numTriangles; ++i)
            for (std::uint32_t& index : model.triangles[range_.firstTriangle + i].indices)
                if (index >= original) index = source_[index - original];
        return false;
    }
    std::copy(model.vertices, model.vertices + original, grown);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        grown[original + i] = model.vertices[source_[i]];
        SetCornerValues(grown[original + i], values_[i]);
    }
    delete[] model.vertices;
    model.vertices = grown;
    model.numVertices = static_cast<std::uint32_t>(original + values_.size());
    return true;
}

}  // namespace zelvans
