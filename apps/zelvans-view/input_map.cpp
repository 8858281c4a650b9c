/*
 * Turns raw device state into HeldInput. Keyboard scancodes, and a controller's d-pad, stick and
 * face buttons, each set MOVE_INPUT_ direction bits and MOVE_BUTTON_ button bits. ReadPad samples
 * an SDL controller into a PadState, and PadInput maps that, so the mapping never touches the
 * device.
 */
#include "input_map.h"

#include <zelvans/moves.h>

namespace {

bool Down(const std::uint8_t* keys, int count, SDL_Scancode code) {
    // A scancode outside the array SDL returned counts as released, not as a read past its end.
    return code >= 0 && code < count && keys[code] != 0;
}

// A third of the axis's positive range, 10922; the stick must go past it either way to count.
constexpr int kStickThreshold = 32767 / 3;

}  // namespace

HeldInput KeyboardInput(const std::uint8_t* keys, int count, KeyboardHalf half) {
    HeldInput in;
    // kAll reads directions from both WASD and the arrows; kLeft reads only WASD, and kRight only
    // the arrows.
    const bool left = half != KeyboardHalf::kRight, right = half != KeyboardHalf::kLeft;
    auto any = [&](bool use, SDL_Scancode code) { return use && Down(keys, count, code); };
    // Opposite keys held together set both bits; nothing here resolves them.
    if (any(left, SDL_SCANCODE_W) || any(right, SDL_SCANCODE_UP)) in.directions |= MOVE_INPUT_UP;
    if (any(left, SDL_SCANCODE_S) || any(right, SDL_SCANCODE_DOWN)) in.directions |= MOVE_INPUT_DOWN;
    if (any(left, SDL_SCANCODE_A) || any(right, SDL_SCANCODE_LEFT)) in.directions |= MOVE_INPUT_LEFT;
    if (any(left, SDL_SCANCODE_D) || any(right, SDL_SCANCODE_RIGHT)) in.directions |= MOVE_INPUT_RIGHT;
    // Only kRight uses the keypad buttons; kAll and kLeft both use U I J K.
    if (half == KeyboardHalf::kRight) {
        if (any(true, SDL_SCANCODE_KP_4)) in.buttons |= MOVE_BUTTON_LP;
        if (any(true, SDL_SCANCODE_KP_5)) in.buttons |= MOVE_BUTTON_RP;
        if (any(true, SDL_SCANCODE_KP_1)) in.buttons |= MOVE_BUTTON_LK;
        if (any(true, SDL_SCANCODE_KP_2)) in.buttons |= MOVE_BUTTON_RK;
    } else {
        if (any(true, SDL_SCANCODE_U)) in.buttons |= MOVE_BUTTON_LP;
        if (any(true, SDL_SCANCODE_I)) in.buttons |= MOVE_BUTTON_RP;
        if (any(true, SDL_SCANCODE_J)) in.buttons |= MOVE_BUTTON_LK;
        if (any(true, SDL_SCANCODE_K)) in.buttons |= MOVE_BUTTON_RK;
    }
    return in;
}

HeldInput PadInput(const PadState& pad) {
    HeldInput in;
    // Either the d-pad or the stick sets a direction. Negative leftY is up because y runs down:
    // leftY -12000 is past -10922 and sets up.
    if (pad.up || pad.leftY < -kStickThreshold) in.directions |= MOVE_INPUT_UP;
    if (pad.down || pad.leftY > kStickThreshold) in.directions |= MOVE_INPUT_DOWN;
    if (pad.left || pad.leftX < -kStickThreshold) in.directions |= MOVE_INPUT_LEFT;
    if (pad.right || pad.leftX > kStickThreshold) in.directions |= MOVE_INPUT_RIGHT;
    if (pad.x) in.buttons |= MOVE_BUTTON_LP;
    if (pad.y) in.buttons |= MOVE_BUTTON_RP;
    if (pad.a) in.buttons |= MOVE_BUTTON_LK;
    if (pad.b) in.buttons |= MOVE_BUTTON_RK;
    return in;
}

PadState ReadPad(SDL_GameController* c) {
    PadState pad;
    // A null controller gives a PadState with everything released and centred.
    if (c == nullptr) return pad;
    auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    pad.up = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.down = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.left = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.right = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad.leftX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    pad.leftY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    pad.a = button(SDL_CONTROLLER_BUTTON_A);
    pad.b = button(SDL_CONTROLLER_BUTTON_B);
    pad.x = button(SDL_CONTROLLER_BUTTON_X);
    pad.y = button(SDL_CONTROLLER_BUTTON_Y);
    return pad;
}
