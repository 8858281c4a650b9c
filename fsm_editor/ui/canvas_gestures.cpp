// The canvas gestures: what a press, a drag, a release and a double-click
// of the mouse do to the document, found where the canvas draws things.
#include <algorithm>
#include <cmath>

#include <QMouseEvent>

#include "document/fsm_lines.h"
#include "document/fsm_strings.h"
#include "ui/canvas.h"
#include "ui/main_window.h"
#include "ui/window_parts.h"

namespace movegraph {

// ---------------------------------------------------------------- mouse

double MainWindow::reach(double pixels) const {
    // Turns a tolerance in screen pixels into document units so hits feel the same at any zoom; at
    // zoom 0.5, 5 pixels is 10 units.
    return pixels / canvas_->zoom();
}

// A Shift+left press without Ctrl tries to start a new line; if no state lies under the cursor, it
// falls through to an ordinary left press.
void MainWindow::mousePress(QMouseEvent* event) {
    const QPoint p = canvas_->toDocument(event->position());
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) && !control) {
        if (startLineDrag(p)) return;
    }
    if (event->button() == Qt::LeftButton) {
        leftPress(p, control);
    } else if (event->button() == Qt::RightButton) {
        rightPress(p, control);
    }
}

void MainWindow::mouseRelease(QMouseEvent* event) {
    // Only the left button acts on release; the right button acts on press.
    if (event->button() == Qt::LeftButton) leftRelease(canvas_->toDocument(event->position()));
}

// The names come from fromName and toName, which for a shortcut end hold its target rather than
// the attached state.
QString MainWindow::transitionStatus(const char* format, std::int32_t transition) const {
    const FsmTransition& t = document_->transitions[transition];
    return QString(format).arg(Name(document_->stateName(t.fromName)), Name(document_->stateName(t.toName)));
}

MainWindow::Hit MainWindow::hitAt(QPoint p) const {
    const FsmDocument& doc = *document_;
    Hit hit;
    // Lines are found where they are drawn. A box beats a line merely passing
    // through it (zoomed out, a box is a few pixels and lines cross it); a
    // point drawn on it (a line's end marker) still beats the box.
    const std::vector<FsmLineShape> shapes = LineShapes(doc);
    // The point tolerance is 5 pixels but never under 3 units. At zoom 4, 1.25 rounds to 1 and is
    // raised to 3; at zoom 0.5 it is 10.
    const std::int32_t pointReach = std::max<std::int32_t>(3, std::int32_t(std::lround(reach(5))));
    hit.point = FindDrawnPointAt(shapes, p.x(), p.y(), pointReach);
    hit.state = doc.findStateAt(p.x(), p.y());
    // Shortcuts are searched only where there is no state, so a state wins over a shortcut at the
    // same spot.
    hit.shortcut = hit.state == kNone ? doc.findShortcutAt(p.x(), p.y()) : kNone;
    if (!hit.point.found() && hit.state == kNone && hit.shortcut == kNone)
        hit.segment = FindDrawnSegmentAt(shapes, p.x(), p.y(), reach(4));
    return hit;
}

