#include "moves/move_cancel.h"

#include "formats/fsm/fsm_document.h"
#include "moves/move_state.h"

namespace zelvans::moves {

void CompileCancels(const movegraph::FsmDocument& doc, const std::vector<std::int32_t>& indexOfSlot,
                    Graph& graph) {
    graph.cancels.clear();
    const movegraph::FsmCharacterRules& character = doc.character;
    for (int s = 0; s < movegraph::kMaxStates; ++s) {
        const std::int32_t index = indexOfSlot[s];
        if (index < 0) continue;
        Move& move = graph.moves[index];
        move.firstCancel = static_cast<std::int32_t>(graph.cancels.size());
        const movegraph::FsmMoveRules& r = doc.states[s].rules;
        for (int i = 0; i < r.numCancels && i < movegraph::kMaxCancels; ++i) {
            const movegraph::FsmCancel& c = r.cancels[i];
            if (c.target < 0 || c.target >= movegraph::kMaxStates || indexOfSlot[c.target] < 0) continue;
            graph.cancels.push_back({indexOfSlot[c.target], c.when, c.first, c.last, false});
        }
        for (int i = 0; i < character.numCancelRoutes && i < movegraph::kMaxCancelRoutes; ++i) {
            const movegraph::FsmCancelRoute& route = character.cancelRoutes[i];
            if (move.moveClass == movegraph::kMoveClassNone || route.from != move.moveClass) continue;
            for (std::size_t t = 0; t < graph.moves.size(); ++t)
                if (graph.moves[t].moveClass == route.to)
                    graph.cancels.push_back(
                        {static_cast<std::int32_t>(t), route.when, move.activeStart, move.endingFrame, true});
        }
        move.numCancels = static_cast<std::int32_t>(graph.cancels.size()) - move.firstCancel;
    }
}

std::uint8_t ContactCondition(std::uint8_t contact) {
    return contact == kContactHit     ? movegraph::kCancelOnHit
           : contact == kContactBlock ? movegraph::kCancelOnBlock
                                      : movegraph::kCancelOnWhiff;
}

bool CancelOpen(const Cancel& cancel, std::uint8_t contact, std::int32_t frame) {
    return (cancel.when & ContactCondition(contact)) != 0 && frame >= cancel.first && frame <= cancel.last;
}

}  // namespace zelvans::moves
