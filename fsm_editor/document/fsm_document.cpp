/*
 * Implements the editor document's operations on the engine's graph: deleting with everything that
 * depends on the deleted items, selecting, hit testing, moving, snapping to the grid, naming,
 * remapping joints and duplicating states. Records live in fixed arrays of slots with inUse flags,
 * and they refer to each other by slot index. Each operation that changes records calls changed()
 * to set the modified mark, and the drag-style moves also call the redraw hook. Deleting the
 * selection first computes everything that must go in selectionDeletion, then deleteSelection
 * frees the lines, then the shortcuts, then the states. Coordinate arithmetic wraps through
 * unsigned 32-bit values instead of overflowing.
 */
#include "document/fsm_document.h"

#include "formats/fsm/fsm_cancel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace movegraph {

namespace {

// Coordinates come from files and from scrolling without bounds; wrap like
// the 32-bit machine arithmetic instead of overflowing.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    // The sum is taken on unsigned values, where overflow wraps, and then cast back to signed. For
    // example, 2147483647 + 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t Sub(std::int32_t a, std::int32_t b) {
    // Produces the deltas for moves: a state going from x = 10 to x = 4 gives dx = -6, which is
    // then applied to its attached line ends.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

void MovePointBy(FsmPoint& p, std::int32_t dx, std::int32_t dy) {
    // Only the coordinates change. The point's inUse flag is left as it is.
    p.x = Add(p.x, dx);
    p.y = Add(p.y, dy);
}

}  // namespace

FsmDocument::FsmDocument() = default;

void FsmDocument::changed() {
    // Only sets the mark. Nothing here clears it; setModified does that.
    modified_ = true;
}

void FsmDocument::requestRedraw() const {
    // The hook may be empty. Calling an empty std::function throws, so the check is required.
    if (redraw) redraw();
}

std::int32_t FsmDocument::addState(std::int32_t x, std::int32_t y) {
    const std::int32_t s = FsmGraph::addState(x, y);
    // Only a successful add counts as a change. When the graph returns kNone because there is no
    // free slot, the modified mark stays as it was.
    if (s != kNone) changed();
    return s;
}

std::int32_t FsmDocument::addShortcut(std::int32_t x, std::int32_t y, std::int32_t target) {
    const std::int32_t c = FsmGraph::addShortcut(x, y, target);
    if (c != kNone) changed();
    return c;
}

std::int32_t FsmDocument::addTransition(std::int32_t x, std::int32_t y) {
    const std::int32_t t = FsmGraph::addTransition(x, y);
    if (t != kNone) changed();
    return t;
}

void FsmDocument::setJointNames(const char* const* names, int count) {
    FsmGraph::setJointNames(names, count);
    // Always counts as a change, even when the names are the same as before.
    changed();
}

void FsmDocument::freeTransition(std::int32_t t) {
    // Does no validity check and does not mark the document modified; the callers do both. It
    // clears the line's own selection and any last-clicked or bend-point reference to it, so no
    // selection points at a free slot. The counter decrement assumes the slot was in use.
    transitions[t].inUse = 0;
    transitions[t].connected = 0;
    transitionSelected[t] = 0;
    --numTransitions;
    if (selectedTransition == t) selectedTransition = kNone;
    if (selectedPoint.transition == t) selectedPoint = FsmPointRef{};
}

void FsmDocument::freeShortcut(std::int32_t c) {
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        const FsmTransition& tr = transitions[t];
        // The inUse check makes sure a line that was already freed is not freed and counted a
        // second time.
        if (tr.inUse && (tr.fromShortcut == c || tr.toShortcut == c)) freeTransition(t);
    }
    shortcuts[c].inUse = 0;
    shortcutSelected[c] = 0;
    --numShortcuts;
    if (selectedShortcut == c) selectedShortcut = kNone;
}

