/*
 * Holds the fixed tables behind the dialogs' choice lists, the joystick and button commands and
 * the ten motions, plus the text conversions built on them. The list functions return views of
 * static tables, so their pointers stay valid for the program's life. ParseCommand and
 * FormatCommand convert between FsmCommand and player notation through these tables: directions
 * and buttons by code via FindCommand, and motions by their 1-based code via MotionNotation and
 * MotionJoystick. ParseDecimal reads dialog numbers leniently and ParseFiniteNumber strictly, both
 * through std::from_chars.
 */
#include "formats/fsm/fsm_values.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace zelvans::fsm {

namespace {

// Positions are the codes the file stores: "Attack" is 1, "Block" 3.
constexpr const char* kMoveTypes[] = {"Movement", "Attack", "Hit", "Block"};
constexpr const char* kAttackAreas[] = {"Fake", "High", "Mid", "Low", "Unblockable"};
constexpr const char* kStunCapabilities[] = {"None", "Always", "On Counter"};
constexpr const char* kTranslationForwardTypes[] = {"None", "Startup", "Recovery", "Both"};
constexpr const char* kStances[] = {"Standing", "Crouching"};
constexpr const char* kBlockingCapabilities[] = {"None", "High/Mid", "Low"};

// N, code 0, must stay at position 0: FormatCommand takes position 0 to mean a neutral joystick
// and prints only the button.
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

// lastJoystick is the direction the motion ends on, which a motion line stores as its joystick
// command.
struct MotionEntry {
    const char* notation;
    std::uint32_t lastJoystick;
};

// By code, from 1.
constexpr MotionEntry kMotions[kNumMotions] = {
    {"236", kJoyForward},
    {"214", kJoyBack},
    {"623", kJoyDown | kJoyForward},
    {"421", kJoyDown | kJoyBack},
    {"41236", kJoyForward},
    {"63214", kJoyBack},
    {"[4]6", kJoyForward},
    {"[2]8", kJoyUp},
    {"66", kJoyForward},
    {"44", kJoyBack},
};

// Numpad digit to joystick bits: 5 is neutral.
constexpr std::uint32_t kNumpad[10] = {
    0,           kJoyDown | kJoyBack, kJoyDown, kJoyDown | kJoyForward, kJoyBack, 0,
    kJoyForward, kJoyUp | kJoyBack,   kJoyUp,   kJoyUp | kJoyForward};

std::string Upper(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Blanks are removed, not just trimmed, and only ASCII letters change case: " f + lp"
        // becomes "F+LP".
        if (c == ' ' || c == '\t') continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

std::string MotionChoices() {
    std::string out;
    // Gives "236, 214, ..." in code order, for error messages.
    for (std::uint8_t m = 1; m <= kNumMotions; ++m) out += std::string(m > 1 ? ", " : "") + MotionNotation(m);
    return out;
}

// N is deduced from the array, so each list's count always follows its table.
template <std::size_t N>
FsmValueList ListOf(const char* const (&texts)[N]) {
    return FsmValueList{texts, N};
}

}  // namespace

FsmValueList MoveTypeList() {
    return ListOf(kMoveTypes);
}
FsmValueList AttackAreaList() {
    return ListOf(kAttackAreas);
}
FsmValueList StunCapabilityList() {
    return ListOf(kStunCapabilities);
}
FsmValueList TranslationForwardTypeList() {
    return ListOf(kTranslationForwardTypes);
}
FsmValueList StanceList() {
    return ListOf(kStances);
}
FsmValueList BlockingCapabilityList() {
    return ListOf(kBlockingCapabilities);
}
FsmCommandList JoystickCommandList() {
    return FsmCommandList{kJoystick, sizeof kJoystick / sizeof kJoystick[0]};
}
FsmCommandList ButtonCommandList() {
    return FsmCommandList{kButtons, sizeof kButtons / sizeof kButtons[0]};
}

float ParseDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::strchr(" \t\n\r\v\f", text[i]) && text[i]) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only plain decimal numbers: no sign after the sign, no hexadecimal.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) return 0.0f;
    float value = 0.0f;
    // With no format argument, from_chars reads digits, point and exponent and stops at the first
    // other character; what follows is ignored, as with strtod.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Follow strtof: huge values saturate, tiny ones become 0.
        const bool tiny = std::strchr(std::string(text.data() + i, result.ptr).c_str(), '-') != nullptr;
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (result.ec != std::errc()) {
        // A point with no digits, such as "." alone, is no number and gives 0.
        return 0.0f;
    }
    return negative ? -value : value;
}