// Each press resets the drag state and takes one hit test. Ctrl toggles selection without opening
// a gesture; otherwise the gesture opens before anything changes, and leftRelease closes it with
// endGesture.
void MainWindow::leftPress(QPoint p, bool control) {
    FsmDocument& doc = *document_;
    QString status;
    drag_ = Drag::None;
    moved_ = false;
    bending_ = false;
    pressAt_ = lastAt_ = p;
    const Hit hit = hitAt(p);
    const FsmPointRef point = hit.point, segment = hit.segment;
    const std::int32_t state = hit.state, shortcut = hit.shortcut;
    if (control) {
        // Ctrl+click adds to the selection or takes away from it.
        if (point.found() || segment.found()) {
            // A point and a segment are never both found, since segments are searched only when no
            // point was hit. Ctrl on empty space only redraws.
            doc.toggleTransition(point.found() ? point.transition : segment.transition);
        } else if (state != kNone) {
            doc.toggleState(state);
        } else if (shortcut != kNone) {
            doc.toggleShortcut(shortcut);
        }
        redraw();
        return;
    }
    beginGesture();
    if (point.found()) {
        doc.selectPoint(point.transition, point.index);
        drag_ = Drag::Point;
        draggedTransition_ = point.transition;
        draggedPoint_ = point.index;
        status = transitionStatus(text::kStatusSelectedTransition, point.transition);
    } else if (segment.found()) {
        doc.selectTransition(segment.transition);
        drag_ = Drag::Segment;
        draggedTransition_ = segment.transition;
        // For a segment drag, draggedPoint_ holds the index of the grabbed segment, not of a
        // point.
        draggedPoint_ = segment.index;
        status = transitionStatus(text::kStatusSelectedTransition, segment.transition);
    } else if (state != kNone) {
        // A box of a larger selection drags the whole selection.
        if (!doc.stateSelected[state]) doc.selectState(state);
        // selectedState is set even for a box already selected, so the grabbed box becomes the
        // current one.
        doc.selectedState = state;
        drag_ = Drag::Boxes;
        draggedState_ = state;
        draggedShortcut_ = kNone;
        // The cursor's offset from the box corner. Example: a box at (100,40) pressed at (110,45)
        // gives (10,5).
        grabOffset_ = p - QPoint(doc.states[state].x, doc.states[state].y);
        status = QString(text::kStatusSelectedState).arg(Name(doc.states[state].name));
    } else if (shortcut != kNone) {
        if (!doc.shortcutSelected[shortcut]) doc.selectShortcut(shortcut);
        doc.selectedShortcut = shortcut;
        drag_ = Drag::Boxes;
        draggedShortcut_ = shortcut;
        draggedState_ = kNone;
        grabOffset_ = p - QPoint(doc.shortcuts[shortcut].x, doc.shortcuts[shortcut].y);
        status = QString(text::kStatusSelectedShortcut).arg(Name(doc.shortcutTargetName(shortcut)));
    } else {
        // A click on nothing selects nothing; a drag from there draws a band.
        doc.clearSelection();
        drag_ = Drag::Band;
        lastClick_ = p;
        hasLastClick_ = true;
    }
    showStatus(status);
    redraw();
}

// Returns true whenever the press is used up, including when no transition can be added; it
// returns false only when no state lies under the cursor.
bool MainWindow::startLineDrag(QPoint p) {
    FsmDocument& doc = *document_;
    const std::int32_t from = doc.findStateAt(p.x(), p.y());
    if (from == kNone) return false;
    drag_ = Drag::None;
    moved_ = bending_ = false;
    pressAt_ = lastAt_ = p;
    beginGesture();
    const std::int32_t t = doc.addTransition(p.x(), p.y());
    if (t == kNone) {
        // At the transition limit the gesture is dropped with nothing changed.
        gestureStart_.reset();
        showStatus(text::kStatusTransitionLimit);
        return true;
    }
    FsmTransition& line = doc.transitions[t];
    // The free end starts on the first point; mouseMove drags point 1 as the line's loose end.
    line.points[1] = FsmPoint{1, p.x(), p.y()};
    line.fromState = line.fromName = from;
    // A commanded line fires anywhere in the move until told otherwise.
    line.activeTimePercentage = 100;
    // Selecting point 1 under Drag::Point lets mouseMove drag the free end; drawingLine_ tells
    // leftRelease to finish or undo the line.
    doc.selectPoint(t, 1);
    drag_ = Drag::Point;
    drawingLine_ = true;
    draggedTransition_ = t;
    draggedPoint_ = 1;
    showStatus(QString(text::kStatusDrawingLine).arg(Name(doc.states[from].name)));
    redraw();
    return true;
}

// Uses the same priority as hitAt, so the lit item is the one a press would take.
void MainWindow::hoverAt(QPoint p) {
    FsmHover hover;
    const Hit hit = hitAt(p);
    if (hit.point.found() || hit.segment.found()) {
        hover = FsmHover{FsmItemKind::Transition,
                         hit.point.found() ? hit.point.transition : hit.segment.transition};
    } else if (hit.state != kNone) {
        hover = FsmHover{FsmItemKind::State, hit.state};
    } else if (hit.shortcut != kNone) {
        hover = FsmHover{FsmItemKind::Shortcut, hit.shortcut};
    }
    canvas_->setHover(hover);
}

