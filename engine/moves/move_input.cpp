#include "moves/move_input.h"

#include "formats/fsm/fsm_values.h"

namespace zelvans::moves {
namespace {

constexpr std::uint8_t kButtonBits[kButtons] = {MOVE_BUTTON_LP, MOVE_BUTTON_RP, MOVE_BUTTON_LK,
                                                MOVE_BUTTON_RK};

int BitCount(std::uint32_t v) {
    int n = 0;
    for (; v != 0; v &= v - 1) ++n;
    return n;
}

}  // namespace

std::uint32_t HeldCommand(std::uint8_t directions, bool facingRight) {
    std::uint32_t code = 0;
    const bool up = directions & MOVE_INPUT_UP, down = directions & MOVE_INPUT_DOWN;
    const bool left = directions & MOVE_INPUT_LEFT, right = directions & MOVE_INPUT_RIGHT;
    if (up != down) code |= up ? movegraph::kJoyUp : movegraph::kJoyDown;
    if (left != right) code |= (right == facingRight) ? movegraph::kJoyForward : movegraph::kJoyBack;
    return code;
}

std::uint8_t NumpadOf(std::uint32_t joystick) {
    const int row = (joystick & movegraph::kJoyUp) ? 2 : (joystick & movegraph::kJoyDown) ? 0 : 1;
    const int column = (joystick & movegraph::kJoyForward) ? 2 : (joystick & movegraph::kJoyBack) ? 0 : 1;
    return static_cast<std::uint8_t>(row * 3 + column + 1);
}

void TakeInput(InputState& in, ZelvansMoveInput given, bool facingRight, bool frozen) {
    const std::uint8_t pressed = static_cast<std::uint8_t>(given.buttons & ~in.buttons);
    for (int b = 0; b < kButtons; ++b) {
        std::uint8_t& age = in.pressAge[b];
        if (age != kNoPress && !frozen)
            age = age + 1 >= kBufferFrames ? kNoPress : static_cast<std::uint8_t>(age + 1);
        if (pressed & kButtonBits[b]) age = 0;
    }
    in.buttons = given.buttons;
    in.directions = given.directions;
    for (int i = kHistoryFrames - 1; i > 0; --i) in.history[i] = in.history[i - 1];
    in.history[0] = NumpadOf(HeldCommand(given.directions, facingRight));
}

bool BufferHas(const InputState& in, std::uint32_t code) {
    if ((code & ~0xF0u) != 0) return false;  // not a button code
    int youngest = kBufferFrames, oldest = -1;
    for (int b = 0; b < kButtons; ++b) {
        if (!(code & kButtonBits[b])) continue;
        const std::uint8_t age = in.pressAge[b];
        if (age == kNoPress) return false;
        youngest = age < youngest ? age : youngest;
        oldest = age > oldest ? age : oldest;
    }
    return BitCount(code) < 2 || oldest - youngest <= kComboFrames;
}

void ConsumePresses(InputState& in, std::uint32_t code) {
    for (int b = 0; b < kButtons; ++b)
        if (code & kButtonBits[b]) in.pressAge[b] = kNoPress;
}

bool InputValid(const InputState& in) {
    for (std::uint8_t age : in.pressAge)
        if (age != kNoPress && age >= kBufferFrames) return false;
    for (std::uint8_t digit : in.history)
        if (digit < 1 || digit > 9) return false;
    return true;
}

}  // namespace zelvans::moves
