/*
 * Computes where each transition line is drawn and finds drawn points and segments under the
 * mouse. LineShapes makes three passes over the transition slots. It first copies each valid
 * line's stored points and groups straight two-point lines by the unordered pair of boxes they
 * join. It then spreads each group of two or more into parallel lanes across the joining
 * direction. Last, it pulls every end attached to a box back onto that box's border. The two Find
 * functions search a vector built by LineShapes, so the mouse finds lines where the canvas drew
 * them.
 */
#include "document/fsm_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace movegraph {

namespace {

struct Box {
    double left, top, right, bottom;
};

// The box an end is attached to: states and shortcuts get distinct keys.
std::int32_t EndBox(const FsmDocument& doc, std::int32_t shortcut, std::int32_t state, Box* box) {
    // A valid shortcut takes precedence over the state index. Shortcut keys are shifted by
    // kMaxStates, so shortcut 3 and state 3 never share a key; a null box asks for the key only.
    const double size = doc.stateBoxSize;
    if (doc.validShortcut(shortcut)) {
        const FsmShortcut& c = doc.shortcuts[shortcut];
        if (box) *box = Box{double(c.x), double(c.y), c.x + size, c.y + size};
        return kMaxStates + shortcut;
    }
    if (doc.validState(state)) {
        const FsmState& s = doc.states[state];
        if (box) *box = Box{double(s.x), double(s.y), s.x + size, s.y + size};
        return state;
    }
    return kNone;
}

bool Holds(const Box& b, double x, double y) {
    return b.left <= x && x <= b.right && b.top <= y && y <= b.bottom;
}

std::int32_t Round(double v) {
    return std::int32_t(std::clamp<double>(std::llround(v), INT32_MIN, INT32_MAX));
}

// Where the way from `outside` to `inside` first meets the box's border.
FsmPixel BorderPoint(const Box& b, double ox, double oy, double ix, double iy) {
    // Each side that the segment crosses going inward (p below 0) gives q / p, the parameter where
    // it meets that side, and the largest of these is where it enters. For a box spanning 0 to 40
    // with outside (-20, 20) and inside (20, 20), dx is 40, the left side gives -20 / -40 = 0.5,
    // and the result is (0, 20).
    const double dx = ix - ox, dy = iy - oy;
    double enter = 0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ox - b.left, b.right - ox, oy - b.top, b.bottom - oy};
    for (int i = 0; i < 4; ++i) {
        if (p[i] < 0) enter = std::max(enter, q[i] / p[i]);
    }
    return FsmPixel{Round(ox + enter * dx), Round(oy + enter * dy)};
}

// An attached end whose point lies inside its box is drawn on the border.
void ClipEnd(FsmLineShape& shape, int end, int neighbour, const Box* box) {
    // Only an end inside its box whose neighbour lies outside is moved; when both lie inside, no
    // crossing lies between them and the end stays put.
    if (!box) return;
    const FsmPixel e = shape.points[end], n = shape.points[neighbour];
    if (!Holds(*box, e.x, e.y) || Holds(*box, n.x, n.y)) return;
    shape.points[end] = BorderPoint(*box, n.x, n.y, e.x, e.y);
}

}  // namespace

