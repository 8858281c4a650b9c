// Where the canvas draws each line, which is where the mouse finds it: the
// stored points, except that straight lines joining the same two boxes lie
// side by side rather than on top of each other, and an end attached to a
// box stops at the box's border instead of running to the point inside it
// (the demo's lines all run centre to centre).
#pragma once

#include <cstdint>
#include <vector>

#include "document/fsm_document.h"
#include "document/fsm_painter.h"

namespace movegraph {

// Distance between neighbouring parallel lines, document units.
constexpr std::int32_t kLaneSpacing = 16;

struct FsmLineShape {
    FsmPixel points[kMaxPoints] = {};  // index k is the line's point k
    int count = 0;                     // 0 for a free slot
    int lane = 0;                      // position among lines joining the same boxes
    int lanes = 1;
};

// One shape per transition slot.
std::vector<FsmLineShape> LineShapes(const FsmDocument& doc);

// The drawn point (end or bend) within `reach` along each axis, the last
// drawn first; not found when none is.
FsmPointRef FindDrawnPointAt(const std::vector<FsmLineShape>& shapes, std::int32_t x, std::int32_t y,
                             std::int32_t reach);
// The drawn segment nearest to the point within `reach`; the index is that of
// its first point.
FsmPointRef FindDrawnSegmentAt(const std::vector<FsmLineShape>& shapes, std::int32_t x, std::int32_t y,
                               double reach);

}  // namespace movegraph
