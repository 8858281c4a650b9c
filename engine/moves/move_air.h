// Internal: the rules of the air as pure functions over plain data: a jump's
// arc, the fall of a juggled fighter, where an arc puts a fighter and when it
// lands, and whether a falling fighter can still be hit.
#pragma once

#include <cstdint>

#include "moves/move_graph.h"
#include "moves/move_state.h"

namespace zelvans::moves {

// Longest arc: ten minutes, the longest move.
constexpr std::int32_t kMaxArcFrames = 36000;

// Starts the jump `move` (which has an arc) from the ground, along `heading`.
void StartJump(FighterState& f, const Move& jump, std::int32_t move, float heading);
// Sends the fighter falling from where it is: launched `height` higher over
// an arc whose fall from the ground takes `frames`, or, with no launch
// (frames 0), dropping from here under the gravity of the arc it was in.
void StartFall(FighterState& f, float height, std::int32_t frames);
// Height above the ground on the arc's current frame.
float ArcHeight(const FighterState& f);
// Advances the arc one frame: its travel and height.
void FlyFrame(FighterState& f);
// The arc has reached its landing frame.
bool Landed(const FighterState& f);
// Back on the ground: the arc is cleared.
void ClearArc(FighterState& f);
// Whether a fighter can be touched by an attack as far as the air goes: a
// juggled fighter that has taken the defender's JuggleLimit hits in this
// juggle is not touched again until it lands.
bool Juggleable(const Character& defender, const FighterState& f);

}  // namespace zelvans::moves
