// The host's keyboard and controller mapping, on plain device states and on
// a virtual controller plugged in and out through SDL.
#include <gtest/gtest.h>

#include <SDL.h>

#include <zelvans/moves.h>

#include <vector>

#include "input_map.h"

namespace {

// One keyboard case: the held scancodes, which half of the keyboard is read, and the exact
// direction and button bits expected for them.
struct KeyCase {
    const char* what;
    std::vector<SDL_Scancode> keys;
    KeyboardHalf half;
    std::uint8_t directions, buttons;
};

TEST(HostInputMap, KeysGiveDirectionsAndButtonsPerHalf) {
    // In kLeft the arrows count for nothing while A and K still read; in kRight W counts for
    // nothing. Each expectation is the whole bit set, so a stray extra bit fails the case.
    const KeyCase cases[] = {
        {"arrows alone",
         {SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN},
         KeyboardHalf::kAll,
         MOVE_INPUT_LEFT | MOVE_INPUT_DOWN,
         0},
        {"WASD alone",
         {SDL_SCANCODE_D, SDL_SCANCODE_W},
         KeyboardHalf::kAll,
         MOVE_INPUT_RIGHT | MOVE_INPUT_UP,
         0},
        {"the four buttons",
         {SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K},
         KeyboardHalf::kAll,
         0,
         MOVE_BUTTON_LP | MOVE_BUTTON_RP | MOVE_BUTTON_LK | MOVE_BUTTON_RK},
        {"P1's half ignores the arrows",
         {SDL_SCANCODE_LEFT, SDL_SCANCODE_A, SDL_SCANCODE_K},
         KeyboardHalf::kLeft,
         MOVE_INPUT_LEFT,
         MOVE_BUTTON_RK},
        {"P1's half, arrows only", {SDL_SCANCODE_RIGHT}, KeyboardHalf::kLeft, 0, 0},
        {"P2's half: arrows and keypad",
         {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_2, SDL_SCANCODE_U},
         KeyboardHalf::kRight,
         MOVE_INPUT_RIGHT,
         MOVE_BUTTON_LP | MOVE_BUTTON_RK},
        {"P2's half ignores WASD", {SDL_SCANCODE_W}, KeyboardHalf::kRight, 0, 0},
    };
    for (const KeyCase& c : cases) {
        // A zeroed state per case, so only the listed scancodes read as held and nothing carries
        // over from the case before.
        std::uint8_t keys[SDL_NUM_SCANCODES] = {};
        for (SDL_Scancode k : c.keys) keys[k] = 1;
        const HeldInput in = KeyboardInput(keys, SDL_NUM_SCANCODES, c.half);
        EXPECT_EQ(in.directions, c.directions) << c.what;
        EXPECT_EQ(in.buttons, c.buttons) << c.what;
    }
    // A state shorter than the scancode range reads as keys up, not past its end.
    std::uint8_t few[4] = {1, 1, 1, 1};
    // All four bytes are 1, yet the letter and arrow scancodes all lie past index 3 (A is 4), so
    // any button bit here would mean KeyboardInput read beyond the length it was given.
    EXPECT_EQ(KeyboardInput(few, 4, KeyboardHalf::kAll).buttons, 0);
}

TEST(HostInputMap, PadDirectionsFromDpadOrStickPastAThird) {
    PadState pad;
    EXPECT_EQ(PadInput(pad).directions, 0);
    // 32767 / 4 is 8191, under a third of full range (about 10922), so neither axis gives a
    // direction.
    pad.leftX = 32767 / 4;  // inside the dead zone
    pad.leftY = -32767 / 4;
    EXPECT_EQ(PadInput(pad).directions, 0);
    // 20000 is past 10922 on both axes, so the read is right and down.
    pad.leftX = 20000;
    pad.leftY = 20000;  // y grows downwards
    EXPECT_EQ(PadInput(pad).directions, MOVE_INPUT_RIGHT | MOVE_INPUT_DOWN);
    // Reset so the stick values from the step before add no bits to the d-pad check.
    pad = PadState{};
    pad.up = pad.left = true;
    EXPECT_EQ(PadInput(pad).directions, MOVE_INPUT_UP | MOVE_INPUT_LEFT);
    pad = PadState{};
    // Face buttons: X is LP, B is RK, Y is RP and A is LK.
    pad.x = pad.b = true;
    EXPECT_EQ(PadInput(pad).buttons, MOVE_BUTTON_LP | MOVE_BUTTON_RK);
    pad = PadState{};
    pad.y = pad.a = true;
    EXPECT_EQ(PadInput(pad).buttons, MOVE_BUTTON_RP | MOVE_BUTTON_LK);
    // A null controller reads as a pad with nothing pressed.
    EXPECT_EQ(PadInput(ReadPad(nullptr)).buttons, 0);
}

// A virtual controller: plugged in, read through the game-controller
// interface, unplugged; each step arrives as the events the host handles.
TEST(HostInputMap, AVirtualControllerIsReadAndHotPlugged) {
    // Without the game-controller subsystem the test is skipped rather than failed.
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    // Declaring every standard axis and button lets SDL treat the virtual device as a game
    // controller; a negative index skips the test after shutting SDL down.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        SDL_Quit();
        GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    }
    SDL_Event e;
    bool added = false;
    // Pumping moves the attach into the queue; the loop drains every pending event and notes
    // whether any was a controller add.
    SDL_PumpEvents();
    while (SDL_PollEvent(&e)) added |= e.type == SDL_CONTROLLERDEVICEADDED;
    EXPECT_TRUE(added);
    ASSERT_TRUE(SDL_IsGameController(index));
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    // 30000 is past a third of range on the y axis, which grows downwards, so together with the
    // d-pad left the read is left and down.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    // The update applies the values set on the virtual joystick before ReadPad reads them.
    SDL_GameControllerUpdate();
    const HeldInput in = PadInput(ReadPad(pad));
    EXPECT_EQ(in.buttons, MOVE_BUTTON_LP);
    EXPECT_EQ(in.directions, MOVE_INPUT_LEFT | MOVE_INPUT_DOWN);
    SDL_GameControllerClose(pad);
    SDL_JoystickDetachVirtual(index);
    bool removed = false;
    SDL_PumpEvents();
    // The detach may show as a controller removal or a joystick removal, so either one counts.
    while (SDL_PollEvent(&e))
        removed |= e.type == SDL_CONTROLLERDEVICEREMOVED || e.type == SDL_JOYDEVICEREMOVED;
    EXPECT_TRUE(removed);
    SDL_Quit();
}

}  // namespace
