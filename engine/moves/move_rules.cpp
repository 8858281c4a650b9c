/*
 * Fight rules kept as pure functions over the graph and a fighter snapshot: a phase from a frame,
 * the choice of a commanded line, the upgrade of a press into a combined command, the forward
 * share of a move's translation, the contact outcome, stun, damage scaling, invincibility and
 * frame advantage. ChooseCommand and ChooseTogether both score their candidates through LineRank,
 * which reads the input buffer and MotionEntered and folds button count, motion priority and
 * exactness of direction into one integer. No function here keeps anything between calls;
 * ChooseTogether works on a copy of the fighter.
 */
#include "moves/move_rules.h"

#include <cmath>

#include "formats/fsm/fsm_values.h"
#include "math/det_math.h"
#include "moves/move_cancel.h"
#include "moves/move_motion.h"

namespace zelvans::moves {
namespace {

// Share of the way through [from, to) at ms: 0 before, 1 after.
float Segment(double ms, double from, double to) {
    // At ms equal to `from` this gives 0. The `ms >= to` test also catches a segment of zero
    // length, so there is no division by zero. Example: from 0 to 100 at ms 25 gives 0.25.
    if (ms <= from) return 0.0f;
    if (ms >= to) return 1.0f;
    return static_cast<float>((ms - from) / (to - from));
}

int ButtonCount(std::uint32_t buttons) {
    int n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per button: 0b101 takes two
    // passes and gives 2.
    for (std::uint32_t b = buttons; b != 0; b &= b - 1) ++n;
    return n;
}

}  // namespace

std::uint8_t PhaseAt(const Move& move, std::int32_t frame) {
    // Startup is [0, activeStart), active is [activeStart, recoveryStart), recovery is the rest.
    // Example: activeStart 5 and recoveryStart 9 put frame 4 in startup, frames 5..8 in active and
    // frame 9 in recovery.
    if (!move.hasPhases) return MOVE_PHASE_NONE;
    if (frame < move.activeStart) return MOVE_PHASE_STARTUP;
    if (frame < move.recoveryStart) return MOVE_PHASE_ACTIVE;
    return MOVE_PHASE_RECOVERY;
}

bool FacingRight(float heading) {
    // Forward is (sin, 0, cos), so this tests the sign of its x part; heading 0 has a sine of 0
    // and counts as facing right.
    return zelvans::det::Sin(heading) >= 0.0f;
}

namespace {

// The rank of a line that fires now (see ChooseCommand), or -1; its window aside.
int LineRank(const Graph& graph, const FighterState& f, const Transition& t, std::uint32_t held) {
    // Uncommanded and `never` lines cannot fire at all.
    if (!t.commanded || t.never) return -1;
    if (t.buttons != 0 && !BufferHas(f.input, t.buttons)) return -1;
    int rank = 0;
    if (t.motion != 0) {
        // The motion stands for the direction: the stick may be anywhere by the press.
        const int age = t.buttons != 0 ? PressAge(f.input, t.buttons) : -1;
        if (!MotionEntered(t.motion, f.input, age, graph.character.chargeFrames)) return -1;
        // Motion ranks are even and at least 4, so any motion line outranks a direction line,
        // which gets 1 or 0. A priority-5 motion gives 12 and a priority-2 motion gives 6.
        rank = 2 + 2 * MotionPriority(t.motion);
    } else {
        // The whole held joystick must equal the line's bits; holding a diagonal does not match a
        // line that wants only one of its directions.
        const bool exact = t.joystick == held;
        // Holding a direction does not stop a button move without one.
        const bool fallback = !exact && t.joystick == 0 && t.buttons != 0;
        if (!exact && !fallback) return -1;
        rank = exact ? 1 : 0;
    }
    // Two buttons pressed together are the two-button command, not their one-button part.
    if (t.buttons != 0) rank += 100 * ButtonCount(t.buttons);
    return rank;
}

}  // namespace

std::int32_t ChooseCommand(const Graph& graph, const FighterState& f, std::uint32_t held, bool* cancel) {
    // Cleared first so the flag reads false on every early return.
    if (cancel != nullptr) *cancel = false;
    if (f.stun > 0) return -1;
    const Move& move = graph.moves[f.move];
    std::int32_t best = -1;
    int bestRank = -1;
    for (std::int32_t i = 0; i < move.numTransitions; ++i) {
        const std::int32_t index = move.firstTransition + i;
        const Transition& t = graph.transitions[index];
        // Only the window's start is checked here; a line whose window has not opened is skipped.
        if (f.frame < t.windowStart) continue;
        const int rank = LineRank(graph, f, t, held);
        // The strict comparison keeps the earliest slot among equal ranks.
        if (rank > bestRank) {
            best = index;
            bestRank = rank;
        }
    }
    // Open cancels add their targets' commands from the starting state; on
    // the same rank the move's own line wins.
    const Move& start = graph.moves[graph.start >= 0 ? graph.start : f.move];
    for (std::int32_t c = 0; c < move.numCancels; ++c) {
        const Cancel& open = graph.cancels[move.firstCancel + c];
        if (!CancelOpen(open, f.contact, f.frame)) continue;
        for (std::int32_t i = 0; i < start.numTransitions; ++i) {
            const std::int32_t index = start.firstTransition + i;
            if (graph.transitions[index].to != open.to) continue;
            const int rank = LineRank(graph, f, graph.transitions[index], held);
            // Strict again, so an own line of equal rank keeps its place. The flag is set only
            // when a cancel line takes the lead, and only cancel lines follow, so it ends true
            // exactly when the chosen line came from a cancel.
            if (rank > bestRank) {
                best = index;
                bestRank = rank;
                if (cancel != nullptr) *cancel = true;
            }
        }
    }
    return best;
}

std::int32_t ChooseTogether(const Graph& graph, const FighterState& f, std::uint32_t held) {
    // A join needs the line that started this move, no stun, no contact yet, at most kComboFrames
    // into the move, and a move it came from.
    if (f.entryLine < 0 || f.stun > 0 || f.contact != 0 || f.frame > kComboFrames || f.previousMove < 0)
        return -1;
    const Transition& entry = graph.transitions[f.entryLine];
    if (entry.motion != 0) return -1;
    // The entry's own presses were taken by it: they count as still waiting.
    FighterState joined = f;
    RestorePresses(joined.input, entry.buttons, static_cast<std::uint8_t>(f.frame));
    const Move& origin = graph.moves[f.previousMove];
    std::int32_t best = -1;
    int bestRank = -1;
    for (std::int32_t i = 0; i < origin.numTransitions; ++i) {
        const std::int32_t index = origin.firstTransition + i;
        const Transition& t = graph.transitions[index];
        // holdsEntry asks that the candidate's joystick and buttons contain the entry's; with
        // `more` the candidate must be a strict superset. Example: an entry of LP accepts LP+LK
        // but not LP alone.
        const bool holdsEntry =
            (t.joystick & entry.joystick) == entry.joystick && (t.buttons & entry.buttons) == entry.buttons;
        const bool more = t.joystick != entry.joystick || t.buttons != entry.buttons;
        // A line back into the current move is skipped, so a join never just restarts it.
        if (t.motion != 0 || t.to == f.move || !holdsEntry || !more) continue;
        // Ranked on the restored input, so the candidate's extra buttons must still be in the
        // buffer.
        const int rank = LineRank(graph, joined, t, held);
        if (rank > bestRank) {
            best = index;
            bestRank = rank;
        }
    }
    return best;
}

float ForwardShare(const Move& move, double ms) {
    const double L = move.lengthMs;
    // Without phases, or with a whole-move translation, the share grows evenly over the move's
    // length.
    if (!move.hasPhases || move.forwardType == MOVE_FORWARD_WHOLE) return Segment(ms, 0.0, L);
    // Phase boundaries are turned into milliseconds and clamped to the length, so a boundary past
    // the end collapses onto it.
    const double startupEnd = move.activeStart * kFrameMs < L ? move.activeStart * kFrameMs : L;
    const double recoveryStart = move.recoveryStart * kFrameMs < L ? move.recoveryStart * kFrameMs : L;
    switch (move.forwardType) {
        case MOVE_FORWARD_STARTUP:
            return Segment(ms, 0.0, startupEnd);
        case MOVE_FORWARD_RECOVERY:
            return Segment(ms, recoveryStart, L);
        default:
            // Any other type moves half during startup and half during recovery: through the
            // active frames the share stays at 0.5.
            return 0.5f * Segment(ms, 0.0, startupEnd) + 0.5f * Segment(ms, recoveryStart, L);
    }
}

bool GuardCovers(std::uint8_t area, std::uint8_t blocking) {
    // Any area other than High, Mid or Low returns false, so no guard covers it.
    if (area == MOVE_AREA_HIGH || area == MOVE_AREA_MID) return blocking == MOVE_BLOCKING_HIGH_MID;
    if (area == MOVE_AREA_LOW) return blocking == MOVE_BLOCKING_LOW;
    return false;
}

bool PassesOver(std::uint8_t area, std::uint8_t defenderStance) {
    return area == MOVE_AREA_HIGH && defenderStance == MOVE_STANCE_CROUCHING;
}

Outcome Classify(const Defence& d) {
    // Checked first: a High attack over a crouching fighter whiffs even if that fighter is
    // guarding.
    if (PassesOver(d.area, d.stance)) return Outcome::kWhiff;
    const bool guarding = d.moveType == MOVE_TYPE_MOVEMENT || d.moveType == MOVE_TYPE_BLOCK;
    if (d.holdingBack && guarding && !d.airborne && GuardCovers(d.area, d.blocking)) return Outcome::kBlock;
    const bool attacking =
        d.moveType == MOVE_TYPE_ATTACK && (d.phase == MOVE_PHASE_STARTUP || d.phase == MOVE_PHASE_ACTIVE);
    return attacking ? Outcome::kCounterHit : Outcome::kHit;
}

std::int32_t StunFrames(const Move& attack, const Move* reaction, Outcome outcome) {
    if (outcome == Outcome::kWhiff) return 0;
    const bool blocked = outcome == Outcome::kBlock;
    // A negative authored value means none; the reaction's ending frame, or 0 without a reaction,
    // stands in.
    const std::int32_t authored = blocked ? attack.blockstun : attack.hitstun;
    std::int32_t stun = authored >= 0 ? authored : reaction != nullptr ? reaction->endingFrame : 0;
    const bool stunning =
        !blocked && (attack.stun == MOVE_STUN_ALWAYS ||
                     (attack.stun == MOVE_STUN_ON_COUNTER && outcome == Outcome::kCounterHit));
    // A stunning hit only raises stun to the reaction's whole length, never lowers it; a block is
    // never stunning.
    if (stunning && reaction != nullptr && reaction->totalFrames > stun) stun = reaction->totalFrames;
    return stun;
}

std::int32_t DecayedStun(std::int32_t stun, std::uint16_t comboHit, std::int32_t decay) {
    // Zero and negative stun are returned unchanged, so a whiff's 0 is not lifted to the floor of
    // 1.
    if (stun <= 0) return stun;
    // Hits 0 and 1 decay nothing. Example: stun 20 on hit 4 with decay 3 gives 20 - 3*3 = 11; the
    // 64-bit product keeps a large decay from overflowing before the floor of 1.
    const std::int64_t earlier = comboHit > 1 ? comboHit - 1 : 0;
    const std::int64_t left = stun - earlier * decay;
    return left > 1 ? static_cast<std::int32_t>(left) : 1;
}

float ScaledDamage(float damage, const Character& attacker, std::uint16_t comboHit) {
    const auto& steps = attacker.damageScaling;
    float percent = 100.0f;
    if (!steps.empty()) {
        // Hit n uses step n-1, and hits past the last step reuse it; hits 0 and 1 both use the
        // first step.
        const std::size_t i = comboHit > 1 ? comboHit - 1u : 0u;
        percent = steps[i < steps.size() ? i : steps.size() - 1];
    }
    // The floor applies even without steps. Example: steps {100, 80, 60} on hit 5 give 60; a floor
    // of 70 lifts that to 70, so damage 10 becomes 7.
    if (percent < attacker.scalingFloor) percent = attacker.scalingFloor;
    return damage * percent / 100.0f;
}

bool Invincible(const Graph& graph, std::int32_t move, std::int32_t frame, bool airborne) {
    // On the ground the knockdown is invincible on every frame; in the air it falls through to the
    // move's own window.
    if (move == graph.knockdown && !airborne) return true;
    const Move& m = graph.moves[move];
    // A negative invincibleFirst means no window; both ends are inclusive.
    return m.invincibleFirst >= 0 && frame >= m.invincibleFirst && frame <= m.invincibleLast;
}

bool Connects(const Move& attack) {
    // An attackJoint of 255 counts as no joint, and the attack then needs at least one hit box.
    return attack.type == MOVE_TYPE_ATTACK && attack.area != MOVE_AREA_FAKE && attack.hasPhases &&
           attack.recoveryStart > attack.activeStart && (attack.attackJoint != 255 || attack.numHitBoxes > 0);
}

std::int32_t Advantage(const Move& attack, std::int32_t stun) {
    // Example: stun 15 on an attack whose active frames start at 8 and that ends at 20 gives 15 -
    // 12 = 3 frames of advantage.
    return stun - (attack.endingFrame - attack.activeStart);
}

std::uint8_t ReleaseBits(std::uint32_t joystick) {
    // A vertical bit wins over a horizontal one: up-forward gives only the up bit.
    const std::uint32_t vertical = joystick & (fsm::kJoyUp | fsm::kJoyDown);
    const std::uint32_t horizontal = joystick & (fsm::kJoyForward | fsm::kJoyBack);
    return static_cast<std::uint8_t>(vertical != 0 ? vertical : horizontal);
}

bool Released(std::uint8_t heldEntry, std::uint32_t held) {
    // A heldEntry of 0 never counts as released; otherwise releasing every one of its bits ends
    // the move.
    return heldEntry != 0 && (held & heldEntry) == 0;
}

}  // namespace zelvans::moves
