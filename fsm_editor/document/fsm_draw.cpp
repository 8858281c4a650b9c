// The canvas: boxes first, then the lines over them.
#include <cstdint>
#include <cstring>

#include "document/fsm_draw.h"

#include "document/fsm_painter.h"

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

FsmColor StateInnerColor(const FsmDocument& doc, std::int32_t i) {
    const FsmState& s = doc.states[i];
    if (doc.selectedState == i) return colors::kYellow;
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

void DrawTransition(FsmPainter& painter, const FsmDocument& doc, std::int32_t index) {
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
    if (doc.selectedTransition == index) pen = colors::kYellow;
    painter.setPen(pen, kLinePenWidth);
    painter.polyline(line, count);
}

}  // namespace

void DrawDocument(const FsmDocument& doc, FsmPainter& painter) {
    painter.setPen(colors::kBlack, 1);
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        const FsmState& s = doc.states[i];
        if (s.inUse) {
            DrawBox(painter, s.x, s.y, doc.stateBoxSize, colors::kGray, StateInnerColor(doc, i), s.name);
        }
        if (i < kMaxShortcuts && doc.shortcuts[i].inUse) {
            DrawBox(painter, doc.shortcuts[i].x, doc.shortcuts[i].y, doc.stateBoxSize, colors::kLightGray,
                    doc.selectedShortcut == i ? colors::kYellow : colors::kWhite, doc.shortcutTargetName(i));
        }
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (doc.transitions[t].inUse) DrawTransition(painter, doc, t);
    }
}

}  // namespace movegraph
