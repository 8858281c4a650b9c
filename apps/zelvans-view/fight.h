// The fight: two characters played by the move runtime from their .fsm
// graphs, inputs from a script, the keyboard, a controller or the computer,
// and the event lines `zvtool play` prints. No drawing here; the viewer shows
// what the fight's state says.
#pragma once

#include <zelvans/moves.h>

#include <cstdint>
#include <string>
#include <vector>

#include "move_text.h"

class CZelvansModelAnimated;

// A simple computer player: walks in (dashing now and then), jumps in now and
// then with its air attack, answers a close jump with its anti-air, blocks some
// attacks, now and then walks up to a guarding opponent and throws it, tries
// to break some throws, and picks attacks whose MinAttackDistance covers the distance,
// entering a special's motion frame by frame. Its only randomness is its own
// seeded generator, so the same seed and the same match give the same play.
class ComputerPlayer {
public:
    explicit ComputerPlayer(std::uint32_t seed) : rng_(seed != 0 ? seed : 0x9E3779B9u) {}
    // Script directions (relative to the opponent) and pressed buttons for this frame.
    void Decide(const CZelvansMatch& match, const CZelvansMoveGraph& own, const CZelvansMoveGraph& other,
                unsigned self, std::uint8_t& directions, std::uint8_t& pressed);

private:
    std::uint32_t Next();
    // Starts entering a motion (false for none, or a charge); its first frame now.
    bool Plan(std::uint8_t motion, std::uint8_t buttons, std::uint8_t& directions, std::uint8_t& pressed);
    // The air: the anti-air against a close jump, the air attack on the way
    // down of its own jump, and now and then a jump in; false when none applies.
    bool DecideAir(const CZelvansMoveGraph& own, const ZelvansFighterStatus& me,
                   const ZelvansFighterStatus& them, float distance, std::uint8_t& directions,
                   std::uint8_t& pressed);
    // Sometimes follows an attack of ours that connected with one of its
    // cancels: the target's command from the starting state, entered now.
    bool TryCancel(const CZelvansMoveGraph& own, const ZelvansFighterStatus& me, const ZelvansMoveInfo& mine,
                   const ZelvansFighterStatus& them, const ZelvansMoveInfo& theirs, int hitstop,
                   std::uint8_t& directions, std::uint8_t& pressed);

    std::uint32_t rng_;
    // A motion being entered: the directions of its coming frames, oldest
    // last, and the buttons pressed on its last frame.
    std::vector<std::uint8_t> motionFrames_;
    std::uint8_t motionButtons_ = 0;
    int wait_ = 40;  // frames before the next choice
    std::uint8_t held_ = 0;
    std::int32_t watchedMove_ = -1, watchedFrame_ = 0;
    bool blockThis_ = false;
    bool answeredJump_ = false;  // the opponent's jump going on has had its one roll for an anti-air
    int airAttackFrame_ = -1;    // the frame of its jump the air attack is pressed on; -1 none
    // Held in a throw: the frames until the escape press, 0 none planned.
    bool heldSeen_ = false;
    int escapeIn_ = 0;
    int approach_ = 0;                 // frames left of a walk up to a guarding opponent to throw it
    std::int32_t cancelDecided_ = -1;  // the attack whose cancel was decided on, -1 none
};

class Fight {
public:
    struct Player {
        std::string fsm;
        std::string animations;  // folder of the graph's animation files
        CZelvansModelAnimated* model = nullptr;
    };

    // Compiles both graphs for their models and starts the first round.
    bool Start(const Player players[2], std::string& error);
    // One frame of 1/60 s; inputs are script directions and pressed buttons.
    void Step(const std::uint8_t directions[2], const std::uint8_t pressed[2]);
    // Event lines of the last step, as `zvtool play` prints them.
    const std::vector<std::string>& Lines() const { return lines_; }
    // A fresh match: round 1, full health, the fighters back at their places.
    bool NewMatch();

    const CZelvansMatch& Match() const { return match_; }
    // Online and replays: a session or replay steps the match, and the
    // fight's frame follows it.
    CZelvansMatch& SteppedMatch() { return match_; }
    void FollowFrame(std::uint32_t frame) { frame_ = frame; }
    const CZelvansMoveGraph& Graph(int player) const { return player == 0 ? first_ : second_; }
    std::uint32_t Frame() const { return frame_; }  // frames since the fight started
    int Round() const { return match_.Round(); }
    int Wins(int player) const;
    float StartHealth() const { return startHealth_; }

private:
    CZelvansMoveGraph first_, second_;
    CZelvansMatch match_;
    std::vector<std::string> lines_;
    std::uint32_t frame_ = 0;
    float startHealth_ = 100.0f;
};
