// From the keyboard and game controllers to a fighter's held directions
// (MOVE_INPUT_* bits, screen relative) and held buttons (MOVE_BUTTON_*).
// Plain functions of the device state, so the mapping is tested without a
// device.
#pragma once

#include <SDL.h>

#include <cstdint>

struct HeldInput {
    std::uint8_t directions = 0;
    std::uint8_t buttons = 0;
};

// Which keys a player uses: all of them (one player on the keyboard), or one
// half each in a versus game (P1 W A S D with U I J K, P2 the arrows with
// keypad 4 5 1 2).
enum class KeyboardHalf { kAll, kLeft, kRight };

// `keys` is SDL's keyboard state, indexed by scancode; `count` its length.
HeldInput KeyboardInput(const std::uint8_t* keys, int count, KeyboardHalf half);

// A controller's state: the d-pad, the left stick, the face buttons.
struct PadState {
    bool up = false, down = false, left = false, right = false;
    int leftX = 0, leftY = 0;  // -32768 .. 32767, y down
    bool a = false, b = false, x = false, y = false;
};

// The stick counts past a third of its travel. X light punch, Y heavy punch,
// A light kick, B heavy kick: the face buttons laid out as on an arcade panel.
HeldInput PadInput(const PadState& pad);

// Reads an open SDL game controller.
PadState ReadPad(SDL_GameController* controller);
