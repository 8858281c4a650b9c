// Internal: the plain state of a match, its rules and its canonical bytes.
#pragma once

#include <zelvans/moves.h>

#include <cstddef>
#include <cstdint>

#include "moves/move_graph.h"

namespace zelvans::moves {

constexpr std::uint8_t kNoPress = 255;
constexpr int kBufferFrames = 6;  // a press stays this many frames
constexpr int kComboFrames = 3;   // two presses at most this far apart combine
constexpr int kPushbackFrames = 6;

// After a hit: 0 free, kMayLeave commands from the ending point on, kStunned none until the end.
constexpr std::uint8_t kFree = 0, kMayLeave = 1, kStunned = 2;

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
    std::uint8_t directions = 0;                                          // held this frame, as given
    std::uint8_t buttons = 0;                                             // held this frame
    std::uint8_t pressAge[4] = {kNoPress, kNoPress, kNoPress, kNoPress};  // LP RP LK RK
    std::uint8_t contact = 0;  // the current attack has made its contact
    std::uint8_t reaction = kFree;
    std::uint8_t pushFrames = 0;
    float pushX = 0, pushZ = 0;  // per frame
};

struct MatchState {
    std::uint32_t frame = 0;
    std::uint8_t over = 0;
    FighterState fighters[2];
};

// Canonical little-endian bytes of the state.
constexpr std::size_t kFighterBytes = 3 * 4 + 11 * 4 + 9;           // 3 integers, 11 floats, 9 bytes
constexpr std::size_t kStateBytes = 4 + 4 + 1 + 2 * kFighterBytes;  // mark, frame, over, fighters
void WriteState(const MatchState& state, std::uint8_t* out);
// False when the bytes are not a state whose moves exist in the graphs.
bool ReadState(const std::uint8_t* data, std::size_t size, const Graph* graphs[2], MatchState& state);
std::uint64_t Fnv1a64(const std::uint8_t* data, std::size_t size);

// Rules that need no model.
std::uint8_t PhaseAt(const Move& move, std::int32_t frame);
// Joystick code (U D F B bits) of the held directions for a fighter facing right or left.
std::uint32_t HeldCommand(std::uint8_t directions, bool facingRight);
bool FacingRight(float heading);
// Ages the buffer and adds the presses of `buttons` held now and not before.
void UpdateBuffer(FighterState& f, std::uint8_t buttons);
// Whether the buffered presses give the button code.
bool BufferHas(const FighterState& f, std::uint32_t code);
void ConsumePresses(FighterState& f, std::uint32_t code);
// The commanded transition that fires now, or -1.
std::int32_t ChooseCommand(const Graph& graph, const FighterState& f, std::uint32_t held);
// Share of the forward translation done at time ms of the move (0..1).
float ForwardShare(const Move& move, double ms);
bool AreaBlockedBy(std::uint8_t area, std::uint8_t blocking);

}  // namespace zelvans::moves
