// CZelvansMatch: two compiled characters stepped one frame of 1/60 s at a
// time. Every step is a function of the plain match state and the two inputs;
// the models are posed from that state, never from a clock.
#include <zelvans/animation.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/obb.h>
#include <zelvans/result.h>
#include <zelvans/timer.h>

#include <cmath>

#include "animation/pose.h"
#include "formats/fsm/fsm_values.h"
#include "math/det_math.h"
#include "moves/move_air.h"
#include "moves/move_api.h"
#include "moves/move_throw.h"

namespace {

using namespace zelvans::moves;
using MatchImpl = CZelvansMatch::Impl;

constexpr float kDegreesPerRadian = 57.29577951308232f;
constexpr float kDefaultHealth = 100.0f;
constexpr std::int32_t kDefaultRoundFrames = 99 * 60;
constexpr std::int32_t kDefaultRoundsToWin = 2;
constexpr std::int32_t kMaxRoundsToWin = 9;
// Frames the end of a round plays out before the next round starts.
constexpr std::int32_t kRoundEndFrames = 150;

const Graph& GraphOf(const MatchImpl& m, int p) {
    return m.graphs[p]->graph;
}

void AddEvent(MatchImpl& m, const ZelvansMoveEvent& e) {
    if (m.numEvents < MAX_MOVE_EVENTS) m.events[m.numEvents++] = e;
}

void AddMatchEvent(MatchImpl& m, std::uint8_t kind, std::uint8_t player) {
    ZelvansMoveEvent e{};
    e.kind = kind;
    e.player = player;
    e.round = m.state.round;
    e.fromMove = e.toMove = player < 2 ? m.state.fighters[player].move : -1;
    AddEvent(m, e);
}

// Time of the move's pose: its frame, held at the move's end.
double PoseMs(const Move& move, std::int32_t frame) {
    const double ms = frame * kFrameMs;
    return ms < move.lengthMs ? ms : move.lengthMs;
}

void FaceOpponent(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const FighterState& o = m.state.fighters[1 - p];
    const float dx = o.x - f.x, dz = o.z - f.z;
    if (dx != 0.0f || dz != 0.0f) f.heading = zelvans::det::Atan2(dx, dz);
}

void Enter(MatchImpl& m, int p, std::int32_t to, float blendMs, std::uint8_t cause, std::uint32_t joystick,
           std::uint32_t buttons, std::uint8_t motion = 0) {
    FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    ZelvansMoveEvent e{};
    e.kind = MOVE_EVENT_TRANSITION;
    e.player = static_cast<std::uint8_t>(p);
    e.cause = cause;
    e.fromMove = f.move;
    e.toMove = to;
    e.joystick = joystick;
    e.buttons = buttons;
    e.motion = motion;
    AddEvent(m, e);
    const Move& target = g.moves[to];
    // A Movement move commanded by a direction alone lasts while it is held
    // (a motion, such as a dash, plays out); its own restart keeps the rule.
    if (cause == MOVE_CAUSE_COMMAND)
        f.heldEntry = target.type == MOVE_TYPE_MOVEMENT && target.releaseEnds && buttons == 0 && motion == 0
                          ? ReleaseBits(joystick)
                          : 0;
    else if (cause != MOVE_CAUSE_REPEAT)
        f.heldEntry = 0;
    f.entryLine = -1;
    f.previousMove = f.move;
    f.previousMs = static_cast<float>(PoseMs(g.moves[f.move], f.frame));
    f.blendMs = blendMs > 0.0f ? blendMs : target.blendInMs;
    f.move = to;
    f.frame = 0;
    f.contact = 0;
    FaceOpponent(m, p);
    f.moveHeading = f.heading;
    // In the air a move keeps the arc; on the ground a jump starts one.
    if (f.air != MOVE_AIR_GROUNDED) return;
    f.y = f.groundY;
    if (target.jumpFrames > 0) StartJump(f, target, to, f.heading);
}

// The move's default way out: its N / None line, a restart for Movement, else
// the starting state.
void EndMove(MatchImpl& m, int p) {
    const FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    const Move& move = g.moves[f.move];
    if (move.defaultTransition >= 0) {
        const Transition& t = g.transitions[move.defaultTransition];
        Enter(m, p, t.to, t.blendMs, MOVE_CAUSE_DEFAULT, 0, 0);
    } else if (move.type == MOVE_TYPE_MOVEMENT &&
               !Released(f.heldEntry, HeldCommand(f.input.directions, FacingRight(f.heading)))) {
        // A Movement move starts again, unless the direction that holds it is let go.
        Enter(m, p, f.move, 0.0f, MOVE_CAUSE_REPEAT, 0, 0);
    } else {
        Enter(m, p, g.start, 0.0f, MOVE_CAUSE_RETURN, 0, 0);
    }
}

bool IsReaction(const Move& move) {
    return move.type == MOVE_TYPE_HIT || move.type == MOVE_TYPE_BLOCK;
}

// The fighter reaches the ground. A juggle ends in the knockdown (held past
// the round's end after a KO); a jump takes the landing line of the move it
// is in, else that of the jump, with its landing recovery.
void Land(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    const bool juggled = f.air == MOVE_AIR_JUGGLED;
    const std::int32_t jump = f.airMove;
    ClearArc(f);
    if (juggled && g.knockdown >= 0) {
        Enter(m, p, g.knockdown, 0.0f, MOVE_CAUSE_LAND, 0, 0);
        f.stun = g.moves[g.knockdown].totalFrames + (f.health <= 0.0f ? kRoundEndFrames : 0);
        return;
    }
    std::int32_t line = g.moves[f.move].landingTransition;
    if (line < 0 && jump >= 0) line = g.moves[jump].landingTransition;
    if (juggled || line < 0) {
        Enter(m, p, g.start, 0.0f, MOVE_CAUSE_LAND, 0, 0);
        return;
    }
    const Transition& t = g.transitions[line];
    Enter(m, p, t.to, t.blendMs, MOVE_CAUSE_LAND, 0, 0);
    f.stun = t.landing;
}

// The transition this frame brings, if any, after the move has advanced.
void ChooseTransition(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    const Move& move = g.moves[f.move];
    if (f.air != MOVE_AIR_GROUNDED) {
        if (Landed(f)) {
            Land(m, p);
            return;
        }
        // A juggled fighter falls helpless.
        if (f.air == MOVE_AIR_JUGGLED) return;
    }
    if (f.stun > 0) {
        // The reaction plays for the stun: held at its end, or cut when the stun ends.
        if (--f.stun > 0) return;
        f.combo = 0;
        if (IsReaction(move)) EndMove(m, p);
        return;
    }
    const std::uint32_t held = HeldCommand(f.input.directions, FacingRight(f.heading));
    const std::int32_t together = ChooseTogether(g, f, held);
    if (together >= 0) {
        const Transition& t = g.transitions[together];
        ConsumePresses(f.input, t.buttons);
        // A jump so taken back gives way to the other jump's own arc.
        if (f.air != MOVE_AIR_GROUNDED && f.airMove == f.move) ClearArc(f);
        Enter(m, p, t.to, t.blendMs, MOVE_CAUSE_COMMAND, t.joystick, t.buttons, t.motion);
        return;
    }
    bool cancel = false;
    const std::int32_t command = ChooseCommand(g, f, held, &cancel);
    if (command >= 0) {
        const Transition& t = g.transitions[command];
        ConsumePresses(f.input, t.buttons);
        Enter(m, p, t.to, t.blendMs, cancel ? MOVE_CAUSE_CANCEL : MOVE_CAUSE_COMMAND, t.joystick, t.buttons,
              t.motion);
        if (!cancel) f.entryLine = command;
        return;
    }
    // In the air a move that ends holds its last frame until the landing.
    if (f.air != MOVE_AIR_GROUNDED) return;
    if (Released(f.heldEntry, held)) {
        f.heldEntry = 0;
        EndMove(m, p);
        return;
    }
    if (f.frame >= move.endingFrame) EndMove(m, p);
}

float Share(double ms, double length) {
    if (ms <= 0.0) return 0.0f;
    return ms >= length ? 1.0f : static_cast<float>(ms / length);
}

float ClampToStage(const MatchImpl& m, int p, float x) {
    const float limit = m.rules.stageHalfWidth - m.rules.pushWidth[p] * 0.5f;
    if (limit <= 0.0f) return 0.0f;
    return x < -limit ? -limit : x > limit ? limit : x;
}

// The frame's part of the move's translation and rotation.
void Travel(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const Move& move = GraphOf(m, p).moves[f.move];
    const double before = PoseMs(move, f.frame - 1), now = PoseMs(move, f.frame);
    const float forward = move.forward * (ForwardShare(move, now) - ForwardShare(move, before));
    const float whole = Share(now, move.lengthMs) - Share(before, move.lengthMs);
    const float side = move.side * whole;
    float s, c;
    zelvans::det::SinCos(f.moveHeading, &s, &c);
    // Forward is (sin, 0, cos); the character's right is (-cos, 0, sin).
    f.x += forward * s - side * c;
    f.z += forward * c + side * s;
    f.heading += move.rotation * whole;
    if (f.air != MOVE_AIR_GROUNDED) {
        FlyFrame(f);
        return;
    }
    const float u = Share(now, move.lengthMs);
    f.y = f.groundY + 4.0f * move.up * u * (1.0f - u);
}

// Pushback from a hit or block; what a wall stops of it moves the attacker.
void Push(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    if (f.pushFrames == 0) return;
    const float wanted = f.x + f.pushX;
    const float allowed = ClampToStage(m, p, wanted);
    f.x = allowed;
    f.z += f.pushZ;
    FighterState& other = m.state.fighters[1 - p];
    other.x = ClampToStage(m, 1 - p, other.x - (wanted - allowed));
    --f.pushFrames;
}

// Push boxes never overlap: each fighter gives way by half, and one at a wall
// makes the other give all of it. While either is airborne the boxes pass
// (a jump can cross over); they part again once both are down.
void Separate(MatchImpl& m) {
    FighterState& a = m.state.fighters[0];
    FighterState& b = m.state.fighters[1];
    if (a.air != MOVE_AIR_GROUNDED || b.air != MOVE_AIR_GROUNDED) return;
    // A throw holds the two where it took them.
    if (a.heldBy >= 0 || b.heldBy >= 0) return;
    const float width = 0.5f * (m.rules.pushWidth[0] + m.rules.pushWidth[1]);
    float dx = b.x - a.x, dz = b.z - a.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d >= width) return;
    if (d > 1e-6f) {
        dx /= d;
        dz /= d;
    } else {
        dx = FacingRight(a.heading) ? 1.0f : -1.0f;  // on the same spot: apart along their facing
        dz = 0.0f;
    }
    const float half = (width - d) * 0.5f;
    a.z -= dz * half;
    b.z += dz * half;
    // A wall gives nothing back: what one fighter cannot give way, the other does.
    const float aWanted = a.x - dx * half, bWanted = b.x + dx * half;
    const float aAllowed = ClampToStage(m, 0, aWanted), bAllowed = ClampToStage(m, 1, bWanted);
    a.x = ClampToStage(m, 0, aAllowed + (bAllowed - bWanted));
    b.x = ClampToStage(m, 1, bAllowed + (aAllowed - aWanted));
}

