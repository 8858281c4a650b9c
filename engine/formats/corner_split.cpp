/*
 * Implements the out-of-line parts of CornerSplit. During Pass, CopyFor keeps a chain of copies
 * per vertex and reuses a copy whose values agree. FirstValuesHoldNaN decides whether Split must
 * reset through RestartExact and run Pass again with numeric compares only. Afterwards,
 * SetFirstValues, WriteCopies or ApplyTo write the sorted-out values into vertex records.
 */
#include "formats/corner_split.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zelvans {
namespace {

// Ends a copy chain and marks a vertex that has no copy yet.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

CornerSplit::CornerSplit(const CornerRange& range, std::uint32_t firstCopyIndex)
    : range_(range),
      firstCopyIndex_(firstCopyIndex),
      seen_(range.numVertices, 0),
      firstValues_(std::size_t{range.numVertices} + 1) {}

std::uint32_t CornerSplit::CopyFor(std::uint32_t vertex, CornerValues corner) {
    // Allocated lazily on the first disagreement, and cleared again by RestartExact.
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
    // With firstCopyIndex_ 100, the third copy made gets index 102.
    return firstCopyIndex_ + copy;
}

bool CornerSplit::FirstValuesHoldNaN() const {
    // The exact pass needs no further rerun, so Split stops after it.
    if (exact_) return false;
    // Slots no corner reached are zero. Read as one run of 32-bit patterns
    // (a NaN has all exponent bits and some mantissa bit set), so the loop
    // vectorises.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(firstValues_.data());
    // Covers only the range's slots, five words per vertex, and not the spare slot.
    const std::size_t words = std::size_t{range_.numVertices} * (sizeof(CornerValues) / 4);
    std::uint32_t held = 0;
    for (std::size_t i = 0; i < words; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, bytes + 4 * i, 4);
        // Clearing the sign bit leaves a value above 0x7F800000 only for NaN; infinity does not
        // count.
        held |= (bits & 0x7FFFFFFFu) > 0x7F800000u;
    }
    return held != 0;
}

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

bool CornerSplit::ApplyTo(CZelvansModelAnimated& model) const {
    SetFirstValues(model.vertices);
    if (copyValues_.empty()) return true;
    const std::uint32_t original = firstCopyIndex_;
    AnimatedVertex* grown = new (std::nothrow) AnimatedVertex[std::size_t{original} + copyValues_.size()];
    // The model's array is unchanged, but its first values are already set.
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
