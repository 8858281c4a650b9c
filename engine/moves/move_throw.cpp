/*
 * Decides throws from fighter and move data, taking only const inputs and returning a value.
 * Throwable and ThrowLive both go through Airborne, so a throw only ever pairs two grounded
 * fighters. InReach compares their distance on the ground plane with the move's reach. VictimMove
 * picks what the held fighter plays. EscapePressed and ThrowDamageDue split the escape window from
 * the damage, since damage waits for the window to close.
 */
#include "moves/move_throw.h"

#include <zelvans/moves.h>

#include <cmath>

#include "moves/move_input.h"
#include "moves/move_rules.h"

namespace zelvans::moves {

bool Airborne(const Move& move, const FighterState& f) {
    // Any one of the three is enough: a move with positive up translation counts as airborne even
    // when y equals groundY.
    return f.air != MOVE_AIR_GROUNDED || move.up > 0.0f || f.y > f.groundY;
}

bool Throwable(const Graph& graph, const FighterState& f) {
    // A negative heldBy means nobody holds the fighter. The invincibility test is told from the
    // air state whether the fighter is off the ground.
    return f.heldBy < 0 && f.stun == 0 && !Airborne(graph.moves[f.move], f) &&
           !Invincible(graph, f.move, f.frame, f.air != MOVE_AIR_GROUNDED);
}

bool ThrowLive(const Graph& graph, const FighterState& thrower) {
    const Move& move = graph.moves[thrower.move];
    // Once contact is nonzero the throw stops looking for a victim.
    return move.throwReach > 0.0f && thrower.contact == 0 && thrower.stun == 0 && thrower.heldBy < 0 &&
           PhaseAt(move, thrower.frame) == MOVE_PHASE_ACTIVE && !Airborne(move, thrower);
}

bool InReach(const Move& throwMove, const FighterState& thrower, const FighterState& victim) {
    const float dx = victim.x - thrower.x, dz = victim.z - thrower.z;
    // Height is ignored: dx 3 and dz 4 give 5, which is in reach when throwReach is at least 5.
    return std::sqrt(dx * dx + dz * dz) <= throwMove.throwReach;
}

std::int32_t VictimMove(const Graph& victimGraph, const Move& throwMove) {
    // The first move whose name matches exactly wins. An unmatched name falls through to the
    // reactions.
    if (!throwMove.throwVictim.empty())
        for (std::size_t i = 0; i < victimGraph.moves.size(); ++i)
            if (victimGraph.moves[i].name == throwMove.throwVictim) return static_cast<std::int32_t>(i);
    const std::int32_t standing = victimGraph.reaction[0][MOVE_STANCE_STANDING];
    // Falls back to the standing reaction of row 0, and to the crouching one if that is negative,
    // which may still be -1.
    return standing >= 0 ? standing : victimGraph.reaction[0][MOVE_STANCE_CROUCHING];
}

bool EscapePressed(const Graph& victimGraph, const FighterState& victim) {
    return victim.escapeLeft > 0 && victimGraph.throwButtons != 0 &&
           BufferHas(victim.input, victimGraph.throwButtons);
}

bool ThrowDamageDue(const Move& throwMove, std::int32_t throwerFrame, std::int32_t escapeLeft) {
    // Damage waits for both: with damage frame 10, thrower frame 12 and escapeLeft 1 it is not
    // due; once escapeLeft reaches 0 it is due at once.
    return escapeLeft == 0 && throwerFrame >= throwMove.throwDamageFrame;
}

}  // namespace zelvans::moves
