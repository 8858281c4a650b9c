#include "fight.h"

#include <cmath>

namespace {

bool Attacking(const ZelvansFighterStatus& s, const ZelvansMoveInfo& m) {
    return m.type == MOVE_TYPE_ATTACK && (s.phase == MOVE_PHASE_STARTUP || s.phase == MOVE_PHASE_ACTIVE);
}

// Script directions of a numpad digit (6 forward).
std::uint8_t DirectionsOf(char digit) {
    const int d = digit - '0';
    std::uint8_t out = 0;
    if (d >= 7) out |= movetext::kUp;
    if (d >= 1 && d <= 3) out |= movetext::kDown;
    if (d % 3 == 0) out |= movetext::kForward;
    if (d % 3 == 1) out |= movetext::kBack;
    return out;
}

// The frames of a motion as a player enters it, two frames a direction; ""
// for charges, which the computer does not plan.
std::string MotionFrames(std::uint8_t motion) {
    std::string digits = motion == MOVE_MOTION_DASH       ? "656"
                         : motion == MOVE_MOTION_BACKDASH ? "454"
                         : motion == MOVE_MOTION_CHARGE_BF || motion == MOVE_MOTION_CHARGE_DU
                             ? ""
                             : ZelvansMotionNotation(motion);
    std::string frames;
    for (char c : digits) frames += std::string(2, c);
    return frames;
}

// The line out of the move into a throw, and the throw; false when there is none.
bool ThrowLine(const CZelvansMoveGraph& graph, unsigned move, ZelvansMoveCommand& line,
               ZelvansMoveInfo& target) {
    for (unsigned i = 0; i < graph.NumTransitions(move); ++i)
        if (graph.GetTransition(move, i, &line) && line.commanded && line.buttons != 0 &&
            graph.GetMove(static_cast<unsigned>(line.toMove), &target) && target.throwReach > 0.0f)
            return true;
    return false;
}

// Standing where a guard would be: a free Movement move that guards, or a Block.
bool Guarding(const ZelvansFighterStatus& s, const ZelvansMoveInfo& m) {
    return m.type == MOVE_TYPE_BLOCK ||
           (m.type == MOVE_TYPE_MOVEMENT && m.blocking == MOVE_BLOCKING_HIGH_MID && s.stunFrames == 0);
}

}  // namespace

bool ComputerPlayer::Plan(std::uint8_t motion, std::uint8_t buttons, std::uint8_t& directions,
                          std::uint8_t& pressed) {
    const std::string frames = MotionFrames(motion);
    if (frames.empty()) return false;
    motionFrames_.clear();
    for (auto c = frames.rbegin(); c != frames.rend(); ++c) motionFrames_.push_back(DirectionsOf(*c));
    motionButtons_ = buttons;
    directions = motionFrames_.back();
    motionFrames_.pop_back();
    pressed = 0;
    return true;
}

// The first commanded line out of `move` that the test accepts, with its target.
template <typename Test>
bool FindLine(const CZelvansMoveGraph& graph, std::int32_t move, Test test, ZelvansMoveCommand& line,
              ZelvansMoveInfo& target) {
    for (unsigned i = 0; i < graph.NumTransitions(static_cast<unsigned>(move)); ++i) {
        if (!graph.GetTransition(static_cast<unsigned>(move), i, &line) || !line.commanded ||
            !graph.GetMove(static_cast<unsigned>(line.toMove), &target))
            continue;
        if (test(line, target)) return true;
    }
    return false;
}

