/*
 * Converts cancel conditions and move classes between their bit codes and the words the move-graph
 * file uses, and checks a cancel or a cancel route before it joins its list. kWhenWords fixes both
 * the bit each word stands for and the order CancelWhenText writes the words in. kClassNames is
 * indexed by class code, so reading and writing share one table. DropCancelsInto keeps each
 * state's cancel list packed when a state goes away.
 */
#include "formats/fsm/fsm_cancel.h"

#include <cstring>

namespace zelvans::fsm {
namespace {

struct WhenWord {
    const char* word;
    std::uint8_t bit;
};
constexpr WhenWord kWhenWords[] = {
    {"Hit", kCancelOnHit}, {"Block", kCancelOnBlock}, {"Whiff", kCancelOnWhiff}};
constexpr const char* kClassNames[] = {"None", "Normal", "Special", "Super"};
constexpr std::uint8_t kAllWhen = kCancelOnHit | kCancelOnBlock | kCancelOnWhiff;

}  // namespace

// Walks the table in its own order, so Block plus Hit gives "Hit+Block"; 0 gives an empty string,
// and bits outside the three are ignored.
std::string CancelWhenText(std::uint8_t when) {
    std::string text;
    for (const WhenWord& w : kWhenWords) {
        if (!(when & w.bit)) continue;
        if (!text.empty()) text += '+';
        text += w.word;
    }
    return text;
}

// Splits at each '+'. An empty part (as in "Hit++Block" or an empty string), an unknown word or a
// repeated one makes the whole result 0, the single failure value, which CancelFits and RouteFits
// refuse. Worked: "whiff+Hit" gives kCancelOnHit | kCancelOnWhiff.
std::uint8_t CancelWhenOf(const std::string& words) {
    std::uint8_t when = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t plus = words.find('+', at);
        const std::string word = words.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
        std::uint8_t bit = 0;
        for (const WhenWord& w : kWhenWords)
            if (NamesEqualIgnoringCase(word.c_str(), w.word)) bit = w.bit;
        if (bit == 0 || (when & bit)) return 0;
        when |= bit;
        if (plus == std::string::npos) return when;
        at = plus + 1;
    }
}

// Codes past kMoveClassSuper fall back to the "None" entry instead of indexing past the table.
const char* MoveClassName(std::uint8_t moveClass) {
    return moveClass <= kMoveClassSuper ? kClassNames[moveClass] : kClassNames[0];
}

// The loop runs up to kMoveClassSuper because each name's index in kClassNames is its class code.
int MoveClassOf(const std::string& name) {
    for (int c = 0; c <= kMoveClassSuper; ++c)
        if (NamesEqualIgnoringCase(name.c_str(), kClassNames[c])) return c;
    return -1;
}

bool CancelFits(const FsmGraph& doc, const FsmCancel& cancel, const FsmCancel* list, int count) {
    // A count at kMaxCancels means the list is full, so the caller's write at list[count] stays
    // inside the array.
    if (count < 0 || count >= kMaxCancels || !doc.validState(cancel.target)) return false;
    if (cancel.when == 0 || (cancel.when & ~kAllWhen) != 0) return false;
    // The window is checked in order: "5 3" fails, and so does -1, which ReadCancel uses for a
    // window out of range.
    if (cancel.first < 0 || cancel.last < cancel.first || cancel.last > kMaxMoveFrames) return false;
    // One cancel per target state: a second entry into the same state is refused.
    for (int i = 0; i < count; ++i)
        if (list[i].target == cancel.target) return false;
    return true;
}

bool RouteFits(const FsmCancelRoute& route, const FsmCancelRoute* list, int count) {
    if (count < 0 || count >= kMaxCancelRoutes) return false;
    // None (0) is excluded at both ends, so a route always joins two real classes.
    const bool classes = route.from >= kMoveClassNormal && route.from <= kMoveClassSuper &&
                         route.to >= kMoveClassNormal && route.to <= kMoveClassSuper;
    if (!classes || route.when == 0 || (route.when & ~kAllWhen) != 0) return false;
    for (int i = 0; i < count; ++i)
        if (list[i].from == route.from && list[i].to == route.to) return false;
    return true;
}

void DropCancelsInto(FsmGraph& doc, std::int32_t state) {
    for (FsmState& s : doc.states) {
        FsmMoveRules& r = s.rules;
        int kept = 0;
        // Compacts in place and keeps the order of the surviving cancels; the slots freed at the
        // end are reset to a default FsmCancel.
        for (int i = 0; i < r.numCancels && i < kMaxCancels; ++i)
            if (r.cancels[i].target != state) r.cancels[kept++] = r.cancels[i];
        for (int i = kept; i < kMaxCancels; ++i) r.cancels[i] = FsmCancel();
        r.numCancels = static_cast<std::uint8_t>(kept);
    }
}

}  // namespace zelvans::fsm
