// Internal: cancels. An attack may be cancelled into a listed move while its
// condition (hit, block or whiff, by the attack's contact so far) holds, on
// the frames of its window; the cancel fires by the target's own command
// from the starting state.
#pragma once

#include <cstdint>
#include <vector>

#include "moves/move_graph.h"

namespace zelvans::fsm {
struct FsmGraph;
}

namespace zelvans::moves {

// Fills graph.cancels and each move's range in it: the state's own entries,
// then, for every route of the character from the move's class, every move of
// the route's target class, open from the move's first active frame to its
// ending frame. `indexOfSlot` maps state slots to moves.
void CompileCancels(const fsm::FsmGraph& doc, const std::vector<std::int32_t>& indexOfSlot, Graph& graph);
// The condition a contact state meets: on hit, on block, or on whiff (no contact yet).
std::uint8_t ContactCondition(std::uint8_t contact);
// Whether the cancel may fire on this frame of its attack, with this contact.
bool CancelOpen(const Cancel& cancel, std::uint8_t contact, std::int32_t frame);

}  // namespace zelvans::moves
