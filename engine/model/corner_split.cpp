/*
 * Gives every vertex of a mesh range one normal and texture pair per distinct corner value.
 * CopyFor hands out copy indices after the existing vertices, and it keeps one chain of copies per
 * source vertex so that equal corners share a copy. ApplyTo then writes the first values in place
 * and grows the vertex array to hold the copies. RestartExact throws away all copies and seen
 * flags so that the corners can be gathered again in exact mode.
 */
#include "model/corner_split.h"

#include <algorithm>
#include <new>

namespace zelvans {
namespace {

// Marks the end of a chain, in firstCopy_ and in nextCopy_ alike.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

CornerSplit::CornerSplit(const CornerRange& range, std::uint32_t firstCopyIndex)
    : range_(range), firstCopyIndex_(firstCopyIndex), seen_(range.numVertices, 0), firstValues_(std::size_t{range.numVertices} + 1) {}

// Walks the vertex's chain of copies, starting at firstCopy_ and following nextCopy_, and reuses
// the first copy that Agree accepts. Otherwise it appends a new copy and links it at the tail.
// Example: with firstCopyIndex_ 100, the first new copy of any vertex is 100 and the next one is
// 101. firstCopy_ is filled on the first call.
std::uint32_t CornerSplit::CopyFor(std::uint32_t vertex, CornerValues corner) {
    if (firstCopy_.empty()) firstCopy_.assign(range_.numVertices, kNone);
    std::uint32_t& first = firstCopy_[vertex - range_.firstVertex];
    std::uint32_t copy = first, last = kNone;
    while (copy != kNone && !Agree(copyValues_[copy], corner)) {
        last = copy;
        copy = nextCopy_[copy];
    }
    if (copy == kNone) {
        copy = static_cast<std::uint32_t>(copyValues_.size());
        (last == kNone ? first : nextCopy_[last]) = copy;
        copyValues_.push_back(corner);
        copySource_.push_back(vertex);
        nextCopy_.push_back(kNone);
    }
    return firstCopyIndex_ + copy;
}

// In exact mode the answer is always false.
bool CornerSplit::FirstValuesHoldNaN() const {
    if (exact_) return false;
    // Slots no corner reached are zero. A NaN is the one value unequal to
    // itself; the sum of the comparisons keeps the loop free of branches.
    unsigned held = 0;
    for (std::uint32_t i = 0; i < range_.numVertices; ++i) {
        const CornerValues& c = firstValues_[i];
        held += (c.normal[0] != c.normal[0]) + (c.normal[1] != c.normal[1]) + (c.normal[2] != c.normal[2]) +
                (c.u != c.u) + (c.v != c.v);
    }
    return held != 0;
}

// firstValues_ is left as it is; only the seen flags and the copy lists start again.
void CornerSplit::RestartExact() {
    exact_ = true;
    std::fill(seen_.begin(), seen_.end(), std::uint8_t{0});
    firstCopy_.clear();
    nextCopy_.clear();
    copySource_.clear();
    copyValues_.clear();
}

void CornerSplit::SetFirstValues(AnimatedVertex* vertices) const {
    for (std::uint32_t i = range_.firstVertex; i < range_.firstVertex + range_.numVertices; ++i)
        SetFirstValue(i, vertices[i]);
}

void CornerSplit::WriteCopies(AnimatedVertex* vertices) const {
    for (std::size_t i = 0; i < copyValues_.size(); ++i) {
        AnimatedVertex& copy = vertices[firstCopyIndex_ + i];
        copy = vertices[copySource_[i]];
        SetCornerValues(copy, copyValues_[i]);
    }
}

// On allocation failure the vertex array is left as it was; PointCopiesBack is given the range's
// triangle indices, and the result is false.
bool CornerSplit::ApplyTo(CZelvansModelAnimated& model) const {
    SetFirstValues(model.vertices);
    if (copyValues_.empty()) return true;
    // Copies are numbered from firstCopyIndex_, so that value is taken as the length of the old
    // array.
    const std::uint32_t original = firstCopyIndex_;
    AnimatedVertex* grown = new (std::nothrow) AnimatedVertex[std::size_t{original} + copyValues_.size()];
    if (!grown) {
        Triangle* triangles = model.triangles + range_.firstTriangle;
        PointCopiesBack([triangles](std::uint32_t i) { return triangles[i].indices; });
        return false;
    }
    std::copy(model.vertices, model.vertices + original, grown);
    WriteCopies(grown);
    delete[] model.vertices;
    model.vertices = grown;
    model.numVertices = static_cast<std::uint32_t>(original + copyValues_.size());
    return true;
}

}  // namespace zelvans