// Fighters on the ground and free turn to face each other when they cross.
void TurnAround(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const FighterState& o = m.state.fighters[1 - p];
    const Move& move = GraphOf(m, p).moves[f.move];
    if (move.type != MOVE_TYPE_MOVEMENT || f.stun > 0) return;
    const float dx = o.x - f.x;
    if (dx == 0.0f || (dx > 0.0f) == FacingRight(f.heading)) return;
    FaceOpponent(m, p);
    f.moveHeading = f.heading;
}

// An attack's authored hit boxes are on the model exactly on its active
// frames, so what is drawn is what is tested.
void PlaceHitBoxes(MatchImpl& m, int p) {
    const FighterState& f = m.state.fighters[p];
    PlaceMoveHitBoxes(GraphOf(m, p), *m.models[p], f.move, f.frame, m.hitBoxesOf[p]);
}

void PoseFighter(MatchImpl& m, int p) {
    const FighterState& f = m.state.fighters[p];
    const Graph& g = GraphOf(m, p);
    CZelvansModelAnimated& model = *m.models[p];
    const Move& move = g.moves[f.move];
    PlaceHitBoxes(m, p);
    model.position.location = Vector(f.x, f.y, f.z, 0.0f);
    model.position.orientation = Vector(0.0f, f.heading * kDegreesPerRadian, 0.0f, 0.0f);
    const double ms = PoseMs(move, f.frame);
    const bool blending =
        f.previousMove >= 0 && ms < f.blendMs && g.moves[f.previousMove].animation != move.animation;
    if (!blending) {
        PoseMoveAt(model, move, f.frame);
        return;
    }
    // The model's clock shows the move's time, so playback poses what the
    // state says, also right after a Load.
    model.timer->Pause();
    model.timer->pausedTime = ms;
    // Cursors start from the first key: the pose depends on the time alone.
    Rewind(model.animations[move.animation]);
    const Move& previous = g.moves[f.previousMove];
    Rewind(model.animations[previous.animation]);
    const float weight = static_cast<float>(ms / f.blendMs);
    model.BlendAnimation(previous.animation, move.animation, previous.animationScale, move.animationScale,
                         weight, static_cast<float>(f.previousMs - ms));
}

