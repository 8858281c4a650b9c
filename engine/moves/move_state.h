// Internal: the plain state of a match and its canonical bytes. Every field
// goes through one visitor (VisitFields), which Save, Load and Hash all use,
// so a new field is added in one place.
#pragma once

#include <zelvans/moves.h>

#include <cstddef>
#include <cstdint>

#include "moves/move_graph.h"
#include "moves/move_input.h"

namespace zelvans::moves {

constexpr int kPushbackFrames = 6;  // pushback is spread over this many frames
constexpr std::uint8_t kNoWinner = 255;
constexpr std::int32_t kMaxEscapeFrames = 60;  // the longest throw escape window a file may set
// FighterState::contact: what the current attack's contact was.
constexpr std::uint8_t kContactNone = 0;
constexpr std::uint8_t kContactHit = 1;
constexpr std::uint8_t kContactBlock = 2;

struct FighterState {
    std::int32_t move = 0;
    std::int32_t frame = 0;
    std::int32_t previousMove = -1;  // the move being faded out, -1 none
    float previousMs = 0;            // its frozen time
    float blendMs = 0;               // length of the crossfade into `move`
    float x = 0, y = 0, z = 0;
    float groundY = 0;
    float heading = 0;      // radians; forward is (sin, 0, cos)
    float moveHeading = 0;  // heading when the move started: its translation's frame
    float health = 100;
    InputState input;
    std::uint8_t contact = 0;    // the current attack's contact: kContactNone, Hit or Block
    std::int32_t stun = 0;       // frames of hitstun or blockstun left
    std::uint16_t combo = 0;     // hits taken in the combo going on
    std::uint8_t heldEntry = 0;  // joystick bits whose release ends the move, 0 none
    std::uint8_t pushFrames = 0;
    float pushX = 0, pushZ = 0;  // per frame
    std::uint8_t wins = 0;
    // The arc of an airborne fighter (see move_air.h); all zero on the ground.
    std::uint8_t air = 0;         // MOVE_AIR_*
    std::int32_t airMove = -1;    // the jump that began the arc, -1 none (a juggle)
    std::int32_t airFrame = 0;    // frames of the arc so far
    std::int32_t airFrames = 0;   // the frame of the arc it lands on
    float airStart = 0;           // height above the ground the arc began at
    float airRise = 0;            // upward speed at the start, per frame
    float airGravity = 0;         // per frame per frame
    float airX = 0, airZ = 0;     // travel per frame
    std::uint8_t juggleHits = 0;  // hits taken in the juggle going on
    // Held in the opponent's throw: its throw move (-1 not held), this
    // fighter's place relative to the thrower, the escape window's frames
    // left, and 1 while the throw's damage has yet to land.
    std::int32_t heldBy = -1;
    float heldX = 0, heldZ = 0;
    std::int32_t escapeLeft = 0;
    std::uint8_t throwDamage = 0;
    // The line whose command started the move, while a later part of the same
    // press may still join it (see ChooseTogether); -1 none.
    std::int32_t entryLine = -1;
};

struct MatchState {
    std::uint32_t frame = 0;
    std::uint8_t over = 0;  // the round has ended
    std::uint8_t matchOver = 0;
    std::uint8_t winner = kNoWinner;  // of the match: 0, 1 or MOVE_DRAW
    std::uint8_t round = 1;
    std::int32_t timer = -1;  // frames left on the round timer, -1 none
    std::int32_t sinceRoundEnd = 0;
    std::int32_t hitstop = 0;  // frames both fighters stay frozen
    FighterState fighters[2];
};

// Calls v(field) for every field of the state in the canonical order. The
// visitor takes std::uint8_t, std::uint16_t, std::int32_t, std::uint32_t and
// float fields (const or not, as the state is).
template <typename Input, typename V>
constexpr void VisitInput(Input& in, V&& v) {
    v(in.directions);
    v(in.buttons);
    for (auto& age : in.pressAge) v(age);
    for (auto& digit : in.history) v(digit);
    v(in.chargeBack);
    v(in.chargeDown);
}

template <typename Fighter, typename V>
constexpr void VisitFighter(Fighter& f, V&& v) {
    v(f.move);
    v(f.frame);
    v(f.previousMove);
    v(f.previousMs);
    v(f.blendMs);
    v(f.x);
    v(f.y);
    v(f.z);
    v(f.groundY);
    v(f.heading);
    v(f.moveHeading);
    v(f.health);
    VisitInput(f.input, v);
    v(f.contact);
    v(f.stun);
    v(f.combo);
    v(f.heldEntry);
    v(f.pushFrames);
    v(f.pushX);
    v(f.pushZ);
    v(f.wins);
    v(f.air);
    v(f.airMove);
    v(f.airFrame);
    v(f.airFrames);
    v(f.airStart);
    v(f.airRise);
    v(f.airGravity);
    v(f.airX);
    v(f.airZ);
    v(f.juggleHits);
    v(f.heldBy);
    v(f.heldX);
    v(f.heldZ);
    v(f.escapeLeft);
    v(f.throwDamage);
    v(f.entryLine);
}

template <typename State, typename V>
constexpr void VisitFields(State& s, V&& v) {
    v(s.frame);
    v(s.over);
    v(s.matchOver);
    v(s.winner);
    v(s.round);
    v(s.timer);
    v(s.sinceRoundEnd);
    v(s.hitstop);
    for (auto& f : s.fighters) VisitFighter(f, v);
}

struct ByteCounter {
    std::size_t bytes = 0;
    template <typename T>
    constexpr void operator()(const T&) {
        bytes += sizeof(T);
    }
};

// Bytes of the canonical form: a 4-byte mark, then every field little-endian.
constexpr std::size_t StateBytes() {
    ByteCounter c;
    const MatchState s{};
    VisitFields(s, c);
    return 4 + c.bytes;
}
void WriteState(const MatchState& state, std::uint8_t* out);
// Limits a loaded state must keep to be one a step can make.
struct StateLimits {
    const Graph* graphs[2];
    std::int32_t roundFrames;  // -1 none
    std::uint8_t roundsToWin;
};
// False, the state untouched, when the bytes are not such a state.
bool ReadState(const std::uint8_t* data, std::size_t size, const StateLimits& limits, MatchState& state);
std::uint64_t Fnv1a64(const std::uint8_t* data, std::size_t size);
std::uint64_t HashState(const MatchState& state);

}  // namespace zelvans::moves