void FsmDocument::deleteState(std::int32_t state) {
    if (!validState(state)) return;
    // The order matters. First the shortcuts that target this state go, taking their own lines
    // with them. Then the lines attached directly to the state go. DropCancelsInto runs while the
    // state is still in use. The slot itself is freed last.
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        if (shortcuts[c].inUse && shortcuts[c].target == state) freeShortcut(c);
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        const FsmTransition& tr = transitions[t];
        if (tr.inUse && (tr.fromState == state || tr.toState == state)) freeTransition(t);
    }
    DropCancelsInto(*this, state);
    states[state].inUse = 0;
    stateSelected[state] = 0;
    --numStates;
    if (startingState == state) startingState = kNone;
    if (selectedState == state) selectedState = kNone;
    changed();
}

void FsmDocument::deleteShortcut(std::int32_t shortcut) {
    if (!validShortcut(shortcut)) return;
    freeShortcut(shortcut);
    changed();
}

void FsmDocument::deleteTransition(std::int32_t transition) {
    if (!validTransition(transition)) return;
    freeTransition(transition);
    changed();
}

bool FsmDocument::deletePoint(std::int32_t transition, int index) {
    if (!validTransition(transition)) return false;
    const int n = countPoints(transition);
    // Ends are refused, so only bend points can be removed. With n = 4 points, only index 1 or 2
    // is accepted.
    if (index <= 0 || index >= n - 1) return false;
    FsmPoint* points = transitions[transition].points;
    // Shifts each later point down by one and clears the old last slot. A selected point on this
    // line is dropped because its index may now refer to a different point.
    for (int k = index; k + 1 < n; ++k) points[k] = points[k + 1];
    points[n - 1] = FsmPoint{};
    if (selectedPoint.transition == transition) selectedPoint = FsmPointRef{};
    changed();
    return true;
}

bool FsmDocument::attachedToAny(std::int32_t t, const std::vector<std::int32_t>& gone,
                                const std::vector<std::int32_t>& goneShortcuts) const {
    // A line counts as attached when either of its ends is at a listed state or at a listed
    // shortcut.
    const FsmTransition& tr = transitions[t];
    for (std::int32_t s : gone) {
        if (tr.fromState == s || tr.toState == s) return true;
    }
    for (std::int32_t c : goneShortcuts) {
        if (tr.fromShortcut == c || tr.toShortcut == c) return true;
    }
    return false;
}

FsmDeletion FsmDocument::selectionDeletion() const {
    FsmDeletion d;
    // A selected interior bend point excludes everything else: the deletion is just that point. An
    // end point (index 0 or n - 1) is not taken here, so the scans below apply instead.
    if (validTransition(selectedPoint.transition) && selectedPoint.index > 0 &&
        selectedPoint.index < countPoints(selectedPoint.transition) - 1) {
        d.point = selectedPoint;
        return d;
    }
    // The closure is built in order. First the selected states. Then the shortcuts that are
    // selected or whose target is one of those states. Then the lines that are selected or that
    // touch any state or shortcut found so far. For example, deleting state 3 also takes a
    // shortcut that targets 3 and a line that leaves that shortcut.
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (validState(s) && stateSelected[s]) d.states.push_back(s);
    }
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        if (!validShortcut(c)) continue;
        bool targetGoes = false;
        for (std::int32_t s : d.states) targetGoes = targetGoes || shortcuts[c].target == s;
        if (shortcutSelected[c] || targetGoes) d.shortcuts.push_back(c);
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (validTransition(t) && (transitionSelected[t] || attachedToAny(t, d.states, d.shortcuts))) {
            d.transitions.push_back(t);
        }
    }
    return d;
}

void FsmDocument::deleteSelection() {
    const FsmDeletion d = selectionDeletion();
    // A bend point is removed alone, with nothing else deleted.
    if (d.point.found()) {
        deletePoint(d.point.transition, d.point.index);
        return;
    }
    // Lines go first, then shortcuts, then states. Each public delete checks that its slot is
    // still valid, so a slot already freed as part of an earlier cascade is skipped.
    for (std::int32_t t : d.transitions) deleteTransition(t);
    for (std::int32_t c : d.shortcuts) deleteShortcut(c);
    for (std::int32_t s : d.states) deleteState(s);
}