// The boxes an attack hits with: its authored hit boxes, else the hurt
// boxes on its hit joints.
bool HitsWith(const Move& attack, const CZelvansOBB& box) {
    if (attack.numHitBoxes > 0) return box.secondJointIndex == MOVE_HIT_BOX_KEY;
    if (box.secondJointIndex == MOVE_HIT_BOX_KEY) return false;
    for (int i = 0; i < attack.numHitJoints; ++i)
        if (attack.hitJoints[i] == box.jointIndex) return true;
    return false;
}

// The attack's boxes against every hurt box of the defender: any shared
// point is a touch, so crossing limbs touch too. The touched box is marked
// for drawing.
bool Touches(CZelvansModelAnimated& attacker, const Move& attack, CZelvansModelAnimated& defender,
             Vector* point) {
    for (CZelvansOBB* weapon : attacker.obbs) {
        if (weapon == nullptr || !HitsWith(attack, *weapon)) continue;
        for (CZelvansOBB* body : defender.obbs) {
            if (body == nullptr || body->skipCollision || !zelvans::BoxesOverlap(*weapon, *body, point))
                continue;
            body->collided = 1;
            return true;
        }
    }
    return false;
}

// Whether the attack may touch this frame: live, not yet connected, and not
// passing over a crouching defender.
bool MayTouch(const MatchImpl& m, int a) {
    const FighterState& f = m.state.fighters[a];
    const Move& move = GraphOf(m, a).moves[f.move];
    if (!Connects(move) || move.throwReach > 0.0f || f.contact != 0 ||
        PhaseAt(move, f.frame) != MOVE_PHASE_ACTIVE)
        return false;
    const FighterState& d = m.state.fighters[1 - a];
    const Graph& dg = GraphOf(m, 1 - a);
    if (Invincible(dg, d.move, d.frame, d.air != MOVE_AIR_GROUNDED) || !Juggleable(dg.character, d))
        return false;
    return !PassesOver(move.area, GraphOf(m, 1 - a).moves[d.move].stance);
}

Outcome ClassifyContact(const MatchImpl& m, int a, const Move& attack) {
    const int d = 1 - a;
    const FighterState& defender = m.state.fighters[d];
    const Move& defending = GraphOf(m, d).moves[defender.move];
    Defence defence{};
    defence.area = attack.area;
    defence.moveType = defending.type;
    defence.stance = defending.stance;
    defence.blocking = defending.blocking;
    defence.phase = PhaseAt(defending, defender.frame);
    defence.holdingBack =
        (HeldCommand(defender.input.directions, FacingRight(defender.heading)) & zelvans::fsm::kJoyBack) != 0;
    defence.airborne = defender.air != MOVE_AIR_GROUNDED;
    return Classify(defence);
}