void MainWindow::mouseMove(QMouseEvent* event) {
    FsmDocument& doc = *document_;
    const QPoint p = canvas_->toDocument(event->position());
    // Without a drag, moves only update the hover highlight.
    if (drag_ == Drag::None) {
        hoverAt(p);
        return;
    }
    // Rounding maps several pixels to one document point; repeats are skipped until something has
    // moved.
    if (p == lastAt_ && !moved_) return;
    // moved_ stays true once the cursor leaves the press point, even if it returns there.
    moved_ = moved_ || p != pressAt_;
    const QPoint delta = p - lastAt_;
    lastAt_ = p;
    switch (drag_) {
        case Drag::Point:
            // The dragged transition may no longer exist, in which case the move does nothing.
            if (!doc.validTransition(draggedTransition_)) break;
            doc.movePoint(draggedTransition_, draggedPoint_, p.x(), p.y());
            showStatus(QString(text::kStatusPointDrag).arg(p.x()).arg(p.y()));
            break;
        case Drag::Segment:
            if (!doc.validTransition(draggedTransition_)) break;
            // A two-point line gets a new point at the press position in segment 0. That point
            // becomes index 1, and the drag turns into a point drag flagged bending_, so the
            // release is named a bend.
            if (doc.countPoints(draggedTransition_) == 2) {
                // A straight line bends where it was grabbed; then the bend follows.
                if (doc.insertPoint(draggedTransition_, pressAt_.x(), pressAt_.y(), 0)) {
                    drag_ = Drag::Point;
                    bending_ = true;
                    draggedPoint_ = 1;
                    doc.selectPoint(draggedTransition_, 1);
                    doc.movePoint(draggedTransition_, 1, p.x(), p.y());
                }
            } else {
                // A line with more points moves the grabbed segment by the step since the last
                // move.
                doc.moveSegment(draggedTransition_, draggedPoint_, delta.x(), delta.y());
            }
            break;
        case Drag::Boxes: {
            // The grabbed box keeps the cursor where it took it.
            QPoint corner;
            if (doc.validState(draggedState_)) {
                corner = QPoint(doc.states[draggedState_].x, doc.states[draggedState_].y);
            } else if (doc.validShortcut(draggedShortcut_)) {
                corner = QPoint(doc.shortcuts[draggedShortcut_].x, doc.shortcuts[draggedShortcut_].y);
            } else {
                break;
            }
            // The step brings the grabbed corner to the cursor minus grabOffset_. Example: offset
            // (10,5), corner (100,40), cursor (130,50) gives a step of (20,5) and a corner of
            // (120,45).
            const QPoint step = p - grabOffset_ - corner;
            doc.moveSelection(step.x(), step.y());
            if (doc.validState(draggedState_)) {
                const FsmState& s = doc.states[draggedState_];
                showStatus(QString(text::kStatusStateDrag).arg(Name(s.name)).arg(s.x).arg(s.y));
            } else {
                const FsmShortcut& c = doc.shortcuts[draggedShortcut_];
                showStatus(QString(text::kStatusStateDrag)
                               .arg(Name(doc.shortcutTargetName(draggedShortcut_)))
                               .arg(c.x)
                               .arg(c.y));
            }
            break;
        }
        case Drag::Band:
            // The band is kept in screen pixels and normalized, so dragging up or left also works.
            canvas_->setRubberBand(
                QRect(canvas_->toScreen(pressAt_).toPoint(), canvas_->toScreen(p).toPoint()).normalized());
            break;
        case Drag::None:
            break;
    }
}

