#include "moves/move_motion.h"

#include <zelvans/moves.h>

#include "formats/fsm/fsm_values.h"

namespace zelvans::moves {
namespace {

static_assert(MOVE_MOTION_QCF == 1 && MOVE_MOTION_HCB == 6 && MOVE_MOTION_CHARGE_DU == 8 &&
                  MOVE_MOTION_BACKDASH == fsm::kNumMotions,
              "the public motion codes are the .fsm's");

enum class Kind : std::uint8_t { kSequence, kCharge };

// A motion: its accepted sequences (the canonical one first, then the
// shortcuts), each matched in order with anything between its directions,
// within `frames` frames from its first direction to its last.
struct MotionDef {
    Kind kind;
    const char* sequences[3];
    int frames;
    int priority;
    // Charges: the directions that hold the charge, then those that release it.
    const char* hold;
    const char* release;
};

// By code, from 1 (the order of the .fsm's motion list).
constexpr MotionDef kMotions[fsm::kNumMotions] = {
    {Kind::kSequence, {"236"}, 12, 2, nullptr, nullptr},
    {Kind::kSequence, {"214"}, 12, 2, nullptr, nullptr},
    {Kind::kSequence, {"623"}, 12, 4, nullptr, nullptr},
    {Kind::kSequence, {"421"}, 12, 4, nullptr, nullptr},
    {Kind::kSequence, {"41236", "4126", "4236"}, 16, 5, nullptr, nullptr},
    {Kind::kSequence, {"63214", "6324", "6214"}, 16, 5, nullptr, nullptr},
    {Kind::kCharge, {}, 0, 3, "147", "369"},
    {Kind::kCharge, {}, 0, 3, "123", "789"},
    {Kind::kSequence, {"656"}, 12, 1, nullptr, nullptr},
    {Kind::kSequence, {"454"}, 12, 1, nullptr, nullptr},
};

const MotionDef* DefOf(std::uint8_t motion) {
    return motion >= 1 && motion <= fsm::kNumMotions ? &kMotions[motion - 1] : nullptr;
}

bool In(std::uint8_t digit, const char* digits) {
    for (; *digits; ++digits)
        if (digit == *digits - '0') return true;
    return false;
}

int Length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// The sequence ends at history index `end` (its last direction held there)
// and each earlier direction is found at the nearest older frame: the
// tightest match ending there. True when it spans at most `frames` frames.
bool SequenceEndsAt(const InputState& in, const char* sequence, int end, int frames) {
    int at = end;
    for (int k = Length(sequence) - 2; k >= 0; --k) {
        const std::uint8_t digit = static_cast<std::uint8_t>(sequence[k] - '0');
        ++at;
        while (at < kHistoryFrames && in.history[at] != digit) ++at;
        if (at >= kHistoryFrames || at - end >= frames) return false;
    }
    return true;
}

bool SequenceEntered(const MotionDef& def, const InputState& in, int firstEnd, int lastEnd) {
    for (const char* sequence : def.sequences) {
        if (sequence == nullptr) continue;
        const std::uint8_t last = static_cast<std::uint8_t>(sequence[Length(sequence) - 1] - '0');
        for (int end = firstEnd; end <= lastEnd && end < kHistoryFrames; ++end)
            if (in.history[end] == last && SequenceEndsAt(in, sequence, end, def.frames)) return true;
    }
    return false;
}

// A charge: its hold directions held for `chargeFrames` frames in a row (the
// counter keeps the length of the latest run), then a release direction at
// most kChargeReleaseFrames after the run's last frame, inside [firstEnd, lastEnd].
bool ChargeEntered(const MotionDef& def, const InputState& in, int firstEnd, int lastEnd, int chargeFrames) {
    const bool back = def.hold[0] == '1' && def.hold[1] == '4';
    if ((back ? in.chargeBack : in.chargeDown) < chargeFrames) return false;
    int held = 0;  // the run's last frame
    while (held < kHistoryFrames && !In(in.history[held], def.hold)) ++held;
    if (held >= kHistoryFrames) return false;
    for (int end = firstEnd; end <= lastEnd && end < held; ++end)
        if (In(in.history[end], def.release) && held - end <= kChargeReleaseFrames) return true;
    return false;
}

}  // namespace

int MotionPriority(std::uint8_t motion) {
    const MotionDef* def = DefOf(motion);
    return def != nullptr ? def->priority : 0;
}

bool MotionEntered(std::uint8_t motion, const InputState& in, int pressAge, int chargeFrames) {
    const MotionDef* def = DefOf(motion);
    if (def == nullptr) return false;
    int firstEnd = pressAge, lastEnd = pressAge + kMotionToButtonFrames;
    if (pressAge < 0) {
        // Without buttons the motion fires as its last direction begins.
        const std::uint8_t now = in.history[0];
        if (in.history[1] == now) return false;
        firstEnd = lastEnd = 0;
    }
    if (def->kind == Kind::kCharge) return ChargeEntered(*def, in, firstEnd, lastEnd, chargeFrames);
    return SequenceEntered(*def, in, firstEnd, lastEnd);
}

}  // namespace zelvans::moves