bool ComputerPlayer::DecideAir(const CZelvansMoveGraph& own, const ZelvansFighterStatus& me,
                               const ZelvansFighterStatus& them, float distance, std::uint8_t& directions,
                               std::uint8_t& pressed) {
    ZelvansMoveCommand line{};
    ZelvansMoveInfo target{};
    if (me.air == MOVE_AIR_JUMPING) {
        // Its own jump: the air attack once, on the frame chosen at take-off.
        if (airAttackFrame_ < 0 || me.frame < airAttackFrame_) return false;
        airAttackFrame_ = -1;
        if (!FindLine(
                own, me.move,
                [](const ZelvansMoveCommand& c, const ZelvansMoveInfo& t) {
                    return c.buttons != 0 && t.type == MOVE_TYPE_ATTACK;
                },
                line, target))
            return false;
        directions = 0;
        pressed = static_cast<std::uint8_t>(line.buttons);
        return true;
    }
    if (me.air != MOVE_AIR_GROUNDED) return false;
    if (them.air != MOVE_AIR_JUMPING) answeredJump_ = false;
    // A jump coming in close: most times the dragon punch motion's attack, once per jump.
    if (them.air == MOVE_AIR_JUMPING && !answeredJump_ &&
        FindLine(
            own, me.move,
            [](const ZelvansMoveCommand& c, const ZelvansMoveInfo& t) {
                return c.motion == MOVE_MOTION_DP && t.type == MOVE_TYPE_ATTACK;
            },
            line, target) &&
        distance <= 1.5f * target.minAttackDistance) {
        answeredJump_ = true;
        if (Next() % 100 < 70 &&
            Plan(line.motion, static_cast<std::uint8_t>(line.buttons), directions, pressed)) {
            wait_ = target.totalFrames + 10;
            return true;
        }
        return false;
    }
    // From about a forward jump's distance, now and then, a jump in with the air attack.
    if (them.air == MOVE_AIR_GROUNDED && wait_ == 0 &&
        FindLine(
            own, me.move,
            [](const ZelvansMoveCommand& c, const ZelvansMoveInfo& t) {
                return c.buttons == 0 && c.motion == 0 && t.jumpFrames > 0 && t.jumpDistance > 0.0f;
            },
            line, target) &&
        distance > 0.6f * target.jumpDistance && distance < 1.3f * target.jumpDistance && Next() % 100 < 12) {
        airAttackFrame_ = target.jumpFrames / 6 + static_cast<int>(Next() % 4);
        wait_ = target.jumpFrames + 8;
        held_ = 0;
        directions = static_cast<std::uint8_t>(line.joystick);
        pressed = 0;
        return true;
    }
    return false;
}

bool ComputerPlayer::TryCancel(const CZelvansMoveGraph& own, const ZelvansFighterStatus& me,
                               const ZelvansMoveInfo& mine, const ZelvansFighterStatus& them,
                               const ZelvansMoveInfo& theirs, int hitstop, std::uint8_t& directions,
                               std::uint8_t& pressed) {
    // Only an attack of ours that has just connected: the opponent reels from it.
    const bool hit = theirs.type == MOVE_TYPE_HIT, blocked = theirs.type == MOVE_TYPE_BLOCK;
    if (mine.type != MOVE_TYPE_ATTACK || me.frame < mine.startupFrames || them.stunFrames <= 0 ||
        (!hit && !blocked)) {
        cancelDecided_ = -1;
        return false;
    }
    // Decide once per attack, and cancel about half the time.
    if (cancelDecided_ == me.move) return false;
    cancelDecided_ = me.move;
    if (Next() % 100 >= 50) return false;
    const int start = own.StartingMove();
    for (unsigned i = 0; i < own.NumCancels(static_cast<unsigned>(me.move)); ++i) {
        ZelvansMoveCancel c{};
        own.GetCancel(static_cast<unsigned>(me.move), i, &c);
        const bool when =
            (hit && (c.when & MOVE_CANCEL_ON_HIT)) || (blocked && (c.when & MOVE_CANCEL_ON_BLOCK));
        // A motion takes two frames a direction, its press on the sixth; the
        // attack's frames wait while the hitstop lasts.
        const int pressFrame = me.frame + (hitstop >= 5 ? 0 : 5 - hitstop);
        if (!when || pressFrame > c.lastFrame || start < 0) continue;
        for (unsigned t = 0; t < own.NumTransitions(static_cast<unsigned>(start)); ++t) {
            ZelvansMoveCommand line{};
            if (!own.GetTransition(static_cast<unsigned>(start), t, &line) || !line.commanded ||
                line.toMove != c.toMove || line.buttons == 0)
                continue;
            ZelvansMoveInfo target{};
            own.GetMove(static_cast<unsigned>(c.toMove), &target);
            held_ = 0;
            wait_ = target.totalFrames + 20 + static_cast<int>(Next() % 30);
            if (Plan(line.motion, static_cast<std::uint8_t>(line.buttons), directions, pressed)) return true;
            directions = static_cast<std::uint8_t>(line.joystick);
            pressed = static_cast<std::uint8_t>(line.buttons);
            return true;
        }
    }
    return false;
}