// ---------------------------------------------------------------- selection

void FsmDocument::clearSelection() {
    // Clears only the selection. It does not mark the document modified.
    std::memset(stateSelected, 0, sizeof stateSelected);
    std::memset(shortcutSelected, 0, sizeof shortcutSelected);
    std::memset(transitionSelected, 0, sizeof transitionSelected);
    selectedState = selectedShortcut = selectedTransition = kNone;
    selectedPoint = FsmPointRef{};
}

void FsmDocument::selectState(std::int32_t state, bool add) {
    // The clear happens before the validity check, so calling this with kNone and without `add`
    // empties the selection.
    if (!add) clearSelection();
    if (!validState(state)) return;
    stateSelected[state] = 1;
    selectedState = state;
}

void FsmDocument::selectShortcut(std::int32_t shortcut, bool add) {
    if (!add) clearSelection();
    if (!validShortcut(shortcut)) return;
    shortcutSelected[shortcut] = 1;
    selectedShortcut = shortcut;
}

void FsmDocument::selectTransition(std::int32_t transition, bool add) {
    if (!add) clearSelection();
    if (!validTransition(transition)) return;
    transitionSelected[transition] = 1;
    selectedTransition = transition;
}

void FsmDocument::selectPoint(std::int32_t transition, int index) {
    // Replaces the selection with the line, then records the point. The index is not checked here.
    selectTransition(transition);
    if (validTransition(transition)) selectedPoint = FsmPointRef{transition, index};
}

void FsmDocument::toggleState(std::int32_t state) {
    if (!validState(state)) return;
    // Unselecting an item sets its last-clicked slot to kNone, even when other items of the same
    // kind stay selected.
    selectedPoint = FsmPointRef{};
    stateSelected[state] = !stateSelected[state];
    selectedState = stateSelected[state] ? state : kNone;
}

void FsmDocument::toggleShortcut(std::int32_t shortcut) {
    if (!validShortcut(shortcut)) return;
    selectedPoint = FsmPointRef{};
    shortcutSelected[shortcut] = !shortcutSelected[shortcut];
    selectedShortcut = shortcutSelected[shortcut] ? shortcut : kNone;
}

void FsmDocument::toggleTransition(std::int32_t transition) {
    if (!validTransition(transition)) return;
    selectedPoint = FsmPointRef{};
    transitionSelected[transition] = !transitionSelected[transition];
    selectedTransition = transitionSelected[transition] ? transition : kNone;
}

bool FsmDocument::hasSelection() const {
    // Builds the whole deletion, so a selected bend point on its own also counts as a selection.
    return !selectionDeletion().empty();
}

void FsmDocument::selectInside(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // The size is 64-bit so that x + size cannot overflow near the top of the 32-bit range. A box
    // must lie wholly inside the rectangle: with a size of 40, a box at x = 70 reaches 110 and is
    // left out when right is 100.
    const std::int64_t size = stateBoxSize;
    auto boxInside = [&](std::int32_t x, std::int32_t y) {
        return x >= left && y >= top && x + size <= right && y + size <= bottom;
    };
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (validState(s) && boxInside(states[s].x, states[s].y)) selectState(s, true);
    }
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        if (validShortcut(c) && boxInside(shortcuts[c].x, shortcuts[c].y)) selectShortcut(c, true);
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!validTransition(t)) continue;
        bool inside = true;
        // Every point of the line must be inside, with the edges counting as inside. Matches are
        // added to the selection, which is never cleared here.
        for (int k = 0; k < countPoints(t); ++k) {
            const FsmPoint& p = transitions[t].points[k];
            inside = inside && p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
        }
        if (inside) selectTransition(t, true);
    }
}

std::vector<std::int32_t> FsmDocument::selectedStates() const {
    std::vector<std::int32_t> list;
    // Returns the selected states in slot order, not in the order they were clicked.
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (validState(s) && stateSelected[s]) list.push_back(s);
    }
    return list;
}