// The defender's reaction on the ground and its stun.
void React(MatchImpl& m, int d, const Move& attack, std::uint8_t type, Outcome outcome, std::uint8_t stance) {
    FighterState& defender = m.state.fighters[d];
    const bool blocked = outcome == Outcome::kBlock;
    const bool knocksDown = !blocked && attack.knocksDown && GraphOf(m, d).knockdown >= 0;
    const int reaction = knocksDown ? GraphOf(m, d).knockdown : m.graphs[d]->Reaction(type, stance);
    const Move* reactionMove = reaction >= 0 ? &GraphOf(m, d).moves[reaction] : nullptr;
    std::int32_t stun = StunFrames(attack, reactionMove, outcome);
    if (!blocked) stun = DecayedStun(stun, defender.combo, GraphOf(m, 1 - d).character.stunDecay);
    // A knockdown plays to its end, then its own way out (a get-up).
    if (knocksDown) stun = reactionMove->totalFrames;
    if (reaction >= 0) Enter(m, d, reaction, 0.0f, blocked ? MOVE_CAUSE_BLOCK : MOVE_CAUSE_HIT, 0, 0);
    defender.stun = stun;
}

// Pushed away from the attacker over the next frames.
void Pushback(MatchImpl& m, int a, const Move& attack, bool blocked) {
    const int d = 1 - a;
    const FighterState& attacker = m.state.fighters[a];
    FighterState& defender = m.state.fighters[d];
    float dx = defender.x - attacker.x, dz = defender.z - attacker.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 1e-6f) {
        dx /= length;
        dz /= length;
    } else {
        dx = d == 1 ? 1.0f : -1.0f;
        dz = 0.0f;
    }
    const float pushback = blocked ? attack.pushbackBlock : attack.pushbackHit;
    defender.pushFrames = kPushbackFrames;
    defender.pushX = dx * pushback / kPushbackFrames;
    defender.pushZ = dz * pushback / kPushbackFrames;
}

// The Hit move a juggled fighter falls in: its juggle, else its knockdown,
// else its standing hit.
std::int32_t JuggleMove(const Graph& g) {
    return g.juggle >= 0 ? g.juggle : g.knockdown >= 0 ? g.knockdown : g.reaction[0][0];
}

// A hit in the air or a launch: the defender falls in its juggle move,
// launched by the attack's data or dropping from where it was hit, and
// counts the juggle's hits; no stun, the landing ends it.
void Juggle(MatchImpl& m, int d, const Move& attack) {
    FighterState& defender = m.state.fighters[d];
    const std::uint8_t hits = defender.air == MOVE_AIR_JUGGLED ? defender.juggleHits : 0;
    const std::int32_t fall = JuggleMove(GraphOf(m, d));
    if (fall >= 0) Enter(m, d, fall, 0.0f, MOVE_CAUSE_HIT, 0, 0);
    StartFall(defender, attack.launchHeight, attack.launchFrames);
    defender.juggleHits = static_cast<std::uint8_t>(hits < 255 ? hits + 1 : hits);
    defender.stun = 0;
}

// The effects of a contact: events, damage, the reaction and its stun, hitstop, pushback.
void ApplyContact(MatchImpl& m, int a, std::int32_t attackMove, Outcome outcome, const Vector& point) {
    const int d = 1 - a;
    FighterState& attacker = m.state.fighters[a];
    FighterState& defender = m.state.fighters[d];
    const Move& attack = GraphOf(m, a).moves[attackMove];
    const Move& defending = GraphOf(m, d).moves[defender.move];
    const bool blocked = outcome == Outcome::kBlock;
    attacker.contact = blocked ? kContactBlock : kContactHit;

    ZelvansMoveEvent e{};
    e.player = static_cast<std::uint8_t>(a);
    e.area = attack.area;
    e.fromMove = e.toMove = attackMove;
    e.kind = MOVE_EVENT_CONTACT;
    e.point = point;
    AddEvent(m, e);

    // A hit on a defender still in hitstun, or falling in a juggle, continues its combo.
    const bool inCombo = (defender.stun > 0 || defender.air == MOVE_AIR_JUGGLED) && defender.combo > 0;
    if (blocked) {
        defender.combo = 0;
        e.kind = MOVE_EVENT_BLOCK;
        AddEvent(m, e);
    } else {
        defender.combo =
            static_cast<std::uint16_t>(inCombo && defender.combo < 0xFFFF ? defender.combo + 1 : 1);
        const float damage = ScaledDamage(attack.damage, GraphOf(m, a).character, defender.combo);
        e.kind = MOVE_EVENT_HIT;
        e.damage = damage;
        e.combo = defender.combo;
        AddEvent(m, e);
        if (outcome == Outcome::kCounterHit) {
            e.kind = MOVE_EVENT_COUNTER;
            AddEvent(m, e);
        }
        defender.health = defender.health > damage ? defender.health - damage : 0.0f;
    }
    const std::uint8_t type = blocked ? MOVE_TYPE_BLOCK : MOVE_TYPE_HIT;
    // A hit in the air, or a launch, sends the defender falling.
    if (!blocked && (defender.air != MOVE_AIR_GROUNDED || attack.launchFrames > 0)) {
        Juggle(m, d, attack);
    } else {
        React(m, d, attack, type, outcome, defending.stance);
    }
    if (attack.hitstop > m.state.hitstop) m.state.hitstop = attack.hitstop;
    Pushback(m, a, attack, blocked);
}

void Contacts(MatchImpl& m) {
    // Both attacks are tested on the same poses, so a trade hits both ways.
    bool touched[2] = {false, false};
    Vector points[2];
    std::int32_t attacks[2] = {0, 0};
    Outcome outcomes[2] = {Outcome::kWhiff, Outcome::kWhiff};
    for (int a = 0; a < 2; ++a) {
        if (!MayTouch(m, a)) continue;
        attacks[a] = m.state.fighters[a].move;
        const Move& attack = GraphOf(m, a).moves[attacks[a]];
        touched[a] = Touches(*m.models[a], attack, *m.models[1 - a], &points[a]);
        if (touched[a]) outcomes[a] = ClassifyContact(m, a, attack);
    }
    for (int a = 0; a < 2; ++a)
        if (touched[a]) ApplyContact(m, a, attacks[a], outcomes[a], points[a]);
    for (int a = 0; a < 2; ++a)
        if (touched[a]) PoseFighter(m, 1 - a);
}