std::uint32_t ComputerPlayer::Next() {
    // xorshift32: small, fast, and the same on every machine.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
}

void ComputerPlayer::Decide(const CZelvansMatch& match, const CZelvansMoveGraph& own,
                            const CZelvansMoveGraph& other, unsigned self, std::uint8_t& directions,
                            std::uint8_t& pressed) {
    pressed = 0;
    if (!motionFrames_.empty()) {
        // Committed to a motion: its next frame, the buttons with the last.
        directions = motionFrames_.back();
        motionFrames_.pop_back();
        if (motionFrames_.empty()) pressed = motionButtons_;
        return;
    }
    ZelvansFighterStatus me{}, them{};
    match.GetFighter(self, &me);
    match.GetFighter(1 - self, &them);
    ZelvansMoveInfo mine{}, theirs{};
    own.GetMove(static_cast<unsigned>(me.move), &mine);
    other.GetMove(static_cast<unsigned>(them.move), &theirs);
    const float distance = std::fabs(them.position.x - me.position.x);

    // Held in a throw: about half the time the throw command, some frames
    // in, which may be too late for the window.
    if (me.heldBy >= 0) {
        directions = 0;
        ZelvansMoveCommand line{};
        ZelvansMoveInfo target{};
        if (!heldSeen_) escapeIn_ = Next() % 100 < 50 ? 1 + static_cast<int>(Next() % 12) : 0;
        heldSeen_ = true;
        if (escapeIn_ > 0 && --escapeIn_ == 0 &&
            ThrowLine(own, static_cast<unsigned>(own.StartingMove()), line, target))
            pressed = static_cast<std::uint8_t>(line.buttons);
        return;
    }
    heldSeen_ = false;
    if (DecideAir(own, me, them, distance, directions, pressed)) return;

    // An attack coming: decide once per attack whether to guard it.
    if (Attacking(them, theirs)) {
        if (them.move != watchedMove_ || them.frame < watchedFrame_) blockThis_ = Next() % 100 < 55;
        watchedMove_ = them.move;
        watchedFrame_ = them.frame;
        if (blockThis_) {
            directions = theirs.area == MOVE_AREA_LOW ? (movetext::kDown | movetext::kBack) : movetext::kBack;
            return;
        }
    } else {
        watchedMove_ = -1;
    }
    if (TryCancel(own, me, mine, them, theirs, match.HitstopLeft(), directions, pressed)) return;
    // A guarding opponent: now and then walk up to it, then throw it.
    ZelvansMoveCommand grab{};
    ZelvansMoveInfo grabMove{};
    const bool canThrow = Guarding(them, theirs) &&
                          ThrowLine(own, static_cast<unsigned>(me.move), grab, grabMove) &&
                          me.frame >= grab.windowStart;
    if (!canThrow) approach_ = 0;
    if (canThrow && (approach_ > 0 || wait_ == 0)) {
        const float reach = grabMove.throwReach * 0.9f;
        if (distance <= reach && (approach_ > 0 || Next() % 100 < 30)) {
            directions = static_cast<std::uint8_t>(grab.joystick);
            pressed = static_cast<std::uint8_t>(grab.buttons);
            held_ = 0;
            approach_ = 0;
            wait_ = grabMove.totalFrames + 20 + static_cast<int>(Next() % 30);
            return;
        }
        if (distance > reach && (approach_ > 0 || (distance < 3.0f * reach && Next() % 100 < 20))) {
            approach_ = approach_ > 0 ? approach_ - 1 : 90;  // gives up after a second and a half
            directions = movetext::kForward;
            return;
        }
    }
    if (wait_ > 0) {
        --wait_;
        directions = held_;
        return;
    }
    // Attacks the current move can start whose reach covers the distance.
    std::vector<ZelvansMoveCommand> choices;
    float reach = 0;
    for (unsigned i = 0; i < own.NumTransitions(static_cast<unsigned>(me.move)); ++i) {
        ZelvansMoveCommand c{};
        ZelvansMoveInfo target{};
        if (!own.GetTransition(static_cast<unsigned>(me.move), i, &c) || !c.commanded || c.buttons == 0)
            continue;
        if (!own.GetMove(static_cast<unsigned>(c.toMove), &target) || target.type != MOVE_TYPE_ATTACK ||
            target.throwReach > 0.0f)
            continue;
        reach = std::fmax(reach, target.minAttackDistance);
        if (target.minAttackDistance >= distance && me.frame >= c.windowStart) choices.push_back(c);
    }
    const std::uint32_t roll = Next() % 100;
    if (!choices.empty() && roll < 45) {
        const ZelvansMoveCommand& c = choices[Next() % choices.size()];
        ZelvansMoveInfo target{};
        own.GetMove(static_cast<unsigned>(c.toMove), &target);
        held_ = 0;
        wait_ = target.totalFrames + 20 + static_cast<int>(Next() % 40);
        if (Plan(c.motion, static_cast<std::uint8_t>(c.buttons), directions, pressed)) return;
        directions = static_cast<std::uint8_t>(c.joystick);
        pressed = static_cast<std::uint8_t>(c.buttons);
        return;
    }
    // Far away: now and then a dash in, when the move has one.
    if (distance > reach * 1.5f && roll < 60) {
        for (unsigned i = 0; i < own.NumTransitions(static_cast<unsigned>(me.move)); ++i) {
            ZelvansMoveCommand c{};
            if (own.GetTransition(static_cast<unsigned>(me.move), i, &c) && c.commanded &&
                c.motion == MOVE_MOTION_DASH && Plan(c.motion, 0, directions, pressed)) {
                wait_ = 30;
                return;
            }
        }
    }
    // Out of reach: walk in. In reach but not attacking: hold ground or step back.
    if (distance > reach * 0.9f)
        held_ = movetext::kForward;
    else
        held_ = roll < 85 ? 0 : movetext::kBack;
    wait_ = 8 + static_cast<int>(Next() % 16);
    directions = held_;
}

