/*
 * Builds the flat cancel list that each move indexes by firstCancel and numCancels, and answers
 * whether a cancel may fire. CompileCancels walks state slots in order. For each compiled move it
 * appends the state's own cancels, dropping targets that are not compiled moves, then one cancel
 * per move of each route's target class. At match time ContactCondition turns a contact state into
 * a condition bit, and CancelOpen tests that bit against the cancel's mask and its frame window.
 */
#include "moves/move_cancel.h"

#include "formats/fsm/fsm_graph.h"
#include "moves/move_state.h"

namespace zelvans::moves {

void CompileCancels(const fsm::FsmGraph& doc, const std::vector<std::int32_t>& indexOfSlot, Graph& graph) {
    graph.cancels.clear();
    const fsm::FsmCharacterRules& character = doc.character;
    for (int s = 0; s < fsm::kMaxStates; ++s) {
        const std::int32_t index = indexOfSlot[s];
        if (index < 0) continue;
        Move& move = graph.moves[index];
        // The range starts at the list's current end, so each move's entries stay contiguous;
        // numCancels below is the count appended since.
        move.firstCancel = static_cast<std::int32_t>(graph.cancels.size());
        const fsm::FsmMoveRules& r = doc.states[s].rules;
        for (int i = 0; i < r.numCancels && i < fsm::kMaxCancels; ++i) {
            const fsm::FsmCancel& c = r.cancels[i];
            if (c.target < 0 || c.target >= fsm::kMaxStates || indexOfSlot[c.target] < 0) continue;
            graph.cancels.push_back({indexOfSlot[c.target], c.when, c.first, c.last, false});
        }
        for (int i = 0; i < character.numCancelRoutes && i < fsm::kMaxCancelRoutes; ++i) {
            const fsm::FsmCancelRoute& route = character.cancelRoutes[i];
            // A move of class kMoveClassNone takes no routes, even a route whose from is that
            // class.
            if (move.moveClass == fsm::kMoveClassNone || route.from != move.moveClass) continue;
            for (std::size_t t = 0; t < graph.moves.size(); ++t)
                if (graph.moves[t].moveClass == route.to)
                    graph.cancels.push_back(
                        {static_cast<std::int32_t>(t), route.when, move.activeStart, move.endingFrame, true});
        }
        move.numCancels = static_cast<std::int32_t>(graph.cancels.size()) - move.firstCancel;
    }
}

// Any contact other than hit or block, including no contact yet, meets the whiff condition.
std::uint8_t ContactCondition(std::uint8_t contact) {
    return contact == kContactHit     ? fsm::kCancelOnHit
           : contact == kContactBlock ? fsm::kCancelOnBlock
                                      : fsm::kCancelOnWhiff;
}

bool CancelOpen(const Cancel& cancel, std::uint8_t contact, std::int32_t frame) {
    // The window is inclusive at both ends: with first 5 and last 9, frame 9 is open and frame 10
    // is not.
    return (cancel.when & ContactCondition(contact)) != 0 && frame >= cancel.first && frame <= cancel.last;
}

}  // namespace zelvans::moves