// ---------------------------------------------------------------- throws

void LetGo(FighterState& victim) {
    victim.heldBy = -1;
    victim.heldX = victim.heldZ = 0.0f;
    victim.escapeLeft = 0;
    victim.throwDamage = 0;
}

// Both fighters back to their starting moves, pushed apart by their push widths.
void BreakThrow(MatchImpl& m, std::uint8_t escaper) {
    for (int p = 0; p < 2; ++p) {
        FighterState& f = m.state.fighters[p];
        LetGo(f);
        f.stun = 0;
        f.combo = 0;
        Enter(m, p, GraphOf(m, p).start, 0.0f, MOVE_CAUSE_RETURN, 0, 0);
    }
    FighterState& a = m.state.fighters[0];
    FighterState& b = m.state.fighters[1];
    const float away = b.x >= a.x ? 1.0f : -1.0f;
    for (int p = 0; p < 2; ++p) {
        FighterState& f = m.state.fighters[p];
        f.pushFrames = kPushbackFrames;
        f.pushX = (p == 0 ? -away : away) * m.rules.pushWidth[p] / kPushbackFrames;
        f.pushZ = 0.0f;
    }
    AddMatchEvent(m, MOVE_EVENT_THROW_ESCAPE, escaper);
}

void LandThrow(MatchImpl& m, int t, const Move& throwMove) {
    FighterState& victim = m.state.fighters[1 - t];
    victim.throwDamage = 0;
    victim.combo = 1;
    const float damage = ScaledDamage(throwMove.damage, GraphOf(m, t).character, 1);
    victim.health = victim.health > damage ? victim.health - damage : 0.0f;
    ZelvansMoveEvent e{};
    e.kind = MOVE_EVENT_HIT;
    e.player = static_cast<std::uint8_t>(t);
    e.area = throwMove.area;
    e.fromMove = e.toMove = victim.heldBy;
    e.damage = damage;
    e.combo = 1;
    const FighterState& thrower = m.state.fighters[t];
    e.point = Vector(0.5f * (thrower.x + victim.x), thrower.y, 0.5f * (thrower.z + victim.z), 0.0f);
    AddEvent(m, e);
}

// The throw is over: the victim goes down if the throw knocks down, else
// takes its thrown move's own way out.
void ReleaseThrow(MatchImpl& m, int v, const Move& throwMove) {
    FighterState& victim = m.state.fighters[v];
    LetGo(victim);
    victim.combo = 0;
    const std::int32_t knockdown = GraphOf(m, v).knockdown;
    if (throwMove.knocksDown && knockdown >= 0) {
        Enter(m, v, knockdown, 0.0f, MOVE_CAUSE_HIT, 0, 0);
        victim.stun = GraphOf(m, v).moves[knockdown].totalFrames;
        return;
    }
    victim.stun = 0;
    EndMove(m, v);
}

// Each held fighter: an escape in the window breaks the throw; the damage
// lands on its frame once the window has closed; the thrower leaving its
// throw lets go; else the victim stays where the throw holds it.
void HoldThrows(MatchImpl& m) {
    for (int v = 0; v < 2; ++v) {
        FighterState& victim = m.state.fighters[v];
        if (victim.heldBy < 0) continue;
        const int t = 1 - v;
        const FighterState& thrower = m.state.fighters[t];
        const Move& throwMove = GraphOf(m, t).moves[victim.heldBy];
        if (EscapePressed(GraphOf(m, v), victim)) {
            ConsumePresses(victim.input, GraphOf(m, v).throwButtons);
            BreakThrow(m, static_cast<std::uint8_t>(v));
            return;
        }
        if (victim.escapeLeft > 0) --victim.escapeLeft;
        const bool held = thrower.move == victim.heldBy;
        // After the round's end (time over) the throw plays out without its damage.
        if (victim.throwDamage != 0 && m.state.over == 0 &&
            (!held || ThrowDamageDue(throwMove, thrower.frame, victim.escapeLeft)))
            LandThrow(m, t, throwMove);
        if (!held) {
            ReleaseThrow(m, v, throwMove);
            continue;
        }
        if (victim.stun < 2) victim.stun = 2;  // never let go by its own stun while held
        victim.x = ClampToStage(m, v, thrower.x + victim.heldX);
        victim.z = thrower.z + victim.heldZ;
    }
}

void TakeVictim(MatchImpl& m, int t) {
    const int v = 1 - t;
    FighterState& thrower = m.state.fighters[t];
    FighterState& victim = m.state.fighters[v];
    const Move& throwMove = GraphOf(m, t).moves[thrower.move];
    thrower.contact = 1;
    thrower.pushFrames = 0;
    ZelvansMoveEvent e{};
    e.kind = MOVE_EVENT_THROW;
    e.player = static_cast<std::uint8_t>(t);
    e.area = throwMove.area;
    e.fromMove = e.toMove = thrower.move;
    AddEvent(m, e);
    Enter(m, v, VictimMove(GraphOf(m, v), throwMove), 0.0f, MOVE_CAUSE_HIT, 0, 0);
    victim.heldBy = thrower.move;
    victim.heldX = victim.x - thrower.x;
    victim.heldZ = victim.z - thrower.z;
    victim.escapeLeft = GraphOf(m, v).character.throwEscapeFrames;
    victim.throwDamage = 1;
    victim.stun = 2;
    victim.combo = 0;
    victim.pushFrames = 0;
    PoseFighter(m, v);
}