bool Fight::Start(const Player players[2], std::string& error) {
    CZelvansMoveGraph* graphs[2] = {&first_, &second_};
    for (int p = 0; p < 2; ++p) {
        if (graphs[p]->Compile(players[p].fsm.c_str(), players[p].animations.c_str(), players[p].model) !=
            0) {
            error = players[p].fsm + ": " +
                    (graphs[p]->NumProblems() ? graphs[p]->Problem(0) : "cannot be played");
            return false;
        }
    }
    if (!NewMatch()) {
        error = players[0].fsm + ": cannot start a match";
        return false;
    }
    return true;
}

bool Fight::NewMatch() {
    if (match_.Create(&first_, &second_, nullptr) != 0) return false;
    ZelvansFighterStatus s{};
    match_.GetFighter(0, &s);
    startHealth_ = s.health > 0 ? s.health : 100.0f;
    return true;
}

int Fight::Wins(int player) const {
    ZelvansFighterStatus s{};
    match_.GetFighter(static_cast<unsigned>(player & 1), &s);
    return s.roundsWon;
}

void Fight::Step(const std::uint8_t directions[2], const std::uint8_t pressed[2]) {
    ++frame_;
    ZelvansMoveInput inputs[2];
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansFighterStatus status{};
        match_.GetFighter(p, &status);
        inputs[p] = ZelvansMoveInput{movetext::ControllerDirections(directions[p], status.facingRight != 0),
                                     pressed[p]};
    }
    match_.Step(inputs[0], inputs[1]);
    lines_.clear();
    const CZelvansMoveGraph* const graphs[2] = {&first_, &second_};
    // Frames count from the start of the fight, as the script and the PNG frames do;
    // in the first round that is the match frame `zvtool play` prints.
    for (unsigned i = 0; i < match_.NumEvents(); ++i) {
        const ZelvansMoveEvent& e = match_.Events()[i];
        lines_.push_back(movetext::EventLine(frame_, e, graphs));
    }
}
