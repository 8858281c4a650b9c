/*
 * Edits a state-machine diagram kept in fixed arrays of states, shortcuts and transitions. Each
 * slot is marked by inUse, and a running count is kept per kind. The add methods take the first
 * free slot and reset it. Deleting a state first frees every transition tied to it or to the
 * shortcuts that target it, then clears the selections and the starting state that name it. Moves
 * shift the attached transition endpoints by the same delta using wrapping 32-bit arithmetic.
 * Edits set the modified flag through changed(), and the move methods also call the optional
 * redraw callback.
 */
#include "fsm/fsm_document.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace movegraph {

namespace {

// Coordinates come from files and from scrolling without bounds; wrap like
// the 32-bit machine arithmetic instead of overflowing.
std::int32_t Add(std::int32_t a, std::int32_t b) {
    // The sum is done in unsigned arithmetic so it wraps instead of overflowing. For example,
    // INT32_MAX + 1 gives INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Only A to Z are folded, and every other byte is compared as it is.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void MovePointBy(FsmPoint& p, std::int32_t dx, std::int32_t dy) {
    p.x = Add(p.x, dx);
    p.y = Add(p.y, dy);
}

}  // namespace

// The names are equal only when both end at the same position. "Run" matches "rUN", but "run" does
// not match "runs".
bool NamesEqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    }
    return *a == *b;
}

// Copies at most kNameSize - 1 characters and always terminates the result, so longer names are
// cut short.
void CopyName(char (&to)[kNameSize], const char* from) {
    std::size_t n = 0;
    for (; n + 1 < kNameSize && from[n]; ++n) to[n] = from[n];
    to[n] = 0;
}

FsmDocument::FsmDocument() = default;

// Only marks the document as modified. Drawing is requested separately.
void FsmDocument::changed() { modified_ = true; }

// The redraw callback is optional, and when none is set nothing happens.
void FsmDocument::requestRedraw() const {
    if (redraw) redraw();
}

// The slot is reset before it is filled, so nothing from a freed state carries over. Returns kNone
// when every slot is in use.
std::int32_t FsmDocument::addState(std::int32_t x, std::int32_t y) {
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        if (states[i].inUse) continue;
        states[i] = FsmState{};
        states[i].inUse = 1;
        states[i].x = x;
        states[i].y = y;
        ++numStates;
        changed();
        return i;
    }
    return kNone;
}

// A shortcut is only created for an existing target state.
std::int32_t FsmDocument::addShortcut(std::int32_t x, std::int32_t y, std::int32_t target) {
    if (!validState(target)) return kNone;
    for (std::int32_t i = 0; i < kMaxShortcuts; ++i) {
        if (shortcuts[i].inUse) continue;
        shortcuts[i] = FsmShortcut{};
        shortcuts[i].inUse = 1;
        shortcuts[i].x = x;
        shortcuts[i].y = y;
        shortcuts[i].target = target;
        ++numShortcuts;
        changed();
        return i;
    }
    return kNone;
}

// A new transition starts as two points, the second 100 units to the right of the first (wrapping
// at the int32 limit).
std::int32_t FsmDocument::addTransition(std::int32_t x, std::int32_t y) {
    for (std::int32_t i = 0; i < kMaxTransitions; ++i) {
        FsmTransition& t = transitions[i];
        if (t.inUse) continue;
        t = FsmTransition{};
        t.inUse = 1;
        t.points[0] = FsmPoint{1, x, y};
        t.points[1] = FsmPoint{1, Add(x, 100), y};
        ++numTransitions;
        changed();
        return i;
    }
    return kNone;
}

// Does not check the slot. Callers pass only in-use transitions, so numTransitions stays in step
// with the slots.
void FsmDocument::freeTransition(std::int32_t t) {
    transitions[t].inUse = 0;
    transitions[t].connected = 0;
    --numTransitions;
    if (selectedTransition == t) selectedTransition = kNone;
}