bool ParseFiniteNumber(const std::string& text, float& value) {
    const char* blanks = " \t\n\r\v\f";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) return false;
    // begin found a non-blank, so end lies past it and the range is never empty.
    const std::size_t end = text.find_last_not_of(blanks) + 1;
    const char* first = text.data() + begin;
    // from_chars accepts no '+', so it is stepped over here; a '-' is left for from_chars to read.
    if (*first == '+') ++first;
    const char* last = text.data() + end;
    // Digits or a point must follow the sign: no "inf", "nan" or hexadecimal.
    const char* digits = first + (first < last && *first == '-' ? 1 : 0);
    if (digits >= last || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
    float parsed = 0.0f;
    const auto result = std::from_chars(first, last, parsed);
    // The number must reach the last non-blank character: "2.5" passes, "2.5x" fails, and "1e60"
    // fails as out of range.
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

std::string FormatFixed4(float value) {
    char buf[128];
    // 128 bytes hold the widest finite float in fixed form (39 digits, point and 4 decimals); 1.5f
    // gives "1.5000".
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    return std::string(buf, result.ptr);
}

int FindCommand(const FsmCommandList& list, std::uint32_t code) {
    for (std::size_t i = 0; i < list.count; ++i) {
        // The first match wins, and every code in both tables is distinct, so the result is
        // unique.
        if (list.entries[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

const char* MotionNotation(std::uint8_t motion) {
    // Codes outside 1..kNumMotions, including kMotionNone, give "" rather than reading past the
    // table.
    return motion >= 1 && motion <= kNumMotions ? kMotions[motion - 1].notation : "";
}

std::uint8_t MotionOfNotation(const std::string& notation) {
    for (std::uint8_t m = 1; m <= kNumMotions; ++m)
        if (notation == kMotions[m - 1].notation) return m;
    return kMotionNone;
}

std::uint32_t MotionJoystick(std::uint8_t motion) {
    return motion >= 1 && motion <= kNumMotions ? kMotions[motion - 1].lastJoystick : 0;
}

std::string FormatCommand(const FsmCommand& command) {
    const FsmCommandList joystick = JoystickCommandList(), buttons = ButtonCommandList();
    const int b = FindCommand(buttons, command.buttons);
    const std::string button = b >= 0 ? buttons.entries[b].text : "?";
    if (command.motion != kMotionNone) {
        const std::string motion = command.motion <= kNumMotions ? MotionNotation(command.motion) : "?";
        // Without buttons a motion stands alone ("66"); otherwise the button follows it
        // ("236+LP").
        return b == 0 ? motion : motion + "+" + button;
    }
    const int j = FindCommand(joystick, command.joystick);
    const std::string direction = j >= 0 ? joystick.entries[j].text : "?";
    if (b == 0) return direction;
    // A neutral joystick with no button prints "N"; with a button it prints only the button
    // ("LP"); otherwise "F+LP".
    return j == 0 ? button : direction + "+" + button;
}

bool ParseCommand(const std::string& text, FsmCommand& command, std::string& reason) {
    const std::string upper = Upper(text);
    if (upper.empty()) {
        reason = "no command: write one such as 236+LP, F+LP, LP, D or N";
        return false;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = upper.find('+', start);
        // "D+LP+RP" splits into D, LP and RP; a trailing "+" leaves an empty last part, which the
        // button loop refuses.
        parts.push_back(upper.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    FsmCommand parsed;
    std::size_t first = 0;
    const FsmCommandList joystick = JoystickCommandList(), buttons = ButtonCommandList();
    const std::string& head = parts[0];
    const bool digits = !head.empty() && head.find_first_not_of("0123456789[]") == std::string::npos;
    // A lone digit is a numpad direction before it can be a motion: "6" is F and "5" is neutral.
    if (head.size() == 1 && head[0] >= '1' && head[0] <= '9') {
        parsed.joystick = kNumpad[head[0] - '0'];
        first = 1;
    } else if (digits) {
        // Brackets count as digits so that "[4]6" reaches the motion table; "64" is refused with
        // the list of motions.
        parsed.motion = MotionOfNotation(head);
        if (parsed.motion == kMotionNone) {
            reason = "\"" + head + "\" is not a motion; the motions are " + MotionChoices();
            return false;
        }
        parsed.joystick = MotionJoystick(parsed.motion);
        first = 1;
    } else {
        // A head that is no direction name leaves first at 0, so it is read as a button below:
        // "LP" alone means LP with a neutral joystick.
        for (std::size_t i = 0; i < joystick.count; ++i)
            if (head == joystick.entries[i].text) {
                parsed.joystick = joystick.entries[i].code;
                first = 1;
            }
    }
    std::uint32_t pressed = 0;
    for (std::size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::uint32_t bit = 0;
        // Only the four single buttons match; pairs are built from their bits, so "LP+RP" gives
        // 48.
        for (std::size_t k = 1; k <= 4; ++k)
            if (part == buttons.entries[k].text) bit = buttons.entries[k].code;
        // NONE is skipped only as the sole button part: "NONE" and "F+NONE" mean no button, while
        // "LP+NONE" is refused.
        if (part == "NONE" && parts.size() - first == 1) continue;
        if (bit == 0) {
            reason = part.empty()
                         ? "a \"+\" with nothing after it"
                         : "\"" + part + "\" is not a button or direction; the buttons are LP, RP, LK and RK";
            // When the head itself failed, it may have been meant as a direction, so the
            // directions are listed too.
            if (i == 0) reason += ", the directions N, F, DF, D, DB, B, UB, U, UF or 1 to 9";
            return false;
        }
        if (pressed & bit) {
            reason = part + " is given twice";
            return false;
        }
        pressed |= bit;
    }
    // No buttons gives 0, which is the None entry; LP+RK gives 144, which matches no entry and is
    // refused.
    if (FindCommand(buttons, pressed) < 0) {
        reason = "those buttons together are not a command; the pairs are LP+RP, LK+RK, LP+LK and RP+RK";
        return false;
    }
    parsed.buttons = pressed;
    // command is written only on success, so a failed parse leaves it unchanged.
    command = parsed;
    return true;
}

}  // namespace zelvans::fsm
