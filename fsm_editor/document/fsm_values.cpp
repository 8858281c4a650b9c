/*
 * Keeps fixed tables of display texts for the enumerated move fields, and tables pairing joystick
 * and button command names with their bit codes. Each accessor hands a table out as a pointer and
 * a count. FindCommand maps a stored code back to its position in a command table.
 */
#include "document/fsm_values.h"

namespace movegraph {

namespace {

constexpr const char* kMoveTypes[] = {"Movement", "Attack", "Hit", "Block"};
constexpr const char* kAttackAreas[] = {"Fake", "High", "Mid", "Low", "Unblockable"};
constexpr const char* kStunCapabilities[] = {"None", "Always", "On Counter"};
constexpr const char* kTranslationForwardTypes[] = {"None", "Startup", "Recovery", "Both"};
constexpr const char* kStances[] = {"Standing", "Crouching"};
constexpr const char* kBlockingCapabilities[] = {"None", "High/Mid", "Low"};

// Diagonals are the OR of two direction bits; "N" is code 0, so FindCommand on 0 gives position 0.
constexpr FsmCommandEntry kJoystick[] = {
    {"N", 0},
    {"F", kJoyForward},
    {"DF", kJoyDown | kJoyForward},
    {"D", kJoyDown},
    {"DB", kJoyDown | kJoyBack},
    {"B", kJoyBack},
    {"UB", kJoyUp | kJoyBack},
    {"U", kJoyUp},
    {"UF", kJoyUp | kJoyForward},
};

// 160 is RP together with RK; it is shown as such.
constexpr FsmCommandEntry kButtons[] = {
    {"None", 0},
    {"LP", kButtonLP},
    {"RP", kButtonRP},
    {"LK", kButtonLK},
    {"RK", kButtonRK},
    {"LP+RP", kButtonLP | kButtonRP},
    {"LK+RK", kButtonLK | kButtonRK},
    {"LP+LK", kButtonLP | kButtonLK},
    {"RP+RK", kButtonRP | kButtonRK},
};

// N is taken from the array's own type, so a list's count always matches its table.
template <std::size_t N>
FsmValueList ListOf(const char* const (&texts)[N]) {
    return FsmValueList{texts, N};
}

}  // namespace

FsmValueList MoveTypeList() { return ListOf(kMoveTypes); }
FsmValueList AttackAreaList() { return ListOf(kAttackAreas); }
FsmValueList StunCapabilityList() { return ListOf(kStunCapabilities); }
FsmValueList TranslationForwardTypeList() { return ListOf(kTranslationForwardTypes); }
FsmValueList StanceList() { return ListOf(kStances); }
FsmValueList BlockingCapabilityList() { return ListOf(kBlockingCapabilities); }
FsmCommandList JoystickCommandList() { return FsmCommandList{kJoystick, sizeof kJoystick / sizeof kJoystick[0]}; }
FsmCommandList ButtonCommandList() { return FsmCommandList{kButtons, sizeof kButtons / sizeof kButtons[0]}; }

// Linear scan where the first equal code wins. The result is -1 for a code that has no entry, such
// as LP together with RK, which appears in no row of kButtons.
int FindCommand(const FsmCommandList& list, std::uint32_t code) {
    for (std::size_t i = 0; i < list.count; ++i) {
        if (list.entries[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace movegraph
