/*
 * Copies selected states into a clipboard and pastes them into a document. CopySelectedStates
 * keeps the chosen state indices together with a separate copy of the whole document's data, and
 * pastes read from that copy. PasteStates first adds each state at an offset, renaming it on a
 * clash and mapping its joints by name. A second pass then points the copies' cancels through the
 * copyOf table, and a third copies the transitions whose two ends were both pasted. Last, it
 * selects only the copies, marks the document modified and calls redraw when set.
 */
#include "document/fsm_clipboard.h"

#include <algorithm>

namespace movegraph {

namespace {

// Wraps like the document's own moves of far-away records.
std::int32_t Shifted(std::int32_t a, std::int32_t b) {
    // Adding as unsigned wraps modulo 2^32 rather than overflowing a signed int. For example,
    // 2147483647 + 1 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::uint32_t JointIn(const FsmDocument& into, const FsmDocumentData& from, std::uint32_t joint) {
    // Indices outside the source's joints pass through unchanged. A known joint is looked up by
    // name, giving kNoJoint when into has no joint of that name.
    if (joint >= from.numJoints || joint >= kMaxJoints) return joint;
    const std::int32_t found = into.findJointByName(from.jointNames[joint]);
    return found == kNone ? kNoJoint : static_cast<std::uint32_t>(found);
}

// The hit joints and boxes by name in the file pasted into; those it lacks are dropped.
void HitJointsIn(const FsmDocument& into, const FsmDocumentData& from, FsmMoveRules& rules) {
    RemapRuleJoints(rules, [&](std::uint8_t joint) -> std::int32_t {
        // JointIn can pass an index through unchanged, so the result is also checked against
        // into.numJoints.
        const std::uint32_t j = JointIn(into, from, joint);
        return j < into.numJoints ? static_cast<std::int32_t>(j) : kNone;
    });
}

// A cancel into a pasted state goes to its copy, else to the state of that
// name in the file pasted into; one into a state it lacks is dropped.
void CancelsIn(const FsmDocument& into, const FsmDocumentData& from, const std::int32_t* copyOf,
               FsmMoveRules& rules) {
    int kept = 0;
    // Bounded by kMaxCancels as well, in case numCancels is larger than the array.
    for (int i = 0; i < rules.numCancels && i < kMaxCancels; ++i) {
        FsmCancel c = rules.cancels[i];
        // The target must be a state in use in the clipboard's copy of the source.
        const bool known = c.target >= 0 && c.target < kMaxStates && from.states[c.target].inUse;
        c.target = !known                      ? kNone
                   : copyOf[c.target] != kNone ? copyOf[c.target]
                                               : into.findStateByName(from.states[c.target].name);
        // Kept cancels are moved to the front in their order; dropped ones leave no gap.
        if (c.target != kNone) rules.cancels[kept++] = c;
    }
    // Slots past the kept cancels are reset so no stale cancel remains.
    for (int i = kept; i < kMaxCancels; ++i) rules.cancels[i] = FsmCancel();
    rules.numCancels = static_cast<std::uint8_t>(kept);
}

}  // namespace

FsmClipboard CopySelectedStates(const FsmDocument& doc) {
    FsmClipboard clipboard;
    clipboard.states = doc.selectedStates();
    // When no states are multi-selected, the single selected state is used if it is valid.
    if (clipboard.states.empty() && doc.validState(doc.selectedState))
        clipboard.states.push_back(doc.selectedState);
    // With nothing chosen, source stays empty.
    if (!clipboard.states.empty()) clipboard.source = std::make_shared<FsmDocumentData>(doc.data());
    return clipboard;
}

std::vector<std::int32_t> PasteStates(FsmDocument& into, const FsmClipboard& clipboard, std::int32_t dx,
                                      std::int32_t dy) {
    std::vector<std::int32_t> copies;
    if (clipboard.empty()) return copies;
    const FsmDocumentData& from = *clipboard.source;
    // Maps a source state index to its copy in into, or kNone. This also makes a repeated index in
    // clipboard.states paste only once.
    std::int32_t copyOf[kMaxStates];
    std::fill(std::begin(copyOf), std::end(copyOf), kNone);
    for (std::int32_t s : clipboard.states) {
        if (s < 0 || s >= kMaxStates || !from.states[s].inUse || copyOf[s] != kNone) continue;
        const FsmState& original = from.states[s];
        const std::int32_t c = into.addState(Shifted(original.x, dx), Shifted(original.y, dy));
        // kNone means into has no room. Pasting stops, but the copies made so far still get their
        // cancels and transitions below.
        if (c == kNone) break;
        FsmDocument::copyAttributes(into.states[c], original);
        // copyAttributes brought the original's name along.
        into.states[c].name[0] = 0;  // not a clash with itself below
        char name[kNameSize] = {};
        // A name already in into, or an empty one, is replaced by one from freeName. Otherwise the
        // original name is kept.
        if (into.nameTaken(original.name) || !original.name[0]) {
            into.freeName(original.name, 2, name);
        } else {
            CopyName(name, original.name);
        }
        CopyName(into.states[c].name, name);
        into.states[c].attackingJoint = JointIn(into, from, original.attackingJoint);
        HitJointsIn(into, from, into.states[c].rules);
        copyOf[s] = c;
        copies.push_back(c);
    }
    // Cancels are remapped only after every copy exists, so a cancel between two pasted states
    // reaches its copy whatever their order.
    for (std::int32_t s : clipboard.states)
        if (s >= 0 && s < kMaxStates && copyOf[s] != kNone)
            CancelsIn(into, from, copyOf, into.states[copyOf[s]].rules);
    for (const FsmTransition& line : from.transitions) {
        // Only state-to-state transitions are copied. Those with a shortcut at either end are
        // skipped.
        if (!line.inUse || line.fromShortcut != kNone || line.toShortcut != kNone) continue;
        if (line.fromState < 0 || line.fromState >= kMaxStates || line.toState < 0 ||
            line.toState >= kMaxStates)
            continue;
        const std::int32_t a = copyOf[line.fromState], b = copyOf[line.toState];
        if (a == kNone || b == kNone) continue;
        // The new transition is then overwritten wholesale from line. kNone means into is full,
        // and copying transitions stops.
        const std::int32_t n = into.addTransition(0, 0);
        if (n == kNone) break;
        FsmTransition& copy = into.transitions[n];
        copy = line;
        // Used bend points move by the same dx, dy as the states; unused ones stay as copied.
        for (FsmPoint& p : copy.points) {
            if (p.inUse) p = FsmPoint{1, Shifted(p.x, dx), Shifted(p.y, dy)};
        }
        copy.fromState = copy.fromName = a;
        copy.toState = copy.toName = b;
        copy.connected = 1;
    }
    // The selection is replaced so that it holds only the pasted copies.
    into.clearSelection();
    for (std::int32_t c : copies) into.selectState(c, true);
    into.setModified(true);
    if (into.redraw) into.redraw();
    return copies;
}

}  // namespace movegraph