std::vector<FsmLineShape> LineShapes(const FsmDocument& doc) {
    std::vector<FsmLineShape> shapes(kMaxTransitions);
    // Straight lines keyed by the two boxes they join, either way round.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> pairs;
    // The ordered map, filled in ascending slot order, lists each group's lines by slot, and that
    // order fixes their lane numbers.
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!doc.validTransition(t)) continue;
        const FsmTransition& line = doc.transitions[t];
        FsmLineShape& shape = shapes[t];
        shape.count = doc.countPoints(t);
        for (int k = 0; k < shape.count; ++k) shape.points[k] = FsmPixel{line.points[k].x, line.points[k].y};
        const std::int32_t a = EndBox(doc, line.fromShortcut, line.fromState, nullptr);
        const std::int32_t b = EndBox(doc, line.toShortcut, line.toState, nullptr);
        // Only two-point lines with both ends attached, to different boxes, are grouped, so bent
        // lines and loops from a box to itself keep their stored points.
        if (shape.count == 2 && a != kNone && b != kNone && a != b)
            pairs[{std::min(a, b), std::max(a, b)}].push_back(t);
    }
    for (const auto& [key, lines] : pairs) {
        if (lines.size() < 2) continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            FsmLineShape& shape = shapes[lines[i]];
            shape.lane = int(i);
            shape.lanes = int(lines.size());
            // Offsets measured across the way from the lower key to the higher,
            // so A -> B and B -> A lines share one set of lanes.
            const bool forward = EndBox(doc, doc.transitions[lines[i]].fromShortcut,
                                        doc.transitions[lines[i]].fromState, nullptr) == key.first;
            // Reading the points from the lower key's end to the higher key's end makes the normal
            // (-dy, dx) point the same way for lines in either direction.
            const FsmPixel& p0 = shape.points[forward ? 0 : 1];
            const FsmPixel& p1 = shape.points[forward ? 1 : 0];
            const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            // A line under 1 unit long has no direction to offset across; it keeps its points but
            // has already been given its lane numbers, which the label placement uses.
            if (length < 1) continue;
            // Offsets are centred on the stored line: three lines get -16, 0 and 16, and two lines
            // get -8 and 8.
            const double offset = (double(i) - (double(lines.size()) - 1) / 2) * kLaneSpacing;
            const double nx = -dy / length * offset, ny = dx / length * offset;
            for (int k = 0; k < 2; ++k)
                shape.points[k] = FsmPixel{Round(shape.points[k].x + nx), Round(shape.points[k].y + ny)};
        }
    }
    // Clipping runs after the lane shift, so the shifted ends are the ones brought to the border;
    // the one box variable is refilled for each end.
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        FsmLineShape& shape = shapes[t];
        if (shape.count < 2) continue;
        const FsmTransition& line = doc.transitions[t];
        Box box;
        if (EndBox(doc, line.fromShortcut, line.fromState, &box) != kNone) ClipEnd(shape, 0, 1, &box);
        if (EndBox(doc, line.toShortcut, line.toState, &box) != kNone)
            ClipEnd(shape, shape.count - 1, shape.count - 2, &box);
    }
    return shapes;
}

FsmPointRef FindDrawnPointAt(const std::vector<FsmLineShape>& shapes, std::int32_t x, std::int32_t y,
                             std::int32_t reach) {
    for (std::size_t t = 0; t < shapes.size(); ++t) {
        for (int k = 0; k < shapes[t].count; ++k) {
            const FsmPixel& p = shapes[t].points[k];
            // Slots and points are searched in ascending order and the first within reach wins.
            // The 64-bit subtraction keeps the difference from overflowing near the coordinate
            // limits.
            if (std::llabs(std::int64_t{x} - p.x) <= reach && std::llabs(std::int64_t{y} - p.y) <= reach)
                return FsmPointRef{std::int32_t(t), k};
        }
    }
    return FsmPointRef{};
}

FsmPointRef FindDrawnSegmentAt(const std::vector<FsmLineShape>& shapes, std::int32_t x, std::int32_t y,
                               double reach) {
    FsmPointRef hit;
    // Starting best at reach rejects anything farther; when nothing lies within reach, the default
    // FsmPointRef is returned.
    double best = reach;
    for (std::size_t t = 0; t < shapes.size(); ++t) {
        for (int k = 0; k + 1 < shapes[t].count; ++k) {
            // Later lines are drawn over earlier ones: at equal distance they win.
            const FsmPixel &a = shapes[t].points[k], &b = shapes[t].points[k + 1];
            const double d = DistanceToSegment(a.x, a.y, b.x, b.y, x, y);
            if (d <= best) {
                best = d;
                hit = FsmPointRef{std::int32_t(t), k};
            }
        }
    }
    return hit;
}

}  // namespace movegraph