void MainWindow::leftRelease(QPoint p) {
    FsmDocument& doc = *document_;
    // drag_ is cleared before any branch, so the early return below also ends the drag.
    const Drag drag = drag_;
    drag_ = Drag::None;
    QString name = text::kUndoMove;
    if (drag == Drag::Band) {
        canvas_->setRubberBand(QRect());
        // A click on nothing without movement only keeps the selection cleared at press.
        if (moved_) {
            const QRect band = QRect(pressAt_, p).normalized();
            doc.selectInside(band.left(), band.top(), band.right(), band.bottom());
        }
    } else if (drag == Drag::Segment || bending_) {
        name = text::kUndoBend;
    } else if (drawingLine_) {
        drawingLine_ = false;
        // A line drawn from a state ends on the state (or shortcut) it is let go over, else it is not made.
        const std::int32_t to = doc.findStateAt(p.x(), p.y());
        const std::int32_t via = to == kNone ? doc.findShortcutAt(p.x(), p.y()) : kNone;
        FsmTransition& t = doc.transitions[draggedTransition_];
        if (to == kNone && via == kNone) {
            // Going back to the snapshot taken at the press removes the unfinished line, and the
            // function returns before endGesture.
            doc.restore(*gestureStart_);
            gestureStart_.reset();
            draggedTransition_ = kNone;
            showStatus(text::kStatusLineNotDrawn);
            redraw();
            return;
        }
        t.toState = to;
        t.toShortcut = via;
        t.toName = via != kNone ? doc.shortcuts[via].target : to;
        t.connected = 1;
        name = text::kUndoNewTransition;
        showStatus(transitionStatus(text::kStatusConnected, draggedTransition_));
    } else if (drag == Drag::Point && moved_ && doc.validTransition(draggedTransition_)) {
        // Only an end that was dragged (not merely clicked) is attached anew.
        name = text::kUndoMovePoint;
        FsmTransition& t = doc.transitions[draggedTransition_];
        const int i = draggedPoint_;
        const int last = doc.countPoints(draggedTransition_) - 1;
        // Only the first and last points reattach; an inner point is just moved.
        if (i == 0 || i == last) {
            name = text::kUndoConnect;
            std::int32_t& state = i == 0 ? t.fromState : t.toState;
            std::int32_t& shortcut = i == 0 ? t.fromShortcut : t.toShortcut;
            std::int32_t& named = i == 0 ? t.fromName : t.toName;
            // A state wins over a shortcut. Released over nothing, the end detaches, and state,
            // shortcut and name all become kNone.
            if (const std::int32_t x = doc.findStateAt(p.x(), p.y()); x != kNone) {
                state = named = x;
                shortcut = kNone;
            } else if (const std::int32_t c = doc.findShortcutAt(p.x(), p.y()); c != kNone) {
                shortcut = c;
                state = kNone;
                named = doc.shortcuts[c].target;
            } else {
                state = shortcut = named = kNone;
            }
            if (named != kNone) showStatus(transitionStatus(text::kStatusConnected, draggedTransition_));
            // The line counts as connected only when both of its ends are attached.
            t.connected = doc.fromAttached(draggedTransition_) && doc.toAttached(draggedTransition_);
        }
    }
    // The undo name defaults to kUndoMove unless a branch above chose another.
    draggedTransition_ = draggedState_ = draggedShortcut_ = kNone;
    endGesture(name);
}

// Ctrl+right inserts a point into the segment under the cursor as one undoable edit and does
// nothing over empty space. A plain right press opens properties.
void MainWindow::rightPress(QPoint p, bool control) {
    FsmDocument& doc = *document_;
    if (control) {
        const FsmPointRef hit = FindDrawnSegmentAt(LineShapes(doc), p.x(), p.y(), reach(4));
        if (hit.found()) {
            edit(text::kUndoInsertPoint, [&] { doc.insertPoint(hit.transition, p.x(), p.y(), hit.index); });
            showStatus(text::kStatusPointInserted);
        }
        return;
    }
    openPropertiesAt(p);
}

void MainWindow::doubleClick(QPoint p) {
    // The press before it selected the item; nothing was dragged.
    drag_ = Drag::None;
    // Drops the snapshot the preceding press took, since the double-click edits nothing itself.
    gestureStart_.reset();
    openPropertiesAt(p);
}

// Only transitions and states open a dialog; a shortcut or empty space does nothing.
void MainWindow::openPropertiesAt(QPoint p) {
    const Hit hit = hitAt(p);
    if (hit.point.found() || hit.segment.found()) {
        openTransitionProperties(hit.point.found() ? hit.point.transition : hit.segment.transition);
    } else if (hit.state != kNone) {
        openStateProperties(hit.state);
    }
}

}  // namespace movegraph