bool FsmDocument::boxContains(std::int32_t x, std::int32_t y, std::int32_t px, std::int32_t py) const {
    const std::int64_t size = stateBoxSize;
    // Both edges count as inside. The 64-bit size keeps the far edge from overflowing.
    return x <= px && px <= x + size && y <= py && py <= y + size;
}

std::int32_t FsmDocument::findStateAt(std::int32_t px, std::int32_t py) const {
    std::int32_t hit = kNone;
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        // The scan keeps the last hit, so where boxes overlap, the highest slot index wins.
        if (states[i].inUse && boxContains(states[i].x, states[i].y, px, py)) hit = i;
    }
    return hit;
}

std::int32_t FsmDocument::findShortcutAt(std::int32_t px, std::int32_t py) const {
    std::int32_t hit = kNone;
    for (std::int32_t i = 0; i < kMaxShortcuts; ++i) {
        if (shortcuts[i].inUse && boxContains(shortcuts[i].x, shortcuts[i].y, px, py)) hit = i;
    }
    return hit;
}

FsmPointRef FsmDocument::findTransitionPointAt(std::int32_t px, std::int32_t py, std::int32_t reach) const {
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!transitions[t].inUse) continue;
        for (int k = 0; k < kMaxPoints; ++k) {
            const FsmPoint& p = transitions[t].points[k];
            if (!p.inUse) continue;
            // The test is a square one along each axis, with the difference taken in 64 bits. With
            // reach 5, the click (105, 103) hits the point (100, 100). The first match in slot
            // order, then point order, is returned. Points not in use are skipped, and a gap does
            // not end the scan.
            if (std::llabs(std::int64_t{px} - p.x) <= reach && std::llabs(std::int64_t{py} - p.y) <= reach) {
                return FsmPointRef{t, k};
            }
        }
    }
    return FsmPointRef{};
}

double DistanceToSegment(double ax, double ay, double bx, double by, double px, double py) {
    const double dx = bx - ax, dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    // u is the position of the projection along the segment. Clamping it to [0, 1] keeps the
    // nearest point on the segment itself. For a=(0,0), b=(10,0) and p=(15,3), u = 1.5 is clamped
    // to 1, so the distance is sqrt(25+9), about 5.83. A zero-length segment measures from a.
    double u = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    const double cx = ax + u * dx - px, cy = ay + u * dy - py;
    return std::sqrt(cx * cx + cy * cy);
}

FsmPointRef FsmDocument::findTransitionSegmentAt(std::int32_t px, std::int32_t py, double reach) const {
    FsmPointRef hit;
    // Starting best at reach means only segments within reach can be hit. The returned index is
    // the first point of the hit segment.
    double best = reach;
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        const FsmTransition& tr = transitions[t];
        if (!tr.inUse) continue;
        const int n = countPoints(t);
        for (int k = 0; k + 1 < n; ++k) {
            // Later lines are drawn over earlier ones: at equal distance they win.
            const FsmPoint &a = tr.points[k], &b = tr.points[k + 1];
            const double d = DistanceToSegment(a.x, a.y, b.x, b.y, px, py);
            if (d <= best) {
                best = d;
                hit = FsmPointRef{t, k};
            }
        }
    }
    return hit;
}

void FsmDocument::moveState(std::int32_t state, std::int32_t x, std::int32_t y) {
    if (!validState(state)) return;
    FsmState& s = states[state];
    // The delta from the old position is what the attached line ends move by, so the new position
    // must be stored only after the delta has been computed.
    const std::int32_t dx = Sub(x, s.x), dy = Sub(y, s.y);
    s.x = x;
    s.y = y;
    const bool isStarting = state == startingState;
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        FsmTransition& tr = transitions[t];
        if (!tr.inUse) continue;
        const int last = countPoints(t) - 1;
        // The first point of every line leaving this state always follows the state.
        if (tr.fromState == state) MovePointBy(tr.points[0], dx, dy);
        // A line into the starting state keeps its end where it is when the
        // starting state moves; a line from here into the starting state (or
        // into nothing when there is none) moves as a whole.
        if (!isStarting && last > 0) {
            const bool entersHere = tr.toState == state;
            const bool leavesIntoStart = tr.toState == startingState && tr.fromState == state;
            if (entersHere || leavesIntoStart) MovePointBy(tr.points[last], dx, dy);
        }
    }
    changed();
    requestRedraw();
}

