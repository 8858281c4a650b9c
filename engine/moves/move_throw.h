// Internal: the rules of throws as pure functions over plain data: who can be
// thrown, a throw's reach, the move the victim plays, the escape and the
// frame the damage lands on.
#pragma once

#include <cstdint>

#include "moves/move_graph.h"
#include "moves/move_state.h"

namespace zelvans::moves {

// In the air: in a jump's arc or a juggle, a move with upward translation, or
// above the ground. Throws take grounded fighters only.
bool Airborne(const Move& move, const FighterState& f);
// Whether a fighter can be thrown now: grounded, not in hitstun or blockstun,
// not invincible, not held already.
bool Throwable(const Graph& graph, const FighterState& f);
// Whether the thrower's move is a throw looking for its victim: on an active
// frame, not yet connected, the thrower free and grounded.
bool ThrowLive(const Graph& graph, const FighterState& thrower);
// Whether the victim stands within the throw's reach (position to position, on the ground plane).
bool InReach(const Move& throwMove, const FighterState& thrower, const FighterState& victim);
// The victim's move for a throw: the move it names in the victim's own graph,
// else the victim's standing (or any) Hit reaction; -1 none (it cannot be held).
std::int32_t VictimMove(const Graph& victimGraph, const Move& throwMove);
// The victim breaks the throw with its own throw command, pressed in the window.
bool EscapePressed(const Graph& victimGraph, const FighterState& victim);
// The throw's damage lands on its damage frame, never while it can still be escaped.
bool ThrowDamageDue(const Move& throwMove, std::int32_t throwerFrame, std::int32_t escapeLeft);

}  // namespace zelvans::moves
