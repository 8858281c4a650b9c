// Internal: a fighter's controller as the rules read it. Held directions are
// turned into the .fsm's joystick code relative to the opponent, presses wait
// in a short buffer, and the held direction of each recent frame is kept as a
// numpad digit (6 forward, 2 down, 5 neutral) for motion commands.
#pragma once

#include <zelvans/moves.h>

#include <cstdint>

namespace zelvans::moves {

constexpr std::uint8_t kNoPress = 255;
constexpr int kBufferFrames = 6;  // a press stays this many frames
constexpr int kComboFrames = 3;   // two presses at most this far apart combine
// Frames of directions kept: a press can wait in the buffer, a motion's last
// direction come 8 frames before the press and a half circle span 16 frames.
constexpr int kHistoryFrames = 32;
constexpr int kButtons = 4;
constexpr std::uint8_t kMaxCharge = 255;  // charge counters stop here

struct InputState {
    std::uint8_t directions = 0;  // MOVE_INPUT_* held this frame, as given
    std::uint8_t buttons = 0;     // MOVE_BUTTON_* held this frame
    std::uint8_t pressAge[kButtons] = {kNoPress, kNoPress, kNoPress, kNoPress};  // LP RP LK RK
    std::uint8_t history[kHistoryFrames] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,
                                            5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};  // [0] newest
    // Frames in a row of the latest run of back (1 4 7) and of down (1 2 3),
    // kept after the run ends: the charges, longer than the history.
    std::uint8_t chargeBack = 0;
    std::uint8_t chargeDown = 0;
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
// The age of the latest press of the code's buttons (0: this frame), or -1
// when a button of it is not in the buffer.
int PressAge(const InputState& in, std::uint32_t code);
bool BufferHas(const InputState& in, std::uint32_t code);
void ConsumePresses(InputState& in, std::uint32_t code);
// Puts back the code's taken presses as made `age` frames ago (below kBufferFrames).
void RestorePresses(InputState& in, std::uint32_t code, std::uint8_t age);
// False when the bytes of a saved input are not one a step can make.
bool InputValid(const InputState& in);

}  // namespace zelvans::moves
