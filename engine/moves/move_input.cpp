/*
 * Each TakeInput call ages the press buffer, records new presses at age 0, pushes the frame's
 * numpad digit into the history, and extends the back and down charge counters. The rule code then
 * queries the buffer with PressAge and BufferHas, takes presses with ConsumePresses and can return
 * them with RestorePresses. InputValid checks a loaded state against what these steps can produce.
 */
#include "moves/move_input.h"

#include "formats/fsm/fsm_values.h"

namespace zelvans::moves {
namespace {

// Order matches the pressAge slots.
constexpr std::uint8_t kButtonBits[kButtons] = {MOVE_BUTTON_LP, MOVE_BUTTON_RP, MOVE_BUTTON_LK,
                                                MOVE_BUTTON_RK};

// Per NumpadOf, the back column is 1, 4 and 7 and the down row is 1, 2 and 3.
bool Back(std::uint8_t digit) {
    return digit == 1 || digit == 4 || digit == 7;
}
bool Down(std::uint8_t digit) {
    return digit >= 1 && digit <= 3;
}

// The run of frames in a row ending at the newest: counted on while it lasts,
// kept when it ends, restarted at 1.
void Charge(std::uint8_t& counter, bool now, bool before) {
    // A frame outside the run leaves the counter as it is, so a charge outlives its release. Three
    // back frames then neutral give 1, 2, 3, then it stays 3; the next back frame restarts at 1.
    // The counter stops at kMaxCharge.
    if (!now) return;
    counter = !before ? 1 : counter < kMaxCharge ? static_cast<std::uint8_t>(counter + 1) : kMaxCharge;
}

// The length of the newest run of `inRun` frames in the history, and whether
// the history shows where it began.
template <typename F>
int RunLength(const InputState& in, F inRun, bool& whole) {
    // Newer frames outside the run are skipped before counting. whole is true when the run ends
    // before the oldest kept frame.
    int at = 0;
    while (at < kHistoryFrames && !inRun(in.history[at])) ++at;
    int n = 0;
    while (at + n < kHistoryFrames && inRun(in.history[at + n])) ++n;
    whole = at + n < kHistoryFrames;
    return n;
}

bool ChargeValid(const InputState& in, std::uint8_t counter, bool (*inRun)(std::uint8_t)) {
    bool whole = false;
    const int n = RunLength(in, inRun, whole);
    if (n == 0) return true;  // an older run, out of sight
    // A run that began inside the history must equal the counter; one reaching past the history's
    // end only bounds it from below.
    return whole ? counter == n : counter >= n;
}

int BitCount(std::uint32_t v) {
    int n = 0;
    // Each pass clears the lowest set bit.
    for (; v != 0; v &= v - 1) ++n;
    return n;
}

}  // namespace

std::uint32_t HeldCommand(std::uint8_t directions, bool facingRight) {
    std::uint32_t code = 0;
    const bool up = directions & MOVE_INPUT_UP, down = directions & MOVE_INPUT_DOWN;
    const bool left = directions & MOVE_INPUT_LEFT, right = directions & MOVE_INPUT_RIGHT;
    if (up != down) code |= up ? fsm::kJoyUp : fsm::kJoyDown;
    // Right maps to forward when facing right, left when facing left.
    if (left != right) code |= (right == facingRight) ? fsm::kJoyForward : fsm::kJoyBack;
    return code;
}

std::uint8_t NumpadOf(std::uint32_t joystick) {
    // Up-forward gives 2*3+2+1 = 9 and neutral gives 1*3+1+1 = 5.
    const int row = (joystick & fsm::kJoyUp) ? 2 : (joystick & fsm::kJoyDown) ? 0 : 1;
    const int column = (joystick & fsm::kJoyForward) ? 2 : (joystick & fsm::kJoyBack) ? 0 : 1;
    return static_cast<std::uint8_t>(row * 3 + column + 1);
}

void TakeInput(InputState& in, ZelvansMoveInput given, bool facingRight, bool frozen) {
    // Only buttons not held last frame count, so holding a button presses it once.
    const std::uint8_t pressed = static_cast<std::uint8_t>(given.buttons & ~in.buttons);
    for (int b = 0; b < kButtons; ++b) {
        std::uint8_t& age = in.pressAge[b];
        // Aging comes before marking, so a press made this frame reads 0. An age reaching
        // kBufferFrames drops out.
        if (age != kNoPress && !frozen)
            age = age + 1 >= kBufferFrames ? kNoPress : static_cast<std::uint8_t>(age + 1);
        if (pressed & kButtonBits[b]) age = 0;
    }
    in.buttons = given.buttons;
    in.directions = given.directions;
    for (int i = kHistoryFrames - 1; i > 0; --i) in.history[i] = in.history[i - 1];
    in.history[0] = NumpadOf(HeldCommand(given.directions, facingRight));
    Charge(in.chargeBack, Back(in.history[0]), Back(in.history[1]));
    Charge(in.chargeDown, Down(in.history[0]), Down(in.history[1]));
}

int PressAge(const InputState& in, std::uint32_t code) {
    int youngest = -1;
    for (int b = 0; b < kButtons; ++b) {
        if (!(code & kButtonBits[b])) continue;
        const std::uint8_t age = in.pressAge[b];
        // Any button of the code missing from the buffer gives -1; otherwise the youngest age.
        if (age == kNoPress) return -1;
        youngest = youngest < 0 || age < youngest ? age : youngest;
    }
    return youngest;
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
    // A single button matches at any buffered age. Several must lie within kComboFrames of each
    // other: ages 1 and 4 combine, 1 and 5 do not.
    return BitCount(code) < 2 || oldest - youngest <= kComboFrames;
}

void ConsumePresses(InputState& in, std::uint32_t code) {
    for (int b = 0; b < kButtons; ++b)
        if (code & kButtonBits[b]) in.pressAge[b] = kNoPress;
}

void RestorePresses(InputState& in, std::uint32_t code, std::uint8_t age) {
    // Only absent presses are restored, so a newer press of the same button keeps its own age.
    for (int b = 0; b < kButtons; ++b)
        if ((code & kButtonBits[b]) && in.pressAge[b] == kNoPress) in.pressAge[b] = age;
}

bool InputValid(const InputState& in) {
    for (std::uint8_t age : in.pressAge)
        if (age != kNoPress && age >= kBufferFrames) return false;
    for (std::uint8_t digit : in.history)
        if (digit < 1 || digit > 9) return false;
    return ChargeValid(in, in.chargeBack, Back) && ChargeValid(in, in.chargeDown, Down);
}

}  // namespace zelvans::moves
