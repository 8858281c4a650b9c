#include "fight.h"

#include <cmath>

namespace {

bool Attacking(const ZelvansFighterStatus& s, const ZelvansMoveInfo& m) {
    return m.type == MOVE_TYPE_ATTACK && (s.phase == MOVE_PHASE_STARTUP || s.phase == MOVE_PHASE_ACTIVE);
}

}  // namespace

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
    ZelvansFighterStatus me{}, them{};
    match.GetFighter(self, &me);
    match.GetFighter(1 - self, &them);
    ZelvansMoveInfo mine{}, theirs{};
    own.GetMove(static_cast<unsigned>(me.move), &mine);
    other.GetMove(static_cast<unsigned>(them.move), &theirs);
    const float distance = std::fabs(them.position.x - me.position.x);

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
        if (!own.GetMove(static_cast<unsigned>(c.toMove), &target) || target.type != MOVE_TYPE_ATTACK)
            continue;
        reach = std::fmax(reach, target.minAttackDistance);
        if (target.minAttackDistance >= distance && me.frame >= c.windowStart) choices.push_back(c);
    }
    const std::uint32_t roll = Next() % 100;
    if (!choices.empty() && roll < 45) {
        const ZelvansMoveCommand& c = choices[Next() % choices.size()];
        directions = static_cast<std::uint8_t>(c.joystick);
        pressed = static_cast<std::uint8_t>(c.buttons);
        ZelvansMoveInfo target{};
        own.GetMove(static_cast<unsigned>(c.toMove), &target);
        held_ = 0;
        wait_ = target.totalFrames + 20 + static_cast<int>(Next() % 40);
        return;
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