// Throws look for their victims after the strikes: a fighter struck this
// frame is in hitstun, so it neither throws nor is thrown. Two throws that
// take each other on the same frame break as an escape.
void Throws(MatchImpl& m) {
    bool takes[2] = {false, false};
    for (int t = 0; t < 2; ++t) {
        const FighterState& thrower = m.state.fighters[t];
        const FighterState& victim = m.state.fighters[1 - t];
        takes[t] = ThrowLive(GraphOf(m, t), thrower) && Throwable(GraphOf(m, 1 - t), victim) &&
                   InReach(GraphOf(m, t).moves[thrower.move], thrower, victim) &&
                   VictimMove(GraphOf(m, 1 - t), GraphOf(m, t).moves[thrower.move]) >= 0;
    }
    if (takes[0] && takes[1]) {
        BreakThrow(m, MOVE_DRAW);
        for (int p = 0; p < 2; ++p) PoseFighter(m, p);
        return;
    }
    for (int t = 0; t < 2; ++t)
        if (takes[t]) TakeVictim(m, t);
}

void PlaceForRound(MatchImpl& m) {
    for (int p = 0; p < 2; ++p) {
        FighterState& f = m.state.fighters[p];
        const std::uint8_t wins = f.wins;
        f = FighterState();
        f.wins = wins;
        f.move = GraphOf(m, p).start;
        f.x = p == 0 ? -m.rules.startDistance / 2 : m.rules.startDistance / 2;
        f.groundY = f.y = m.rules.groundY[p];
        f.heading = f.moveHeading = p == 0 ? 1.5707964f : -1.5707964f;
        f.health = m.rules.health;
    }
    m.state.timer = m.rules.roundFrames;
    m.state.over = 0;
    m.state.sinceRoundEnd = 0;
    m.state.hitstop = 0;
}

// A knocked-out fighter goes down in its knockdown move and stays on its
// last frame until the next round.
void KnockOut(MatchImpl& m, int p) {
    FighterState& f = m.state.fighters[p];
    const std::int32_t knockdown = GraphOf(m, p).knockdown;
    LetGo(f);
    if (knockdown < 0) return;
    // In the air the fall goes on; the landing lays the fighter down.
    if (f.air != MOVE_AIR_GROUNDED) {
        if (f.air == MOVE_AIR_JUMPING) {
            Enter(m, p, JuggleMove(GraphOf(m, p)), 0.0f, MOVE_CAUSE_HIT, 0, 0);
            StartFall(f, 0.0f, 0);
        }
        f.stun = 0;
        PoseFighter(m, p);
        return;
    }
    if (f.move != knockdown) Enter(m, p, knockdown, 0.0f, MOVE_CAUSE_HIT, 0, 0);
    f.stun = GraphOf(m, p).moves[knockdown].totalFrames + kRoundEndFrames;
    PoseFighter(m, p);
}

// KO or time over ends the round; the winner's rounds decide the match. A
// draw round counts for both; both reaching the rounds needed is a drawn match.
void EndRound(MatchImpl& m, std::uint8_t winner) {
    MatchState& s = m.state;
    s.over = 1;
    s.sinceRoundEnd = 0;
    for (int p = 0; p < 2; ++p)
        if (winner == p || winner == MOVE_DRAW) ++s.fighters[p].wins;
    AddMatchEvent(m, MOVE_EVENT_ROUND_END, winner);
    const bool won[2] = {s.fighters[0].wins >= m.rules.roundsToWin,
                         s.fighters[1].wins >= m.rules.roundsToWin};
    if (!won[0] && !won[1]) return;
    s.matchOver = 1;
    s.winner = won[0] && won[1] ? MOVE_DRAW : won[0] ? 0 : 1;
    AddMatchEvent(m, MOVE_EVENT_MATCH_END, s.winner);
}

void CheckRoundEnd(MatchImpl& m) {
    MatchState& s = m.state;
    if (s.over) return;
    const bool ko[2] = {s.fighters[0].health <= 0.0f, s.fighters[1].health <= 0.0f};
    for (int p = 0; p < 2; ++p) {
        if (!ko[p]) continue;
        AddMatchEvent(m, MOVE_EVENT_KO, static_cast<std::uint8_t>(p));
        KnockOut(m, p);
    }
    if (ko[0] || ko[1]) {
        EndRound(m, ko[0] && ko[1] ? MOVE_DRAW : ko[0] ? 1 : 0);
        return;
    }
    if (s.timer > 0 && --s.timer == 0) {
        AddMatchEvent(m, MOVE_EVENT_TIME_OVER, MOVE_DRAW);
        const float h0 = s.fighters[0].health, h1 = s.fighters[1].health;
        EndRound(m, h0 == h1 ? MOVE_DRAW : h0 > h1 ? 0 : 1);
    }
}

// After a round's end has played out, the next round starts from the start.
void NextRound(MatchImpl& m) {
    MatchState& s = m.state;
    if (!s.over || s.matchOver || ++s.sinceRoundEnd < kRoundEndFrames) return;
    ++s.round;
    PlaceForRound(m);
    AddMatchEvent(m, MOVE_EVENT_ROUND_START, MOVE_DRAW);
}

bool SettingsValid(const ZelvansMatchSettings& s) {
    return std::isfinite(s.health) && std::isfinite(s.startDistance) && std::isfinite(s.bodyWidth) &&
           std::isfinite(s.stageWidth) && s.roundsToWin <= kMaxRoundsToWin && s.health < 1.0e9f &&
           s.startDistance < 1.0e6f && s.bodyWidth < 1.0e6f && s.stageWidth < 1.0e7f;
}

