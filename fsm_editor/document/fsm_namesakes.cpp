/*
 * Reassigns line ends that the document ties to one state but that lie inside the box of another
 * state with the same name. AttachEndsToDrawnNamesakes visits each valid transition with at least
 * two points and passes each end not tied to a shortcut to Reattach. Reattach tests boxes through
 * BoxHolds with the shared stateBoxSize and rewrites the end's state and name indices in place.
 */
#include "document/fsm_namesakes.h"

#include <cstdint>

namespace movegraph {

namespace {

bool BoxHolds(const FsmDocument& doc, std::int32_t s, const FsmPoint& p) {
    // 64-bit arithmetic keeps x + size from overflowing; points on either edge count as inside.
    const std::int64_t x = doc.states[s].x, y = doc.states[s].y, size = doc.stateBoxSize;
    return x <= p.x && p.x <= x + size && y <= p.y && p.y <= y + size;
}

// An end whose state is invalid, or whose own box already holds the point, is left alone.
// Otherwise the lowest-indexed other state whose box holds the point and whose name matches,
// ignoring case, takes both indices. A true result adds one to the caller's count.
bool Reattach(FsmDocument& doc, const FsmPoint& p, std::int32_t& state, std::int32_t& named) {
    if (!doc.validState(state) || BoxHolds(doc, state, p)) return false;
    for (std::int32_t s = 0; s < kMaxStates; ++s) {
        if (s == state || !doc.validState(s) || !BoxHolds(doc, s, p)) continue;
        if (!NamesEqualIgnoringCase(doc.states[s].name, doc.states[state].name)) continue;
        state = named = s;
        return true;
    }
    return false;
}

}  // namespace

int AttachEndsToDrawnNamesakes(FsmDocument& doc) {
    int moved = 0;
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!doc.validTransition(t)) continue;
        FsmTransition& line = doc.transitions[t];
        const int last = doc.countPoints(t) - 1;
        if (last < 1) continue;
        if (line.fromShortcut == kNone) moved += Reattach(doc, line.points[0], line.fromState, line.fromName);
        if (line.toShortcut == kNone) moved += Reattach(doc, line.points[last], line.toState, line.toName);
    }
    return moved;
}

}  // namespace movegraph