void FsmDocument::moveShortcut(std::int32_t shortcut, std::int32_t x, std::int32_t y) {
    if (!validShortcut(shortcut)) return;
    FsmShortcut& c = shortcuts[shortcut];
    // As in moveState, the delta is taken before the new position overwrites the old one.
    const std::int32_t dx = Sub(x, c.x), dy = Sub(y, c.y);
    c.x = x;
    c.y = y;
    const char* ownTarget = shortcutTargetName(shortcut);
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        FsmTransition& tr = transitions[t];
        if (!tr.inUse) continue;
        const int last = countPoints(t) - 1;
        // Lines with fewer than two points are skipped entirely, including their first point.
        if (last <= 0) continue;
        if (tr.fromShortcut == shortcut) MovePointBy(tr.points[0], dx, dy);
        if (tr.toShortcut == shortcut) {
            MovePointBy(tr.points[last], dx, dy);
        } else if (tr.fromShortcut != kNone && tr.toState == startingState &&
                   NamesEqualIgnoringCase(shortcutTargetName(tr.fromShortcut), ownTarget)) {
            // The end moves once even when both rules name it.
            MovePointBy(tr.points[last], dx, dy);
        }
    }
    changed();
    requestRedraw();
}

void FsmDocument::movePoint(std::int32_t transition, int index, std::int32_t x, std::int32_t y) {
    // The index is checked only against the size of the array, not against the number of points
    // the line has. The given coordinates are set directly, and an attached end is moved like any
    // other point.
    if (!validTransition(transition) || index < 0 || index >= kMaxPoints) return;
    FsmPoint& p = transitions[transition].points[index];
    p.x = x;
    p.y = y;
    changed();
    requestRedraw();
}

void FsmDocument::moveSegment(std::int32_t transition, int index, std::int32_t dx, std::int32_t dy) {
    if (!validTransition(transition)) return;
    const int last = countPoints(transition) - 1;
    // The index must be the start of a segment. With 3 points, that means index 0 or 1.
    if (index < 0 || index >= last) return;
    FsmTransition& t = transitions[transition];
    for (int k = index; k <= index + 1; ++k) {
        const bool attachedEnd =
            (k == 0 && fromAttached(transition)) || (k == last && toAttached(transition));
        if (!attachedEnd) MovePointBy(t.points[k], dx, dy);
    }
    changed();
    requestRedraw();
}

void FsmDocument::moveSelection(std::int32_t dx, std::int32_t dy) {
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        // States and shortcuts go through moveState and moveShortcut so that attached line ends
        // follow them. Each of these calls also marks the document and redraws.
        if (validState(s) && stateSelected[s]) moveState(s, Add(states[s].x, dx), Add(states[s].y, dy));
    }
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        if (validShortcut(c) && shortcutSelected[c])
            moveShortcut(c, Add(shortcuts[c].x, dx), Add(shortcuts[c].y, dy));
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!validTransition(t) || !transitionSelected[t]) continue;
        const int last = countPoints(t) - 1;
        // Only interior points and free ends move here. An end attached to a selected state has
        // already moved with that state, so it is not moved twice.
        for (int k = 1; k < last; ++k) MovePointBy(transitions[t].points[k], dx, dy);
        // A free end goes with its line.
        if (!fromAttached(t)) MovePointBy(transitions[t].points[0], dx, dy);
        if (!toAttached(t)) MovePointBy(transitions[t].points[last], dx, dy);
    }
    changed();
    requestRedraw();
}

