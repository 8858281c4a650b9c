// Internal: a fighter's controller as the rules read it. Held directions are
// turned into the .fsm's joystick code relative to the opponent, presses wait
// in a short buffer, and the held direction of each recent frame is kept as a
// numpad digit (6 forward, 2 down, 5 neutral) for motion commands.
#pragma once

#include <zelvans/moves.h>

#include <cstdint>

namespace zelvans::moves {

constexpr std::uint8_t kNoPress = 255;
constexpr int kBufferFrames = 6;    // a press stays this many frames
constexpr int kComboFrames = 3;     // two presses at most this far apart combine
constexpr int kHistoryFrames = 16;  // frames of directions kept
constexpr int kButtons = 4;

struct InputState {
    std::uint8_t directions = 0;  // MOVE_INPUT_* held this frame, as given
    std::uint8_t buttons = 0;     // MOVE_BUTTON_* held this frame
    std::uint8_t pressAge[kButtons] = {kNoPress, kNoPress, kNoPress, kNoPress};               // LP RP LK RK
    std::uint8_t history[kHistoryFrames] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};  // [0] newest
};

// Joystick code (U D F B bits) of the held directions for a fighter facing
// right or left; opposite directions held together cancel.
std::uint32_t HeldCommand(std::uint8_t directions, bool facingRight);
// The numpad digit of a joystick code: 1..9, 5 for neutral.
std::uint8_t NumpadOf(std::uint32_t joystick);
// A frame of input: the held state is stored, presses of buttons not held on
// the previous frame enter the buffer, the direction enters the history.
// While `frozen` (hitstop) presses are still taken but the buffer does not age.
void TakeInput(InputState& in, ZelvansMoveInput given, bool facingRight, bool frozen);
// Whether the buffered presses give the button code.
bool BufferHas(const InputState& in, std::uint32_t code);
void ConsumePresses(InputState& in, std::uint32_t code);
// False when the bytes of a saved input are not one a step can make.
bool InputValid(const InputState& in);

}  // namespace zelvans::moves
