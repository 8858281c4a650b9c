#include "formats/fsm/fsm_values.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace movegraph {

namespace {

constexpr const char* kMoveTypes[] = {"Movement", "Attack", "Hit", "Block"};
constexpr const char* kAttackAreas[] = {"Fake", "High", "Mid", "Low", "Unblockable"};
constexpr const char* kStunCapabilities[] = {"None", "Always", "On Counter"};
constexpr const char* kTranslationForwardTypes[] = {"None", "Startup", "Recovery", "Both"};
constexpr const char* kStances[] = {"Standing", "Crouching"};
constexpr const char* kBlockingCapabilities[] = {"None", "High/Mid", "Low"};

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
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Follow strtof: huge values saturate, tiny ones become 0.
        const bool tiny = std::strchr(std::string(text.data() + i, result.ptr).c_str(), '-') != nullptr;
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    return negative ? -value : value;
}

bool ParseFiniteNumber(const std::string& text, float& value) {
    const char* blanks = " \t\n\r\v\f";
    const std::size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos) return false;
    const std::size_t end = text.find_last_not_of(blanks) + 1;
    const char* first = text.data() + begin;
    if (*first == '+') ++first;
    const char* last = text.data() + end;
    // Digits or a point must follow the sign: no "inf", "nan" or hexadecimal.
    const char* digits = first + (first < last && *first == '-' ? 1 : 0);
    if (digits >= last || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
    float parsed = 0.0f;
    const auto result = std::from_chars(first, last, parsed);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

std::string FormatFixed4(float value) {
    char buf[128];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    return std::string(buf, result.ptr);
}

int FindCommand(const FsmCommandList& list, std::uint32_t code) {
    for (std::size_t i = 0; i < list.count; ++i) {
        if (list.entries[i].code == code) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace movegraph
