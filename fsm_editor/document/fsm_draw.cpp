// The canvas: boxes first, then the lines over them.
#include <cstdint>
#include <cstring>

#include "document/fsm_draw.h"

#include "document/fsm_document.h"
#include "document/fsm_lines.h"
#include "document/fsm_painter.h"

#include <cmath>

namespace movegraph {

namespace {

// Far-away records (files may hold any coordinate) are drawn off the canvas
// rather than overflowing.
std::int32_t At(std::int64_t v) {
    // Clamping instead of casting keeps a far edge from wrapping. A state at x = 2147483600 with
    // size 64 sums to 2147483664, which becomes INT32_MAX rather than a large negative value.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// An empty name and one matching kNoneName in any letter case both count as no animation, so such
// a state is drawn with a black centre.
bool HasAnimationFile(const FsmState& s) {
    return s.animationFileName[0] != 0 && !NamesEqualIgnoringCase(s.animationFileName, kNoneName);
}

constexpr FsmColor kHover{0, 120, 215};

// The checks run in priority order. A selected state is yellow even when it is the starting state
// or has an animation, and a starting state is blue whatever its animation.
FsmColor StateInnerColor(const FsmDocument& doc, std::int32_t i) {
    const FsmState& s = doc.states[i];
    if (doc.selectedState == i || doc.stateSelected[i]) return colors::kYellow;
    if (s.flags & kStartingStateFlag) return colors::kBlue;
    if (HasAnimationFile(s)) return colors::kWhite;
    return colors::kBlack;
}

void DrawBox(FsmPainter& painter, std::int32_t x, std::int32_t y, std::int32_t size, FsmColor outer,
             FsmColor inner, const char* label) {
    // The inner square covers the middle half of the box: with size 40, q is 10 and the inner fill
    // runs from offset 10 to 30 on both axes. Sums go through 64 bits and At, so a box near the
    // coordinate limit is clipped rather than wrapped.
    const std::int64_t q = static_cast<std::uint32_t>(size) / 4;
    const std::int64_t x0 = x, y0 = y;
    painter.setBrush(outer);
    painter.rectangle(x, y, At(x0 + size), At(y0 + size));
    painter.setBrush(inner);
    painter.rectangle(At(x0 + q), At(y0 + q), At(x0 + 3 * q), At(y0 + 3 * q));
    // The label is drawn last so that it sits over both fills, two units in from the top-left
    // corner.
    painter.text(At(x0 + 2), At(y0 + 2), label);
}

FsmColor EndMarkerColor(const FsmDocument& doc, const FsmTransition& t) {
    // Red means the line has no target name, and gray that the document has no starting state.
    // Otherwise the names are compared case-sensitively with strcmp, so a line to any state named
    // exactly like the starting state is blue and any other is green.
    if (t.toName == kNone) return colors::kRed;
    if (doc.startingState == kNone) return colors::kGray;
    return std::strcmp(doc.stateName(t.toName), doc.stateName(doc.startingState)) == 0 ? colors::kBlue
                                                                                       : colors::kGreen;
}

// Two strokes at the end of the line, pointing along its last segment and
// stopping at the end marker.
void DrawArrowhead(FsmPainter& painter, const FsmPixel& from, const FsmPixel& to) {
    // The tip is pulled 8 units back from the end so that it meets the end marker, which reaches 7
    // either way. Each wing lies 12 further back and 6 to the side. For a last segment from (0, 0)
    // to (100, 0) the strokes run through (80, 6), (92, 0) and (80, -6). A segment shorter than 16
    // gets no head.
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < 16) return;
    const double ux = dx / length, uy = dy / length;
    const double tipX = to.x - ux * 8, tipY = to.y - uy * 8;
    auto wing = [&](double side) {
        return FsmPixel{At(std::llround(tipX - ux * 12 + side * uy * 6)),
                        At(std::llround(tipY - uy * 12 - side * ux * 6))};
    };
    const FsmPixel head[3] = {wing(1), FsmPixel{At(std::llround(tipX)), At(std::llround(tipY))}, wing(-1)};
    painter.polyline(head, 3);
}

void DrawCommandLabel(FsmPainter& painter, const FsmTransition& t, const FsmLineShape& shape) {
    // Beside the middle segment: at its middle, or spread along it for lines
    // lying side by side, so that their labels do not cover each other.
    const int k = (shape.count - 1) / 2;
    // k picks the middle segment: a count of 2 or 3 gives segment 0, and a count of 4 gives
    // segment 1. The label then sits at the fraction (lane + 1) / (lanes + 1) along it: a lone
    // line at 1/2, and three side-by-side lines at 1/4, 2/4 and 3/4, with integer division
    // truncating.
    const FsmPixel& a = shape.points[k];
    const FsmPixel& b = shape.points[k + 1];
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    const std::int64_t mx = a.x + dx * (shape.lane + 1) / (shape.lanes + 1);
    const std::int64_t my = a.y + dy * (shape.lane + 1) / (shape.lanes + 1);
    // Off the line: above a flat one, right of a steep one, and on the side
    // a diagonal leaves free.
    std::int64_t x = mx + 6, y = my + 4;
    // A segment counts as flat when its rise is under a third of its run, and steep when its run
    // is under a third of its rise. Between those, a diagonal whose dx and dy share a sign moves
    // the label 18 up on y, and any other diagonal keeps the default offset of (+6, +4).
    if (std::llabs(dy) * 3 < std::llabs(dx)) {
        x = mx - 6;
        y = my - 18;
    } else if (std::llabs(dx) * 3 < std::llabs(dy)) {
        x = mx + 8;
        y = my - 7;
    } else if ((dx > 0) == (dy > 0)) {
        y = my - 18;
    }
    painter.text(At(x), At(y), CommandLabel(t).c_str());
}

void DrawTransition(FsmPainter& painter, const FsmDocument& doc, std::int32_t index,
                    const FsmLineShape& shape, const FsmHover& hover) {
    const FsmTransition& t = doc.transitions[index];
    const int n = shape.count;
    // Markers are drawn before the line so that the line is painted over them. The first point
    // gets a 14-unit square, green when the line has a source name and red when not. The last
    // point gets a 14-unit circle, and each bend a 10-unit gray square, all outlined with the thin
    // black pen.
    for (int k = 0; k < n; ++k) {
        painter.setPen(colors::kBlack, 1);
        const std::int64_t x = shape.points[k].x, y = shape.points[k].y;
        if (k == 0) {
            painter.setBrush(t.fromName != kNone ? colors::kGreen : colors::kRed);
            painter.rectangle(At(x - 7), At(y - 7), At(x + 7), At(y + 7));
        } else if (k == n - 1) {
            painter.setBrush(EndMarkerColor(doc, t));
            painter.ellipse(At(x - 7), At(y - 7), At(x + 7), At(y + 7));
        } else {
            painter.setBrush(colors::kGray);
            painter.rectangle(At(x - 5), At(y - 5), At(x + 5), At(y + 5));
        }
    }
    // Colour priority: a selected line is yellow, a hovered unselected line takes the hover blue,
    // and the rest are green when connected and red when not.
    FsmColor pen = t.connected ? colors::kGreen : colors::kRed;
    if (doc.selectedTransition == index || doc.transitionSelected[index]) pen = colors::kYellow;
    const bool hovered = hover.kind == FsmItemKind::Transition && hover.index == index;
    // A selected line stays yellow under the mouse; it only grows thicker.
    if (hovered && !(doc.selectedTransition == index || doc.transitionSelected[index])) pen = kHover;
    painter.setPen(pen, hovered ? kLinePenWidth + 2 : kLinePenWidth);
    painter.polyline(shape.points, n);
    // A one-point shape has no segment. Both the arrowhead and the label read the point after the
    // one they start from, so they need at least two points.
    if (n >= 2) {
        DrawArrowhead(painter, shape.points[n - 2], shape.points[n - 1]);
        DrawCommandLabel(painter, t, shape);
    }
}

}  // namespace

// Packs the line's joystick code, button code and motion into one value, and FormatCommand
// produces the text from it.
std::string CommandLabel(const FsmTransition& t) {
    return FormatCommand({t.joystickCommand, t.buttonCommand, t.motion});
}

void DrawDocument(const FsmDocument& doc, FsmPainter& painter, const FsmHover& hover) {
    // All boxes are drawn before any line, so the lines lie on top of them.
    painter.setPen(colors::kBlack, 1);
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        const FsmState& s = doc.states[i];
        if (s.inUse) {
            const bool hovered = hover.kind == FsmItemKind::State && hover.index == i;
            DrawBox(painter, s.x, s.y, doc.stateBoxSize, hovered ? kHover : colors::kGray,
                    StateInnerColor(doc, i), s.name);
        }
        // Shortcut slots share the state loop and are looked at only while i is below
        // kMaxShortcuts. A shortcut box is labelled with its target state's name and framed in
        // light gray.
        if (i < kMaxShortcuts && doc.shortcuts[i].inUse) {
            const bool hovered = hover.kind == FsmItemKind::Shortcut && hover.index == i;
            const bool selected = doc.selectedShortcut == i || doc.shortcutSelected[i];
            DrawBox(painter, doc.shortcuts[i].x, doc.shortcuts[i].y, doc.stateBoxSize,
                    hovered ? kHover : colors::kLightGray, selected ? colors::kYellow : colors::kWhite,
                    doc.shortcutTargetName(i));
        }
    }
    // Shapes are rebuilt on every paint from the current document, one per transition slot; a
    // count of 0 marks a free slot, which is skipped.
    const std::vector<FsmLineShape> shapes = LineShapes(doc);
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (shapes[t].count > 0) DrawTransition(painter, doc, t, shapes[t], hover);
    }
}

}  // namespace movegraph