MatchRules RulesOf(const ZelvansMatchSettings& s, const CZelvansMoveGraph::Impl* graphs[2],
                   CZelvansModelAnimated* models[2]) {
    MatchRules r;
    const float height = ModelHeight(*models[0]);
    r.health = s.health > 0.0f ? s.health : kDefaultHealth;
    r.startDistance = s.startDistance > 0.0f ? s.startDistance : 0.45f * height;
    for (int p = 0; p < 2; ++p) {
        const float authored = graphs[p]->graph.character.pushWidth;
        r.pushWidth[p] = authored > 0.0f      ? authored
                         : s.bodyWidth > 0.0f ? s.bodyWidth
                                              : 0.2f * ModelHeight(*models[p]);
        r.groundY[p] = models[p]->position.location.y;
    }
    r.stageHalfWidth = 0.5f * (s.stageWidth > 0.0f ? s.stageWidth : 8.0f * height);
    r.roundFrames = s.roundFrames > 0 ? s.roundFrames : s.roundFrames < 0 ? -1 : kDefaultRoundFrames;
    r.roundsToWin = static_cast<std::uint8_t>(s.roundsToWin > 0 ? s.roundsToWin : kDefaultRoundsToWin);
    return r;
}

}  // namespace

CZelvansMatch::CZelvansMatch() : impl(new Impl) {}
CZelvansMatch::~CZelvansMatch() {
    delete impl;
}

unsigned long CZelvansMatch::Create(CZelvansMoveGraph* first, CZelvansMoveGraph* second,
                                    const ZelvansMatchSettings* prop) {
    CZelvansMoveGraph* graphs[2] = {first, second};
    for (CZelvansMoveGraph* g : graphs) {
        if (g == nullptr || !g->impl->compiled || g->impl->model == nullptr ||
            g->impl->model->timer == nullptr || g->impl->graph.start < 0)
            return ZELVANS_FAIL;
    }
    if (first->impl->model == second->impl->model) return ZELVANS_FAIL;
    const ZelvansMatchSettings settings = prop != nullptr ? *prop : ZelvansMatchSettings{};
    if (!SettingsValid(settings)) return ZELVANS_FAIL;
    Impl fresh;
    for (int p = 0; p < 2; ++p) {
        fresh.graphs[p] = graphs[p]->impl;
        fresh.models[p] = graphs[p]->impl->model;
    }
    fresh.rules = RulesOf(settings, fresh.graphs, fresh.models);
    for (int p = 0; p < 2; ++p)
        PlaceHurtBoxes(fresh.graphs[p]->graph.character, *fresh.models[p], ModelHeight(*fresh.models[p]));
    PlaceForRound(fresh);
    *impl = fresh;
    Pose();
    return ZELVANS_OK;
}

unsigned long CZelvansMatch::Step(ZelvansMoveInput first, ZelvansMoveInput second) {
    Impl& m = *impl;
    if (m.graphs[0] == nullptr) return ZELVANS_FAIL;
    m.numEvents = 0;
    MatchState& s = m.state;
    const ZelvansMoveInput inputs[2] = {first, second};
    ++s.frame;
    const bool frozen = s.hitstop > 0;
    for (int p = 0; p < 2; ++p) {
        // After the round's end the controllers no longer count.
        const ZelvansMoveInput in = s.over ? ZelvansMoveInput{0, 0} : inputs[p];
        TakeInput(s.fighters[p].input, in, FacingRight(s.fighters[p].heading), frozen);
    }
    if (frozen) {
        // Hitstop: the fighters, their crossfades and the timer wait; only input is taken.
        --s.hitstop;
        return ZELVANS_OK;
    }
    for (int p = 0; p < 2; ++p) {
        // A move held past its end by a stun stays on its last frame.
        FighterState& f = s.fighters[p];
        if (f.frame < GraphOf(m, p).moves[f.move].totalFrames) ++f.frame;
        Travel(m, p);
        Push(m, p);
        s.fighters[p].x = ClampToStage(m, p, s.fighters[p].x);
    }
    for (int p = 0; p < 2; ++p) ChooseTransition(m, p);
    Separate(m);
    for (int p = 0; p < 2; ++p) TurnAround(m, p);
    HoldThrows(m);
    for (int p = 0; p < 2; ++p) PoseFighter(m, p);
    if (!s.over) {
        Contacts(m);
        Throws(m);
    }
    const bool wasOver = s.over != 0;
    CheckRoundEnd(m);
    if (wasOver) NextRound(m);
    return ZELVANS_OK;
}

void CZelvansMatch::Pose() {
    if (impl->graphs[0] == nullptr) return;
    for (int p = 0; p < 2; ++p) PoseFighter(*impl, p);
}

std::uint32_t CZelvansMatch::Frame() const {
    return impl->state.frame;
}
bool CZelvansMatch::Over() const {
    return impl->state.over != 0;
}
bool CZelvansMatch::MatchOver() const {
    return impl->state.matchOver != 0;
}
int CZelvansMatch::Winner() const {
    return impl->state.winner == kNoWinner ? -1 : impl->state.winner;
}
int CZelvansMatch::Round() const {
    return impl->state.round;
}
std::int32_t CZelvansMatch::TimeLeft() const {
    return impl->state.timer;
}
int CZelvansMatch::HitstopLeft() const {
    return impl->state.hitstop;
}

