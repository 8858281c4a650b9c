// The value lists that the property dialogs offer and the codes the file
// stores for them. For the plain lists a code is the entry's position; the
// joystick and button lists carry bit-set codes of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvans::fsm {

struct FsmValueList {
    const char* const* texts;
    std::size_t count;
};

struct FsmCommandEntry {
    const char* text;
    std::uint32_t code;
};

struct FsmCommandList {
    const FsmCommandEntry* entries;
    std::size_t count;
};

// Code stored by a dialog list left without a choice.
constexpr std::uint8_t kNoChoice = 255;
constexpr std::uint32_t kNoCommand = 0xFFFFFFFFu;

// Joystick direction bits and button bits.
constexpr std::uint32_t kJoyUp = 1, kJoyDown = 2, kJoyForward = 4, kJoyBack = 8;
constexpr std::uint32_t kButtonLP = 16, kButtonRP = 32, kButtonLK = 64, kButtonRK = 128;

FsmValueList MoveTypeList();
FsmValueList AttackAreaList();
FsmValueList StunCapabilityList();
FsmValueList TranslationForwardTypeList();
FsmValueList StanceList();
FsmValueList BlockingCapabilityList();
// In the order the transition dialog lists them.
FsmCommandList JoystickCommandList();
FsmCommandList ButtonCommandList();

// A number typed into a dialog, read like C's strtod in the C locale:
// leading blanks, optional sign, digits, optional point and exponent; the
// rest of the text is ignored, and text without a number gives 0.
float ParseDecimal(const std::string& text);
// A number typed into a dialog field, checked: the whole text (blanks
// around it allowed) must be one decimal number that a float holds as a
// finite value. False, with `value` untouched, otherwise.
bool ParseFiniteNumber(const std::string& text, float& value);
// "%.4f" in the C locale.
std::string FormatFixed4(float value);

// Position of the entry with the code, or -1 when no entry has it.
int FindCommand(const FsmCommandList& list, std::uint32_t code);

// Motions a command can need before its buttons, in numpad notation relative
// to the fighter's facing (6 forward, 2 down): codes 1 to kNumMotions, 0 none.
constexpr std::uint8_t kMotionNone = 0;
constexpr std::uint8_t kNumMotions = 10;
// "236", "214", "623", "421", "41236", "63214", "[4]6", "[2]8", "66", "44";
// "" for none or an unknown code.
const char* MotionNotation(std::uint8_t motion);
// The motion written so, or kMotionNone.
std::uint8_t MotionOfNotation(const std::string& notation);
// The joystick code of the motion's last direction (F for 236): what a
// motion line stores as its JoyStickCommand, so a reader without motions
// sees a plain direction command.
std::uint32_t MotionJoystick(std::uint8_t motion);

// A command as players write it: "236+LP", "F+LP", "LP", "D", "66", "N".
struct FsmCommand {
    std::uint32_t joystick = 0;
    std::uint32_t buttons = 0;
    std::uint8_t motion = kMotionNone;
};
// The notation of a command; "?" stands for a code outside the lists.
std::string FormatCommand(const FsmCommand& command);
// Reads the notation (letters in any case, blanks ignored, a numpad digit for
// a single direction). False with a reason a designer can act on.
bool ParseCommand(const std::string& text, FsmCommand& command, std::string& reason);

}  // namespace zelvans::fsm
