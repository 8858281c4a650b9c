// The canvas: boxes first, then the lines over them.
#include <cstdint>
#include <cstring>

#include "document/fsm_draw.h"

#include "document/fsm_painter.h"
#include "formats/fsm/fsm_values.h"

#include <cmath>

namespace movegraph {

namespace {

// Far-away records (files may hold any coordinate) are drawn off the canvas
// rather than overflowing.
std::int32_t At(std::int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

bool HasAnimationFile(const FsmState& s) {
    return s.animationFileName[0] != 0 && !NamesEqualIgnoringCase(s.animationFileName, kNoneName);
}

constexpr FsmColor kHover{0, 120, 215};

FsmColor StateInnerColor(const FsmDocument& doc, std::int32_t i) {
    const FsmState& s = doc.states[i];
    if (doc.selectedState == i || doc.stateSelected[i]) return colors::kYellow;
    if (s.flags & kStartingStateFlag) return colors::kBlue;
    if (HasAnimationFile(s)) return colors::kWhite;
    return colors::kBlack;
}

void DrawBox(FsmPainter& painter, std::int32_t x, std::int32_t y, std::int32_t size, FsmColor outer,
             FsmColor inner, const char* label) {
    const std::int64_t q = static_cast<std::uint32_t>(size) / 4;
    const std::int64_t x0 = x, y0 = y;
    painter.setBrush(outer);
    painter.rectangle(x, y, At(x0 + size), At(y0 + size));
    painter.setBrush(inner);
    painter.rectangle(At(x0 + q), At(y0 + q), At(x0 + 3 * q), At(y0 + 3 * q));
    painter.text(At(x0 + 2), At(y0 + 2), label);
}

FsmColor EndMarkerColor(const FsmDocument& doc, const FsmTransition& t) {
    if (t.toName == kNone) return colors::kRed;
    if (doc.startingState == kNone) return colors::kGray;
    return std::strcmp(doc.stateName(t.toName), doc.stateName(doc.startingState)) == 0 ? colors::kBlue
                                                                                       : colors::kGreen;
}

// Two strokes at the end of the line, pointing along its last segment and
// stopping at the end marker.
void DrawArrowhead(FsmPainter& painter, const FsmPoint& from, const FsmPoint& to) {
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

void DrawCommandLabel(FsmPainter& painter, const FsmTransition& t, int n) {
    // Beside the middle of the middle segment.
    const int k = (n - 1) / 2;
    const FsmPoint& a = t.points[k];
    const FsmPoint& b = t.points[k + 1];
    const std::int64_t mx = (std::int64_t{a.x} + b.x) / 2, my = (std::int64_t{a.y} + b.y) / 2;
    // Off the line: above a flat one, right of a steep one, and on the side
    // a diagonal leaves free.
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    std::int64_t x = mx + 6, y = my + 4;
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

void DrawTransition(FsmPainter& painter, const FsmDocument& doc, std::int32_t index, const FsmHover& hover) {
    const FsmTransition& t = doc.transitions[index];
    const int n = doc.countPoints(index);
    FsmPixel line[kMaxPoints];
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const FsmPoint& p = t.points[k];
        if (!p.inUse) continue;
        painter.setPen(colors::kBlack, 1);
        const std::int64_t x = p.x, y = p.y;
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
        line[count++] = FsmPixel{p.x, p.y};
    }
    FsmColor pen = t.connected ? colors::kGreen : colors::kRed;
    if (doc.selectedTransition == index || doc.transitionSelected[index]) pen = colors::kYellow;
    const bool hovered = hover.kind == FsmItemKind::Transition && hover.index == index;
    // A selected line stays yellow under the mouse; it only grows thicker.
    if (hovered && !(doc.selectedTransition == index || doc.transitionSelected[index])) pen = kHover;
    painter.setPen(pen, hovered ? kLinePenWidth + 2 : kLinePenWidth);
    painter.polyline(line, count);
    if (count >= 2) {
        DrawArrowhead(painter, t.points[count - 2], t.points[count - 1]);
        DrawCommandLabel(painter, t, count);
    }
}

}  // namespace

std::string CommandLabel(const FsmTransition& t) {
    const FsmCommandList joystick = JoystickCommandList(), buttons = ButtonCommandList();
    const int j = FindCommand(joystick, t.joystickCommand), b = FindCommand(buttons, t.buttonCommand);
    const std::string direction = j >= 0 ? joystick.entries[j].text : "?";
    if (b == 0) return direction;
    const std::string button = b > 0 ? buttons.entries[b].text : "?";
    return j == 0 ? button : direction + "+" + button;
}

void DrawDocument(const FsmDocument& doc, FsmPainter& painter, const FsmHover& hover) {
    painter.setPen(colors::kBlack, 1);
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        const FsmState& s = doc.states[i];
        if (s.inUse) {
            const bool hovered = hover.kind == FsmItemKind::State && hover.index == i;
            DrawBox(painter, s.x, s.y, doc.stateBoxSize, hovered ? kHover : colors::kGray,
                    StateInnerColor(doc, i), s.name);
        }
        if (i < kMaxShortcuts && doc.shortcuts[i].inUse) {
            const bool hovered = hover.kind == FsmItemKind::Shortcut && hover.index == i;
            const bool selected = doc.selectedShortcut == i || doc.shortcutSelected[i];
            DrawBox(painter, doc.shortcuts[i].x, doc.shortcuts[i].y, doc.stateBoxSize,
                    hovered ? kHover : colors::kLightGray, selected ? colors::kYellow : colors::kWhite,
                    doc.shortcutTargetName(i));
        }
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (doc.transitions[t].inUse) DrawTransition(painter, doc, t, hover);
    }
}

}  // namespace movegraph