bool FsmDocument::insertPoint(std::int32_t transition, std::int32_t x, std::int32_t y, int index) {
    if (!validTransition(transition)) return false;
    const int n = countPoints(transition);
    // The index must be an existing point, and the line must have room for one more point.
    if (n >= kMaxPoints || index < 0 || index >= n) return false;
    FsmPoint* points = transitions[transition].points;
    // Moves the points after `index` up one slot. With n = 3 and index = 0, points 1 and 2 go to 2
    // and 3, and the new point lands at 1, marked in use.
    for (int k = n - 1; k > index; --k) points[k + 1] = points[k];
    points[index + 1] = FsmPoint{1, x, y};
    changed();
    requestRedraw();
    return true;
}

void FsmDocument::shiftAll(std::int32_t dx, std::int32_t dy) {
    // Moves every live position, ends included, with no attachment rules, so relative layout is
    // kept exactly.
    for (FsmState& s : states) {
        if (!s.inUse) continue;
        s.x = Add(s.x, dx);
        s.y = Add(s.y, dy);
    }
    for (FsmShortcut& c : shortcuts) {
        if (!c.inUse) continue;
        c.x = Add(c.x, dx);
        c.y = Add(c.y, dy);
    }
    for (FsmTransition& t : transitions) {
        if (!t.inUse) continue;
        for (FsmPoint& p : t.points) {
            if (p.inUse) MovePointBy(p, dx, dy);
        }
    }
}

namespace {

// Distance to the grid line a coordinate snaps to: the nearest multiple of 20
// for positive values (a remainder of 10 rounds up), towards zero otherwise.
std::int32_t SnapOffset(std::int32_t v) {
    // C++ % truncates toward zero, so r has the sign of v. Examples: 125 gives -5 (to 120), 30
    // gives +10 (to 40), 29 gives -9 (to 20), and -15 gives +15 (to 0).
    const std::int32_t r = v % 20;
    return r >= 10 ? 20 - r : -r;
}

}  // namespace

void FsmDocument::snapToGrid() {
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        FsmState& s = states[i];
        if (!s.inUse) continue;
        const std::int32_t dx = SnapOffset(s.x), dy = SnapOffset(s.y);
        s.x = Add(s.x, dx);
        s.y = Add(s.y, dy);
        // Line ends are matched by exact state name (strcmp, which is case-sensitive), not by
        // slot. States sharing a name therefore move each other's ends. This costs one full scan
        // of the lines per state.
        for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
            FsmTransition& tr = transitions[t];
            if (!tr.inUse) continue;
            if (validState(tr.fromState) && std::strcmp(states[tr.fromState].name, s.name) == 0) {
                MovePointBy(tr.points[0], dx, dy);
            }
            const int last = countPoints(t) - 1;
            // The check `last > 0` keeps a single-point line from having the same point moved
            // again as its last point.
            if (last > 0 && validState(tr.toState) && std::strcmp(states[tr.toState].name, s.name) == 0) {
                MovePointBy(tr.points[last], dx, dy);
            }
        }
    }
    changed();
}

void FsmDocument::copyAttributes(FsmState& to, const FsmState& from) {
    // The destination keeps its own inUse flag and position. Everything else comes from the
    // source, except that the starting flag is cleared.
    const std::uint8_t inUse = to.inUse;
    const std::int32_t x = to.x, y = to.y;
    to = from;
    to.inUse = inUse;
    to.x = x;
    to.y = y;
    to.flags &= ~kStartingStateFlag;
}

// ---------------------------------------------------------------- names

bool FsmDocument::nameTaken(const char* name, std::int32_t except) const {
    // A linear scan over the live states. Passing `except` lets a state being renamed ignore its
    // own current name.
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        if (i != except && states[i].inUse && NamesEqualIgnoringCase(states[i].name, name)) return true;
    }
    return false;
}

void FsmDocument::freeName(const char* base, int first, char (&out)[kNameSize]) const {
    std::string stem(base);
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    if (stem.empty()) stem = "State";
    // There are at most 256 states, so one of 257 numbers is free.
    for (int n = first; n <= first + kMaxStates; ++n) {
        const std::string number = std::to_string(n);
        // The stem is cut so that stem plus number fits in kNameSize - 1 characters, leaving room
        // for the terminator.
        const std::string candidate = stem.substr(0, kNameSize - 1 - number.size()) + number;
        if (!nameTaken(candidate.c_str())) {
            // If every candidate is taken, `out` is left unchanged.
            CopyName(out, candidate.c_str());
            return;
        }
    }
}