bool CZelvansMatch::GetFighter(unsigned player, ZelvansFighterStatus* status) const {
    if (player > 1 || status == nullptr || impl->graphs[0] == nullptr) return false;
    const FighterState& f = impl->state.fighters[player];
    *status = ZelvansFighterStatus{};
    status->move = f.move;
    status->frame = f.frame;
    status->phase = PhaseAt(GraphOf(*impl, static_cast<int>(player)).moves[f.move], f.frame);
    status->facingRight = FacingRight(f.heading) ? 1 : 0;
    status->health = f.health;
    status->position = Vector(f.x, f.y, f.z, 0.0f);
    status->heading = f.heading;
    status->stunFrames = f.stun;
    status->combo = f.combo;
    status->roundsWon = f.wins;
    status->air = f.air;
    status->juggleHits = f.juggleHits;
    status->heldBy = f.heldBy;
    status->escapeFrames = f.escapeLeft;
    return true;
}

unsigned CZelvansMatch::NumEvents() const {
    return impl->numEvents;
}
const ZelvansMoveEvent* CZelvansMatch::Events() const {
    return impl->events;
}

std::size_t CZelvansMatch::SaveSize() const {
    return StateBytes();
}

unsigned long CZelvansMatch::Save(void* buffer, std::size_t size) const {
    if (buffer == nullptr || size < StateBytes() || impl->graphs[0] == nullptr) return ZELVANS_FAIL;
    WriteState(impl->state, static_cast<std::uint8_t*>(buffer));
    return ZELVANS_OK;
}

unsigned long CZelvansMatch::Load(const void* buffer, std::size_t size) {
    if (impl->graphs[0] == nullptr) return ZELVANS_FAIL;
    const StateLimits limits{
        {&impl->graphs[0]->graph, &impl->graphs[1]->graph}, impl->rules.roundFrames, impl->rules.roundsToWin};
    if (!ReadState(static_cast<const std::uint8_t*>(buffer), size, limits, impl->state)) return ZELVANS_FAIL;
    impl->numEvents = 0;
    Pose();
    return ZELVANS_OK;
}

std::uint64_t CZelvansMatch::Hash() const {
    return HashState(impl->state);
}

namespace zelvans::moves {

void Rewind(CZelvansAnimationData* animation) {
    if (animation == nullptr || animation->tracks == nullptr) return;
    for (unsigned j = 0; j < animation->numJoints; ++j)
        if (animation->tracks[j] != nullptr) animation->tracks[j]->Rewind();
}

void PoseMoveAt(CZelvansModelAnimated& model, const Move& move, std::int32_t frame) {
    const double ms = PoseMs(move, frame);
    // The model's clock shows the move's time, so playback poses what the
    // state says, also right after a Load.
    if (model.timer != nullptr) {
        model.timer->Pause();
        model.timer->pausedTime = ms;
    }
    // Cursors start from the first key: the pose depends on the time alone.
    Rewind(model.animations[move.animation]);
    model.BlendAnimation(move.animation, move.animation, move.animationScale, move.animationScale, 1.0f,
                         0.0f);
}

void AddBox(CZelvansModelAnimated& model, const JointBox& box, std::uint8_t key, bool skipCollision) {
    if (model.AddOBB(box.joint, key, box.width, box.height, box.depth, skipCollision) != ZELVANS_OK) return;
    Vector offset(box.offset[0], box.offset[1], box.offset[2], 0.0f), turn(0.0f, 0.0f, 0.0f, 0.0f);
    model.AdjustOBBTranslationRotation(box.joint, key, offset, turn);
}

// The character's hurt boxes: authored ones replace the model's boxes; a
// model without boxes and a character without them get a cube on every joint.
void PlaceHurtBoxes(const Character& character, CZelvansModelAnimated& model, float height) {
    const bool authored = !character.hurtBoxes.empty();
    for (unsigned slot = 0; slot < MAX_OBBS; ++slot) {
        const CZelvansOBB* box = model.obbs[slot];
        if (box != nullptr && (authored || box->secondJointIndex == MOVE_HIT_BOX_KEY))
            model.RemoveOBB(box->jointIndex, box->secondJointIndex);
    }
    for (const JointBox& box : character.hurtBoxes) AddBox(model, box, box.joint, false);
    if (model.numOBBs != 0) return;
    const float edge = height / 8.0f;
    for (unsigned j = 0; j < model.numJoints; ++j) {
        JointBox cube;
        cube.joint = static_cast<std::uint8_t>(j);
        cube.width = cube.height = cube.depth = edge;
        cube.offset[1] = -edge / 2.0f;
        AddBox(model, cube, cube.joint, false);
    }
}

float ModelHeight(const CZelvansModelAnimated& model) {
    const float h = model.boundingBox.max.y - model.boundingBox.min.y;
    if (std::isfinite(h) && h > 0.0f) return h;
    return model.height > 0.0f ? model.height : 1.0f;
}

void PlaceMoveHitBoxes(const Graph& g, CZelvansModelAnimated& model, std::int32_t moveIndex,
                       std::int32_t frame, std::int32_t& placed) {
    const Move& move = g.moves[moveIndex];
    const std::int32_t wanted =
        move.numHitBoxes > 0 && PhaseAt(move, frame) == MOVE_PHASE_ACTIVE ? moveIndex : -1;
    if (wanted == placed) return;
    if (placed >= 0)
        for (int i = 0; i < g.moves[placed].numHitBoxes; ++i)
            model.RemoveOBB(g.moves[placed].hitBoxes[i].joint, MOVE_HIT_BOX_KEY);
    for (int i = 0; wanted >= 0 && i < move.numHitBoxes; ++i)
        AddBox(model, move.hitBoxes[i], MOVE_HIT_BOX_KEY, true);
    placed = wanted;
}

}  // namespace zelvans::moves
