// The value lists that the property dialogs offer and the codes the file
// stores for them. For the plain lists a code is the entry's position; the
// joystick and button lists carry bit-set codes of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace movegraph {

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

}  // namespace movegraph