std::int32_t FsmDocument::createState(std::int32_t x, std::int32_t y) {
    // The name is chosen before the slot exists. If the add fails, the name is simply dropped.
    char name[kNameSize] = {};
    freeName("State", 1, name);
    const std::int32_t s = addState(x, y);
    if (s != kNone) CopyName(states[s].name, name);
    return s;
}

int FsmDocument::makeNamesUnique() {
    int renamed = 0;
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (!states[s].inUse) continue;
        // A state clashes when its name is empty or equals the name of a lower slot. The lowest
        // slot keeps the name. A duplicate "Run" becomes "Run2" (numbering starts at 2), and an
        // empty name becomes "State1" or the next free number.
        bool clash = states[s].name[0] == 0;
        for (std::int32_t e = 0; e < s && !clash; ++e) {
            clash = states[e].inUse && NamesEqualIgnoringCase(states[e].name, states[s].name);
        }
        if (!clash) continue;
        char name[kNameSize] = {};
        freeName(states[s].name[0] ? states[s].name : "State", states[s].name[0] ? 2 : 1, name);
        CopyName(states[s].name, name);
        ++renamed;
    }
    if (renamed) changed();
    return renamed;
}

// ---------------------------------------------------------------- joints

namespace {

int FindName(const char* const* names, int count, const char* name) {
    // Null entries are skipped. Returns the index of the first case-insensitive match, or -1 when
    // there is none.
    for (int i = 0; i < count; ++i) {
        if (names[i] && NamesEqualIgnoringCase(names[i], name)) return i;
    }
    return -1;
}

// The moveType value that statesLosingJoint treats as an attack.
constexpr std::uint8_t kAttackMove = 1;

}  // namespace

namespace {

// Keeps the boxes whose joint maps somewhere, in order.
std::uint8_t RemapBoxes(FsmBox* boxes, std::uint8_t count, int capacity, const JointMap& map) {
    // Compacts the boxes in place. Since kept never exceeds i, no unread entry is overwritten. The
    // count is capped at capacity, and any result outside 0..255 (kNone included) drops the box.
    int kept = 0;
    for (int i = 0; i < count && i < capacity; ++i) {
        const std::int32_t j = map(boxes[i].joint);
        if (j < 0 || j > 255) continue;
        boxes[kept] = boxes[i];
        boxes[kept++].joint = static_cast<std::uint8_t>(j);
    }
    return static_cast<std::uint8_t>(kept);
}

}  // namespace

void RemapRuleJoints(FsmMoveRules& rules, const JointMap& map) {
    int kept = 0;
    // Hit joints are compacted in the same way as the boxes, keeping their order.
    for (int i = 0; i < rules.numHitJoints && i < kMaxHitJoints; ++i) {
        const std::int32_t j = map(rules.hitJoints[i]);
        if (j >= 0 && j <= 255) rules.hitJoints[kept++] = static_cast<std::uint8_t>(j);
    }
    rules.numHitJoints = static_cast<std::uint8_t>(kept);
    rules.numHitBoxes = RemapBoxes(rules.hitBoxes, rules.numHitBoxes, kMaxHitBoxes, map);
}

void RemapRuleJoints(FsmCharacterRules& rules, const JointMap& map) {
    rules.numHurtBoxes = RemapBoxes(rules.hurtBoxes, rules.numHurtBoxes, kMaxHurtBoxes, map);
}

std::vector<std::int32_t> FsmDocument::statesLosingJoint(const char* const* names, int count) const {
    std::vector<std::int32_t> lost;
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        const FsmState& st = states[s];
        if (!st.inUse) continue;
        // Only attack moves check the attacking joint. Joint indices at or above numJoints are
        // never counted as lost.
        bool loses = st.moveType == kAttackMove && st.attackingJoint < numJoints &&
                     FindName(names, count, jointNames[st.attackingJoint]) < 0;
        // The remapping runs on a copy with an identity map whose only effect is to record a
        // missing name, so the state itself is not changed.
        FsmMoveRules rules = st.rules;
        RemapRuleJoints(rules, [&](std::uint8_t j) -> std::int32_t {
            if (j < numJoints && FindName(names, count, jointNames[j]) < 0) loses = true;
            return j;
        });
        if (loses) lost.push_back(s);
    }
    return lost;
}

