/*
 * Converts between frame numbers at 60 Hz and the phase percentages a state stores, and draws and
 * drives the timeline strip. PercentForFrame finds a percentage that maps back to a given frame,
 * and MovePhaseBoundary uses it to shift one boundary, so the two phases beside it trade
 * percentage. Timeline holds a TimelineMove and the frame shown, and frameX and frameAt map
 * between frames and pixels for both painting and the mouse handlers. A left press near a boundary
 * starts a drag, and one anywhere else chooses a frame; later moves report through onDragged or
 * onFrameChosen, and release ends a drag with onDragFinished.
 */
#include "ui/timeline.h"

#include <zelvans/moves.h>

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "document/fsm_document.h"

namespace movegraph {

namespace {

// Milliseconds per frame at 60 Hz, about 16.67.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kMargin = 8;
constexpr int kRulerHeight = 14;
constexpr int kPhaseHeight = 18;
constexpr int kMarkHeight = 10;
constexpr int kLineHeight = 14;
// How far, in pixels, from a boundary's x a press still grabs it.
constexpr double kGrabPixels = 5;

const QColor kStartup(86, 160, 90), kActive(214, 64, 52), kRecovery(70, 110, 190), kNoPhase(130, 130, 130);

}  // namespace

float PercentForFrame(int frame, double lengthMs) {
    // No frames or no usable length gives 0; a NaN length also fails the > test.
    if (frame <= 0 || !(lengthMs > 0)) return 0.0f;
    // Example: frame 3 of a 500 ms move is 3 × 16.67 / 500 × 100 = 10.
    const double exact = frame * kFrameMs / lengthMs * 100.0;
    // A frame at or past the end is capped at 100.
    if (exact >= 100.0) return 100.0f;
    const auto framesOf = [lengthMs](float percent) {
        return ZelvansMoveFrameAt(double(percent) / 100.0 * lengthMs);
    };
    // Hundredths read well in the dialog and the file; rounded down, they
    // stay inside the frame unless the move is very long.
    const float rounded = float(std::floor(exact * 100.0) / 100.0);
    // The rounded value is kept only if the runtime's own conversion turns it back into the same
    // frame.
    if (framesOf(rounded) == frame) return rounded;
    // Otherwise the percentage half a frame earlier is used; for frame 3 of 500 ms that is 8.33
    // instead of 10.
    return float((frame - 0.5) * kFrameMs / lengthMs * 100.0);
}

bool MovePhaseBoundary(FsmState& state, PhaseBoundary boundary, int frame, double lengthMs) {
    // Negative percentages count as zero, and the state keeps these clamped values after the move.
    const float s = std::max(0.0f, state.startupPercentage), a = std::max(0.0f, state.attackPercentage),
                r = std::max(0.0f, state.recoveryPercentage);
    const float sum = s + a + r;
    // A zero, infinite or NaN sum, or no length, leaves the state untouched.
    if (!(sum > 0.0f) || !std::isfinite(sum) || !(lengthMs > 0)) return false;
    // Percentages that do not add up to 100 share the move in proportion, as the runtime reads them.
    float cut = PercentForFrame(std::max(0, frame), lengthMs) * sum / 100.0f;
    if (boundary == PhaseBoundary::ActiveStart) {
        // The cut stays within [0, s + a], so startup plus attack is unchanged and recovery is
        // untouched; the example becomes 16.66/13.34/70.
        cut = std::clamp(cut, 0.0f, s + a);
        state.startupPercentage = cut;
        state.attackPercentage = s + a - cut;
    } else {
        // The cut stays within [s, sum], so startup is untouched and attack plus recovery keeps
        // its total.
        cut = std::clamp(cut, s, sum);
        state.attackPercentage = cut - s;
        state.recoveryPercentage = sum - cut;
    }
    return true;
}

Timeline::Timeline(QWidget* parent) : QWidget(parent) {
    setObjectName("timeline");
    // Tracking delivers move events with no button held, so the cursor can change over a boundary.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Timeline::sizeHint() const {
    // Room for at least one line even when there are none; three lines give 14 + 18 + 10 + 42 + 6
    // = 90 pixels.
    const int lines = std::max<int>(1, int(move_.lines.size()));
    return QSize(320, kRulerHeight + kPhaseHeight + kMarkHeight + lines * kLineHeight + 6);
}

void Timeline::setMove(const TimelineMove& move) {
    const bool resized = move.lines.size() != move_.lines.size();
    move_ = move;
    // During a drag the frame shown is left alone; otherwise it is kept within [0, total − 1],
    // which is 0 for an empty move.
    if (!dragging_) frame_ = std::clamp(frame_, 0, std::max(0, move_.totalFrames - 1));
    // sizeHint depends only on the line count, so geometry is recomputed only when that changes.
    if (resized) updateGeometry();
    update();
}

void Timeline::setFrame(int frame) {
    frame_ = std::clamp(frame, 0, std::max(0, move_.totalFrames - 1));
    update();
}

double Timeline::frameX(int frame) const {
    // A total of at least 1 avoids dividing by zero; frame == total gives the right edge, width −
    // margin.
    const int total = std::max(1, move_.totalFrames);
    return kMargin + (width() - 2.0 * kMargin) * frame / total;
}

int Timeline::frameAt(double x) const {
    const int total = std::max(1, move_.totalFrames);
    const double cell = (width() - 2.0 * kMargin) / total;
    // The floor can be −1 left of the strip or total right of it; callers clamp.
    return int(std::floor((x - kMargin) / cell));
}

int Timeline::boundaryFrame(PhaseBoundary boundary) const {
    return boundary == PhaseBoundary::ActiveStart ? move_.startupFrames
                                                  : move_.startupFrames + move_.activeFrames;
}

bool Timeline::nearBoundary(double x, PhaseBoundary* boundary) const {
    if (!move_.valid || !move_.hasPhases) return false;
    // The later boundary first: when both sit on one frame, dragging right widens the active phase.
    for (PhaseBoundary b : {PhaseBoundary::RecoveryStart, PhaseBoundary::ActiveStart}) {
        // The boundary's x is the left edge of the first frame of the next phase.
        if (std::abs(frameX(boundaryFrame(b)) - x) <= kGrabPixels) {
            *boundary = b;
            return true;
        }
    }
    return false;
}

void Timeline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    // With nothing to draw, the move's name or "No move" is centred instead.
    if (!move_.valid || move_.totalFrames <= 0) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter, move_.name.isEmpty() ? tr("No move") : move_.name);
        return;
    }
    const int total = move_.totalFrames;
    const double cell = (width() - 2.0 * kMargin) / total;
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    // Ruler: frame numbers as the runtime counts them, from 0.
    const int step = cell >= 14 ? 1 : cell >= 6 ? 5 : 10;
    p.setPen(palette().color(QPalette::Text));
    // The loop runs to total inclusive so a closing tick sits at the right edge.
    for (int f = 0; f <= total; f += step) {
        const double x = frameX(f);
        p.drawLine(QPointF(x, kRulerHeight - 4), QPointF(x, kRulerHeight));
        if (f % (step * (cell * step >= 18 ? 1 : 2)) == 0)
            p.drawText(QRectF(x - 12, 0, 24, kRulerHeight - 3), Qt::AlignCenter, QString::number(f));
    }
    // Phases.
    const int top = kRulerHeight;
    for (int f = 0; f < total; ++f) {
        QColor c = kNoPhase;
        if (move_.hasPhases) {
            c = f < move_.startupFrames                        ? kStartup
                : f < move_.startupFrames + move_.activeFrames ? kActive
                                                               : kRecovery;
        }
        p.fillRect(QRectF(frameX(f), top, cell, kPhaseHeight), c);
        // Separators are drawn only on cells at least 4 px wide.
        if (cell >= 4) {
            p.setPen(palette().color(QPalette::Base));
            p.drawLine(QPointF(frameX(f), top), QPointF(frameX(f), top + kPhaseHeight));
        }
    }
    if (move_.hasPhases) {
        p.setPen(Qt::white);
        const QString phases = QString("%1 / %2 / %3")
                                   .arg(move_.startupFrames)
                                   .arg(move_.activeFrames)
                                   .arg(total - move_.startupFrames - move_.activeFrames);
        p.drawText(QRectF(kMargin + 2, top, width() - 2 * kMargin - 4, kPhaseHeight),
                   Qt::AlignRight | Qt::AlignVCenter, phases);
    }
    // Blend-in and the default transition's frame.
    const int marks = top + kPhaseHeight + 1;
    if (move_.blendInFrames > 0) {
        // A blend-in longer than the move stops at the strip's end.
        const double x1 = frameX(std::min(total, move_.blendInFrames));
        QLinearGradient fade(frameX(0), 0, x1, 0);
        fade.setColorAt(0, QColor(200, 170, 40, 220));
        fade.setColorAt(1, QColor(200, 170, 40, 40));
        p.fillRect(QRectF(frameX(0), marks, x1 - frameX(0), kMarkHeight - 2), fade);
    }
    // An ending frame past the move is drawn at the right edge.
    const double ending = frameX(std::min(total, move_.endingFrame));
    p.setPen(QPen(QColor(240, 240, 240), 2));
    p.setBrush(QColor(30, 30, 30));
    p.drawPolygon(QPolygonF(
        {QPointF(ending - 4, marks), QPointF(ending + 4, marks), QPointF(ending, marks + kMarkHeight - 2)}));
    // Command windows of the lines out of the state.
    int y = marks + kMarkHeight;
    for (const TimelineLine& line : move_.lines) {
        const double x0 = frameX(std::min(total, line.windowStart));
        // Each bar runs from its window's first frame to the end of the strip.
        const QRectF bar(x0, y + 2, frameX(total) - x0, kLineHeight - 4);
        p.fillRect(bar, line.commanded ? QColor(120, 150, 200, 160) : QColor(160, 160, 160, 90));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QRectF(kMargin + 2, y, width() - 2 * kMargin, kLineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, line.label);
        y += kLineHeight;
    }
    // The frame shown.
    const double x = frameX(frame_);
    p.setPen(QPen(QColor(255, 230, 0), 2));
    p.setBrush(Qt::NoBrush);
    // The box spans the frame's cell from the top of the phase row to the bottom of the widget,
    // across marks and lines.
    p.drawRect(QRectF(x, top - 1, cell, height() - top));
}

