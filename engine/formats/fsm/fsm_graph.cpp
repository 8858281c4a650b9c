/*
 * Builds and queries the graph's fixed slot arrays. Each add method takes the first slot whose
 * inUse flag is clear, resets it to its defaults, raises the matching count and returns the slot,
 * or kNone when every slot is taken. Lookups scan slots in order and return the first match. Each
 * transition's connected mark comes from its two ends and changes only when refreshConnected runs.
 */
#include "formats/fsm/fsm_graph.h"

#include <cmath>
#include <initializer_list>

namespace zelvans::fsm {

std::int32_t FsmGraph::addState(std::int32_t x, std::int32_t y) {
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        if (states[i].inUse) continue;
        states[i] = FsmState{};
        states[i].inUse = 1;
        states[i].x = x;
        states[i].y = y;
        ++numStates;
        return i;
    }
    return kNone;
}

// The target is checked before any slot is taken, so a shortcut to a free or out-of-range state is
// refused without using a slot.
std::int32_t FsmGraph::addShortcut(std::int32_t x, std::int32_t y, std::int32_t target) {
    if (!validState(target)) return kNone;
    for (std::int32_t i = 0; i < kMaxShortcuts; ++i) {
        if (shortcuts[i].inUse) continue;
        shortcuts[i] = FsmShortcut{};
        shortcuts[i].inUse = 1;
        shortcuts[i].x = x;
        shortcuts[i].y = y;
        shortcuts[i].target = target;
        ++numShortcuts;
        return i;
    }
    return kNone;
}

std::int32_t FsmGraph::addTransition(std::int32_t x, std::int32_t y) {
    // Coordinates come without bounds: wrap like 32-bit machine arithmetic.
    const auto right = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + 100u);
    for (std::int32_t i = 0; i < kMaxTransitions; ++i) {
        FsmTransition& t = transitions[i];
        if (t.inUse) continue;
        t = FsmTransition{};
        t.inUse = 1;
        // Both points lie on row y. For example, x = 2147483600 gives right = -2147483596, because
        // the sum wraps instead of overflowing.
        t.points[0] = FsmPoint{1, x, y};
        t.points[1] = FsmPoint{1, right, y};
        ++numTransitions;
        return i;
    }
    return kNone;
}

void FsmGraph::setJointNames(const char* const* names, int count) {
    // Negative counts become 0 and counts above kMaxJoints are cut to it, so the count fits
    // numJoints. A null entry is stored as an empty name.
    if (count < 0) count = 0;
    if (count > kMaxJoints) count = kMaxJoints;
    for (int i = 0; i < count; ++i) CopyName(jointNames[i], names[i] ? names[i] : "");
    numJoints = static_cast<std::uint8_t>(count);
}

std::int32_t FsmGraph::findStateByName(const char* name) const {
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        if (states[i].inUse && NamesEqualIgnoringCase(states[i].name, name)) return i;
    }
    return kNone;
}

std::int32_t FsmGraph::findJointByName(const char* name) const {
    // Testing kMaxJoints as well keeps a numJoints above 128 from reading past jointNames.
    for (std::int32_t j = 0; j < numJoints && j < kMaxJoints; ++j)
        if (NamesEqualIgnoringCase(jointNames[j], name)) return j;
    return kNone;
}

int FsmGraph::countPoints(std::int32_t transition) const {
    // Counts every point whose inUse flag is set across all eight, not only up to the first free
    // one.
    if (transition < 0 || transition >= kMaxTransitions) return 0;
    int n = 0;
    for (const FsmPoint& p : transitions[transition].points) n += p.inUse ? 1 : 0;
    return n;
}

const char* FsmGraph::stateName(std::int32_t state) const {
    return validState(state) ? states[state].name : "";
}

const char* FsmGraph::shortcutTargetName(std::int32_t shortcut) const {
    if (shortcut < 0 || shortcut >= kMaxShortcuts) return "";
    return stateName(shortcuts[shortcut].target);
}

// A reference to a freed slot counts as unattached, as kNone does.
bool FsmGraph::fromAttached(std::int32_t t) const {
    return validShortcut(transitions[t].fromShortcut) || validState(transitions[t].fromState);
}

bool FsmGraph::toAttached(std::int32_t t) const {
    return validShortcut(transitions[t].toShortcut) || validState(transitions[t].toState);
}

void FsmGraph::refreshConnected() {
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (transitions[t].inUse) transitions[t].connected = fromAttached(t) && toAttached(t);
    }
}

bool BoxFits(const FsmBox& box, const FsmBox* boxes, int count, int capacity) {
    constexpr float kMaxBoxValue = 1.0e6f;
    // A full list is refused first. Then any NaN, infinite value or magnitude above 1e6 is
    // refused; for example, a width of 0.5 passes, while 0 or -1 fails the size test.
    if (count >= capacity) return false;
    for (float v : {box.width, box.height, box.depth, box.offset[0], box.offset[1], box.offset[2]})
        if (!std::isfinite(v) || std::fabs(v) > kMaxBoxValue) return false;
    if (!(box.width > 0.0f && box.height > 0.0f && box.depth > 0.0f)) return false;
    // A box whose joint is already in the list is refused, which keeps one box per joint.
    for (int i = 0; i < count; ++i)
        if (boxes[i].joint == box.joint) return false;
    return true;
}

}  // namespace zelvans::fsm