void FsmDocument::replaceJointNames(const char* const* names, int count) {
    if (count > kMaxJoints) count = kMaxJoints;
    // Every new index is looked up from the old jointNames before setJointNames replaces them.
    // Reversing the order would search the new list for its own names. Example: with old names
    // {A,B,C} and new names {C,A}, joint 2 (C) becomes 0, and B becomes kNoJoint.
    std::uint32_t remapped[kMaxStates];
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        const std::uint32_t old = states[s].attackingJoint;
        remapped[s] = old;
        // Free slots, and joints that were already out of range, keep their stored value.
        if (!states[s].inUse || old >= numJoints) continue;
        const int found = FindName(names, count, jointNames[old]);
        remapped[s] = found < 0 ? kNoJoint : static_cast<std::uint32_t>(found);
    }
    // Hit joints and boxes follow their names too; one the new list lacks is dropped.
    const JointMap byName = [&](std::uint8_t j) -> std::int32_t {
        const int found = j < numJoints ? FindName(names, count, jointNames[j]) : -1;
        return found < 0 ? kNone : found;
    };
    // The rules of every slot are remapped, free slots included. The character's hurt boxes are
    // remapped as well.
    std::vector<FsmMoveRules> rules(kMaxStates);
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        rules[s] = states[s].rules;
        RemapRuleJoints(rules[s], byName);
    }
    FsmCharacterRules characterRules = character;
    RemapRuleJoints(characterRules, byName);
    setJointNames(names, count);
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        states[s].attackingJoint = remapped[s];
        states[s].rules = rules[s];
    }
    character = characterRules;
}

// ---------------------------------------------------------------- copies

std::vector<std::int32_t> FsmDocument::duplicateStates(const std::vector<std::int32_t>& originals,
                                                       std::int32_t dx, std::int32_t dy) {
    std::vector<std::int32_t> copies;
    // copyOf maps an original slot to its copy. It also skips originals listed twice. The copying
    // stops at the first add that fails, so there may be fewer copies than originals.
    std::int32_t copyOf[kMaxStates];
    std::fill(std::begin(copyOf), std::end(copyOf), kNone);
    for (std::int32_t s : originals) {
        if (!validState(s) || copyOf[s] != kNone) continue;
        const std::int32_t c = addState(Add(states[s].x, dx), Add(states[s].y, dy));
        if (c == kNone) break;
        copyAttributes(states[c], states[s]);
        char name[kNameSize] = {};
        // Copies are numbered from 2 on the original's stem, for example "Run" gives "Run2".
        freeName(states[s].name, 2, name);
        CopyName(states[c].name, name);
        copyOf[s] = c;
        copies.push_back(c);
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        const FsmTransition& tr = transitions[t];
        if (!tr.inUse || !validState(tr.fromState) || !validState(tr.toState)) continue;
        const std::int32_t from = copyOf[tr.fromState], to = copyOf[tr.toState];
        if (from == kNone || to == kNone || from == tr.fromState) continue;
        const std::int32_t n = addTransition(0, 0);
        if (n == kNone) break;
        FsmTransition& line = transitions[n];
        // All fields are copied and then the points are offset. Both the state and the name
        // references of each end are pointed at the copies, and the line is marked connected.
        line = tr;
        for (FsmPoint& p : line.points) {
            if (p.inUse) MovePointBy(p, dx, dy);
        }
        line.fromState = line.fromName = from;
        line.toState = line.toName = to;
        line.connected = 1;
    }
    clearSelection();
    for (std::int32_t c : copies) selectState(c, true);
    changed();
    requestRedraw();
    return copies;
}

}  // namespace movegraph
