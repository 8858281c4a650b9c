// Internal: the rules of the fight that need no model, as pure functions over
// plain data: phases, the choice of a commanded transition, guard, contact
// outcome, stun, damage scaling, frame advantage, movement shares.
#pragma once

#include <zelvans/moves.h>

#include <cstdint>

#include "moves/move_graph.h"
#include "moves/move_state.h"

namespace zelvans::moves {

std::uint8_t PhaseAt(const Move& move, std::int32_t frame);
bool FacingRight(float heading);
// The commanded transition that fires now, or -1. A stunned fighter takes none.
// Buttons first, more of them before fewer; then a motion (the higher MotionPriority first) before an
// exact direction before the N fallback; then slot order. The move's open
// cancels add their targets' lines out of the starting state, after the
// move's own; `cancel`, when given, tells whether the one chosen is such a line.
std::int32_t ChooseCommand(const Graph& graph, const FighterState& f, std::uint32_t held,
                           bool* cancel = nullptr);
// Presses a few frames apart are pressed together: in the first kComboFrames
// frames of a move its command started, a line out of the move it came from
// (f.previousMove) whose command holds that command and more (LP then LK: the
// throw, not the jab; up then up-forward: the forward jump) fires instead.
// The line, or -1.
std::int32_t ChooseTogether(const Graph& graph, const FighterState& f, std::uint32_t held);
// Share of the forward translation done at time ms of the move (0..1).
float ForwardShare(const Move& move, double ms);

// Guard, as in 3D fighting games: the standing guard (High/Mid) covers High
// and Mid, the crouching guard (Low) covers Low, nothing covers Unblockable.
bool GuardCovers(std::uint8_t area, std::uint8_t blocking);
// A High attack passes over a crouching fighter: it cannot touch it.
bool PassesOver(std::uint8_t area, std::uint8_t defenderStance);

// What a defender was doing when an attack touched it.
struct Defence {
    std::uint8_t area;      // the attack's
    std::uint8_t moveType;  // the defender's move
    std::uint8_t stance;
    std::uint8_t blocking;
    std::uint8_t phase;  // of the defender's move
    bool holdingBack;
    bool airborne = false;  // no guard in the air
};
enum class Outcome : std::uint8_t { kWhiff, kBlock, kHit, kCounterHit };
// Guarding needs back held in a Movement or Block move whose guard covers the
// area, on the ground.
Outcome Classify(const Defence& d);

// Frames of stun an attack gives: the attack's own hitstun or blockstun, or,
// where it has none, the reaction move's ending frame (0 without a reaction
// move). A stunning hit (Always, or On Counter on a counter hit) holds the
// defender at least through its whole Hit move.
std::int32_t StunFrames(const Move& attack, const Move* reaction, Outcome outcome);
// Each earlier hit of the combo takes `decay` frames off the hitstun; at least 1 remains.
std::int32_t DecayedStun(std::int32_t stun, std::uint16_t comboHit, std::int32_t decay);
// Damage of the combo's n-th hit (from 1): the character's scaling step for
// it (the last step for later hits), never under the floor, in percent.
float ScaledDamage(float damage, const Character& attacker, std::uint16_t comboHit);
// Whether a fighter in this move, on this frame, cannot be hit: the move's
// invincible frames, or any frame of the knockdown on the ground (a fighter
// on the ground is not hit; one falling in it can be).
bool Invincible(const Graph& graph, std::int32_t move, std::int32_t frame, bool airborne);
// Whether the attack can ever connect: an Attack with phases, active frames,
// a joint and an area other than Fake.
bool Connects(const Move& attack);
// Frames the attacker can act before the defender when the attack connects
// on its first active frame and stuns for `stun`: both act from the frame
// after their move ends (the attacker's ending frame, the defender's stun);
// hitstop freezes both alike.
std::int32_t Advantage(const Move& attack, std::int32_t stun);

// The joystick bits whose release ends a move entered by `joystick`: its up
// or down bit, else its forward or back bit.
std::uint8_t ReleaseBits(std::uint32_t joystick);
bool Released(std::uint8_t heldEntry, std::uint32_t held);

}  // namespace zelvans::moves