// Shortcut transitions are freed first, then the state's own transitions. A transition already
// freed fails the inUse test in the second pass, so it is not counted down twice.
void FsmDocument::deleteState(std::int32_t state) {
    if (!validState(state)) return;
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        FsmShortcut& sc = shortcuts[c];
        if (!sc.inUse || sc.target != state) continue;
        for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
            const FsmTransition& tr = transitions[t];
            if (tr.inUse && (tr.fromShortcut == c || tr.toShortcut == c)) freeTransition(t);
        }
        sc.inUse = 0;
        --numShortcuts;
        if (selectedShortcut == c) selectedShortcut = kNone;
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        const FsmTransition& tr = transitions[t];
        if (tr.inUse && (tr.fromState == state || tr.toState == state)) freeTransition(t);
    }
    states[state].inUse = 0;
    --numStates;
    if (startingState == state) startingState = kNone;
    if (selectedState == state) selectedState = kNone;
    changed();
}

// Widened to 64 bits so x + size cannot wrap. For example, a box at x = INT32_MAX still reaches
// INT32_MAX + size.
bool FsmDocument::boxContains(std::int32_t x, std::int32_t y, std::int32_t px, std::int32_t py) const {
    const std::int64_t size = stateBoxSize;
    return x <= px && px <= x + size && y <= py && py <= y + size;
}

// The scan does not stop at a hit, so where boxes overlap the highest-numbered slot wins.
std::int32_t FsmDocument::findStateAt(std::int32_t px, std::int32_t py) const {
    std::int32_t hit = kNone;
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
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

std::int32_t FsmDocument::findStateByName(const char* name) const {
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        if (states[i].inUse && NamesEqualIgnoringCase(states[i].name, name)) return i;
    }
    return kNone;
}

// A point is hit within 5 units on each axis, a square and not a circle. The first transition and
// point in array order wins.
FsmPointRef FsmDocument::findTransitionPointAt(std::int32_t px, std::int32_t py) const {
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!transitions[t].inUse) continue;
        for (int k = 0; k < kMaxPoints; ++k) {
            const FsmPoint& p = transitions[t].points[k];
            if (!p.inUse) continue;
            if (std::llabs(std::int64_t{px} - p.x) <= 5 && std::llabs(std::int64_t{py} - p.y) <= 5) {
                return FsmPointRef{t, k};
            }
        }
    }
    return FsmPointRef{};
}

// Points a=(0,0) and b=(10,10) with a click at (5,6) give s1 = 1 and s2 = 6/5 = 1.2. The
// difference of 0.2 counts as a hit. As with states, the last matching segment wins.
FsmPointRef FsmDocument::findTransitionSegmentAt(std::int32_t px, std::int32_t py) const {
    FsmPointRef hit;
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        const FsmTransition& tr = transitions[t];
        if (!tr.inUse) continue;
        const FsmPoint* a = &tr.points[0];
        for (int k = 1; k < kMaxPoints; ++k) {
            const FsmPoint& b = tr.points[k];
            if (!b.inUse) continue;
            // Slopes, not distances: a horizontal segment is hit only on its
            // own row. Division by zero gives infinities; NaN counts as a hit.
            const double s1 = (double(b.y) - double(a->y)) / (double(b.x) - double(a->x));
            const double s2 = (double(a->y) - double(py)) / (double(a->x) - double(px));
            const double diff = std::fabs(s1 - s2);
            const bool slopeMatches = std::isnan(diff) || diff <= 0.2;
            // The click must also lie inside the segment's bounding box, edges included.
            const bool inX = std::min(a->x, b.x) <= px && px <= std::max(a->x, b.x);
            const bool inY = std::min(a->y, b.y) <= py && py <= std::max(a->y, b.y);
            if (slopeMatches && inX && inY) hit = FsmPointRef{t, k - 1};
            a = &b;
        }
    }
    return hit;
}

// Callers use the count minus one as the index of the last point, which relies on in-use points
// filling the array from slot 0.
int FsmDocument::countPoints(std::int32_t transition) const {
    if (transition < 0 || transition >= kMaxTransitions) return 0;
    int n = 0;
    for (const FsmPoint& p : transitions[transition].points) n += p.inUse ? 1 : 0;
    return n;
}