void Timeline::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !move_.valid) return;
    PhaseBoundary b{};
    // Grabbing a boundary takes precedence over choosing a frame.
    if (nearBoundary(event->position().x(), &b)) {
        dragging_ = true;
        dragged_ = b;
        // Starting at the boundary's current frame means onDragged fires only once the boundary
        // really moves.
        draggedTo_ = boundaryFrame(b);
        if (onDragStarted) onDragStarted(b);
        return;
    }
    const int f = std::clamp(frameAt(event->position().x()), 0, std::max(0, move_.totalFrames - 1));
    setFrame(f);
    if (onFrameChosen) onFrameChosen(f);
}

void Timeline::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    if (!dragging_) {
        PhaseBoundary b{};
        setCursor(nearBoundary(x, &b) ? Qt::SplitHCursor : Qt::ArrowCursor);
        // With the left button held outside a drag, the frame follows the mouse, reported only
        // when it changes.
        if (event->buttons() & Qt::LeftButton && move_.valid) {
            const int f = std::clamp(frameAt(x), 0, std::max(0, move_.totalFrames - 1));
            if (f != frame_) {
                setFrame(f);
                if (onFrameChosen) onFrameChosen(f);
            }
        }
        return;
    }
    // The boundary sits between frames: the nearer edge of the cell wins.
    const int total = std::max(1, move_.totalFrames);
    const double cell = (width() - 2.0 * kMargin) / total;
    // Example: 10 px cells and x = 33 give (33 − 8) / 10 = 2.5, which rounds to 3; the upper bound
    // total lets a boundary reach the end.
    const int f = std::clamp(int(std::lround((x - kMargin) / cell)), 0, total);
    if (f == draggedTo_) return;
    draggedTo_ = f;
    if (onDragged) onDragged(dragged_, f);
}

void Timeline::mouseReleaseEvent(QMouseEvent* event) {
    // A release after a plain frame click reports nothing.
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    if (onDragFinished) onDragFinished();
}

}  // namespace movegraph
