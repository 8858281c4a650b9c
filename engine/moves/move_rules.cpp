// The rules of the match that need no model: phases, the input buffer, the
// choice of a commanded transition, movement shares, blocking; and the
// canonical bytes of the match state.
#include <cmath>
#include <cstring>

#include "formats/byte_reader.h"
#include "formats/fsm/fsm_values.h"
#include "moves/move_state.h"

namespace zelvans::moves {
namespace {

constexpr std::uint8_t kButtonBits[4] = {MOVE_BUTTON_LP, MOVE_BUTTON_RP, MOVE_BUTTON_LK, MOVE_BUTTON_RK};
constexpr std::uint8_t kStateMark[4] = {'Z', 'V', 'M', '1'};

int BitCount(std::uint32_t v) {
    int n = 0;
    for (; v != 0; v &= v - 1) ++n;
    return n;
}

// Share of the way through [from, to) at ms: 0 before, 1 after.
float Segment(double ms, double from, double to) {
    if (ms <= from) return 0.0f;
    if (ms >= to) return 1.0f;
    return static_cast<float>((ms - from) / (to - from));
}

void StoreU32(std::uint8_t*& out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
    out += 4;
}

void StoreF32(std::uint8_t*& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    StoreU32(out, bits);
}

void StoreU8(std::uint8_t*& out, std::uint8_t v) {
    *out++ = v;
}

// The floats of a fighter, in their serialised order.
template <typename F, typename Fn>
void ForEachFloat(F& f, Fn fn) {
    for (auto* v : {&f.previousMs, &f.blendMs, &f.x, &f.y, &f.z, &f.groundY, &f.heading, &f.moveHeading,
                    &f.health, &f.pushX, &f.pushZ})
        fn(*v);
}

}  // namespace

std::uint8_t PhaseAt(const Move& move, std::int32_t frame) {
    if (!move.hasPhases) return MOVE_PHASE_NONE;
    if (frame < move.activeStart) return MOVE_PHASE_STARTUP;
    if (frame < move.recoveryStart) return MOVE_PHASE_ACTIVE;
    return MOVE_PHASE_RECOVERY;
}

bool FacingRight(float heading) {
    return std::sin(heading) >= 0.0f;
}

std::uint32_t HeldCommand(std::uint8_t directions, bool facingRight) {
    std::uint32_t code = 0;
    const bool up = directions & MOVE_INPUT_UP, down = directions & MOVE_INPUT_DOWN;
    const bool left = directions & MOVE_INPUT_LEFT, right = directions & MOVE_INPUT_RIGHT;
    // Opposite directions held together cancel.
    if (up != down) code |= up ? movegraph::kJoyUp : movegraph::kJoyDown;
    if (left != right) code |= (right == facingRight) ? movegraph::kJoyForward : movegraph::kJoyBack;
    return code;
}

void UpdateBuffer(FighterState& f, std::uint8_t buttons) {
    const std::uint8_t pressed = static_cast<std::uint8_t>(buttons & ~f.buttons);
    for (int b = 0; b < 4; ++b) {
        std::uint8_t& age = f.pressAge[b];
        if (age != kNoPress) age = age + 1 >= kBufferFrames ? kNoPress : static_cast<std::uint8_t>(age + 1);
        if (pressed & kButtonBits[b]) age = 0;
    }
    f.buttons = buttons;
}

bool BufferHas(const FighterState& f, std::uint32_t code) {
    int youngest = kBufferFrames, oldest = -1;
    for (int b = 0; b < 4; ++b) {
        if (!(code & kButtonBits[b])) continue;
        const std::uint8_t age = f.pressAge[b];
        if (age == kNoPress) return false;
        youngest = age < youngest ? age : youngest;
        oldest = age > oldest ? age : oldest;
    }
    if ((code & ~0xF0u) != 0) return false;  // not a button code
    return BitCount(code) < 2 || oldest - youngest <= kComboFrames;
}

void ConsumePresses(FighterState& f, std::uint32_t code) {
    for (int b = 0; b < 4; ++b)
        if (code & kButtonBits[b]) f.pressAge[b] = kNoPress;
}

std::int32_t ChooseCommand(const Graph& graph, const FighterState& f, std::uint32_t held) {
    const Move& move = graph.moves[f.move];
    if (f.reaction == kStunned) return -1;
    if (f.reaction == kMayLeave && f.frame < move.endingFrame) return -1;
    std::int32_t best = -1;
    int bestRank = -1;
    for (std::int32_t i = 0; i < move.numTransitions; ++i) {
        const std::int32_t index = move.firstTransition + i;
        const Transition& t = graph.transitions[index];
        if (!t.commanded || t.never || f.frame < t.windowStart) continue;
        if (t.buttons != 0 && !BufferHas(f, t.buttons)) continue;
        const bool exact = t.joystick == held;
        // Holding a direction does not stop a button move without one.
        const bool fallback = !exact && t.joystick == 0 && t.buttons != 0;
        if (!exact && !fallback) continue;
        const int rank = (t.buttons != 0 ? 2 : 0) + (exact ? 1 : 0);
        if (rank > bestRank) {
            best = index;
            bestRank = rank;
        }
    }
    return best;
}

float ForwardShare(const Move& move, double ms) {
    const double L = move.lengthMs;
    if (!move.hasPhases || move.forwardType == 0) return Segment(ms, 0.0, L);
    const double startupEnd = move.activeStart * kFrameMs < L ? move.activeStart * kFrameMs : L;
    const double recoveryStart = move.recoveryStart * kFrameMs < L ? move.recoveryStart * kFrameMs : L;
    switch (move.forwardType) {
        case 1:
            return Segment(ms, 0.0, startupEnd);
        case 2:
            return Segment(ms, recoveryStart, L);
        default:
            return 0.5f * Segment(ms, 0.0, startupEnd) + 0.5f * Segment(ms, recoveryStart, L);
    }
}

bool AreaBlockedBy(std::uint8_t area, std::uint8_t blocking) {
    if (area == MOVE_AREA_HIGH || area == MOVE_AREA_MID) return blocking == 1;
    if (area == MOVE_AREA_LOW) return blocking == 2;
    return false;
}

void WriteState(const MatchState& state, std::uint8_t* out) {
    std::memcpy(out, kStateMark, 4);
    out += 4;
    StoreU32(out, state.frame);
    StoreU8(out, state.over);
    for (const FighterState& f : state.fighters) {
        StoreU32(out, static_cast<std::uint32_t>(f.move));
        StoreU32(out, static_cast<std::uint32_t>(f.frame));
        StoreU32(out, static_cast<std::uint32_t>(f.previousMove));
        ForEachFloat(f, [&](float v) { StoreF32(out, v); });
        StoreU8(out, f.directions);
        StoreU8(out, f.buttons);
        for (std::uint8_t age : f.pressAge) StoreU8(out, age);
        StoreU8(out, f.contact);
        StoreU8(out, f.reaction);
        StoreU8(out, f.pushFrames);
    }
}

bool ReadState(const std::uint8_t* data, std::size_t size, const Graph* graphs[2], MatchState& state) {
    if (data == nullptr || size != kStateBytes || std::memcmp(data, kStateMark, 4) != 0) return false;
    ByteReader in(data + 4, size - 4);
    MatchState s;
    s.frame = in.U32();
    s.over = in.U8();
    for (int p = 0; p < 2; ++p) {
        FighterState& f = s.fighters[p];
        const auto moves = static_cast<std::int32_t>(graphs[p]->moves.size());
        f.move = static_cast<std::int32_t>(in.U32());
        f.frame = static_cast<std::int32_t>(in.U32());
        f.previousMove = static_cast<std::int32_t>(in.U32());
        bool finite = true;
        ForEachFloat(f, [&](float& v) {
            v = in.F32();
            finite = finite && std::isfinite(v);
        });
        f.directions = in.U8();
        f.buttons = in.U8();
        for (std::uint8_t& age : f.pressAge) {
            age = in.U8();
            if (age != kNoPress && age >= kBufferFrames) return false;
        }
        f.contact = in.U8();
        f.reaction = in.U8();
        f.pushFrames = in.U8();
        // A frame past the move's end cannot come from a step (and would overflow on).
        if (!finite || f.move < 0 || f.move >= moves || f.frame < 0 ||
            f.frame > graphs[p]->moves[static_cast<std::size_t>(f.move)].totalFrames || f.previousMove < -1 ||
            f.previousMove >= moves || f.contact > 1 || f.reaction > kStunned ||
            f.pushFrames > kPushbackFrames)
            return false;
    }
    if (!in.ok() || s.over > 1) return false;
    state = s;
    return true;
}

std::uint64_t Fnv1a64(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace zelvans::moves