void FsmDocument::moveState(std::int32_t state, std::int32_t x, std::int32_t y) {
    if (!validState(state)) return;
    FsmState& s = states[state];
    const std::int32_t dx = Sub(x, s.x), dy = Sub(y, s.y);
    s.x = x;
    s.y = y;
    const bool isStarting = state == startingState;
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        FsmTransition& tr = transitions[t];
        if (!tr.inUse) continue;
        const int last = countPoints(t) - 1;
        // The first point follows its source state even when that state is the starting state.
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
    const std::int32_t dx = Sub(x, c.x), dy = Sub(y, c.y);
    c.x = x;
    c.y = y;
    // Any other shortcut whose target has the same name, ignoring case, also drags the ends of its
    // transitions into the starting state.
    const char* ownTarget = shortcutTargetName(shortcut);
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        FsmTransition& tr = transitions[t];
        if (!tr.inUse) continue;
        const int last = countPoints(t) - 1;
        // Unlike moveState, transitions with fewer than two points are skipped entirely, including
        // their first point.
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

// Only the index range is checked. An unused point gets the new coordinates but stays unused.
void FsmDocument::movePoint(std::int32_t transition, int index, std::int32_t x, std::int32_t y) {
    if (!validTransition(transition) || index < 0 || index >= kMaxPoints) return;
    FsmPoint& p = transitions[transition].points[index];
    p.x = x;
    p.y = y;
    changed();
    requestRedraw();
}

// The new point goes right after `index`. With n=3 and index=0, points 2 and 1 move to slots 3 and
// 2, and the new point fills slot 1.
bool FsmDocument::insertPoint(std::int32_t transition, std::int32_t x, std::int32_t y, int index) {
    if (!validTransition(transition)) return false;
    const int n = countPoints(transition);
    if (n >= kMaxPoints || index < 0 || index >= n) return false;
    FsmPoint* points = transitions[transition].points;
    for (int k = n - 1; k > index; --k) points[k + 1] = points[k];
    points[index + 1] = FsmPoint{1, x, y};
    changed();
    requestRedraw();
    return true;
}

// Every element moves by the same wrapping delta. Unlike the single moves, this does not mark the
// document modified or request a redraw.
void FsmDocument::shiftAll(std::int32_t dx, std::int32_t dy) {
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
    // C++ % truncates toward zero, so r is zero or negative for negative v. For example, 35 gives
    // +5 (to 40), 30 gives +10 (to 40), 29 gives -9 (to 20) and -35 gives +15 (to -20).
    const std::int32_t r = v % 20;
    return r >= 10 ? 20 - r : -r;
}

}  // namespace

// Transition ends are matched to the state by exact, case-sensitive name, not by slot. Every
// transition whose end state has the same name as the one being snapped gets that state's offset.
void FsmDocument::snapToGrid() {
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        FsmState& s = states[i];
        if (!s.inUse) continue;
        const std::int32_t dx = SnapOffset(s.x), dy = SnapOffset(s.y);
        s.x = Add(s.x, dx);
        s.y = Add(s.y, dy);
        for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
            FsmTransition& tr = transitions[t];
            if (!tr.inUse) continue;
            if (validState(tr.fromState) && std::strcmp(states[tr.fromState].name, s.name) == 0) {
                MovePointBy(tr.points[0], dx, dy);
            }
            const int last = countPoints(t) - 1;
            if (last > 0 && validState(tr.toState) && std::strcmp(states[tr.toState].name, s.name) == 0) {
                MovePointBy(tr.points[last], dx, dy);
            }
        }
    }
    changed();
}

// The count is clamped to the range 0 to kMaxJoints, and a null name is stored as empty. Slots
// past the count keep their old text.
void FsmDocument::setJointNames(const char* const* names, int count) {
    if (count < 0) count = 0;
    if (count > kMaxJoints) count = kMaxJoints;
    for (int i = 0; i < count; ++i) CopyName(jointNames[i], names[i] ? names[i] : "");
    numJoints = static_cast<std::uint8_t>(count);
    changed();
}

const char* FsmDocument::stateName(std::int32_t state) const {
    return validState(state) ? states[state].name : "";
}

// Only the slot range is checked here. The target itself goes through validState, which turns an
// invalid target into "".
const char* FsmDocument::shortcutTargetName(std::int32_t shortcut) const {
    if (shortcut < 0 || shortcut >= kMaxShortcuts) return "";
    return stateName(shortcuts[shortcut].target);
}

// Everything is copied except the slot's in-use mark and its position. The starting-state flag is
// always cleared on the copy.
void FsmDocument::copyAttributes(FsmState& to, const FsmState& from) {
    const std::uint8_t inUse = to.inUse;
    const std::int32_t x = to.x, y = to.y;
    to = from;
    to.inUse = inUse;
    to.x = x;
    to.y = y;
    to.flags &= ~kStartingStateFlag;
}

}  // namespace movegraph
