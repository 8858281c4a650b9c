// The canonical bytes of the match state, written, read and hashed through
// the one field visitor.
#include "moves/move_state.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "formats/byte_reader.h"
#include "moves/move_air.h"

namespace zelvans::moves {
namespace {

// Written at the start of every state and compared by ReadState; StateBytes counts its 4 bytes.
constexpr std::uint8_t kStateMark[4] = {'Z', 'V', 'M', '2'};

struct Writer {
    // Advanced past each field as it is written.
    std::uint8_t* out;
    template <typename T>
    void operator()(const T& v) {
        // Floats go in by their bit pattern, other fields are converted to 32 bits, and the low
        // sizeof(T) bytes are written little-endian. Example: an int32 of -1 gives FF FF FF FF and
        // a uint16 of 0x1234 gives 34 12.
        std::uint32_t bits = 0;
        if constexpr (std::is_same_v<T, float>) {
            std::memcpy(&bits, &v, sizeof bits);
        } else {
            bits = static_cast<std::uint32_t>(v);
        }
        for (std::size_t i = 0; i < sizeof(T); ++i) *out++ = static_cast<std::uint8_t>(bits >> (8 * i));
    }
};

struct Reader {
    ByteReader& in;
    // Cleared by any NaN or infinite float, so ReadState rejects such bytes even when each field
    // reads.
    bool finite = true;
    void operator()(std::uint8_t& v) { v = in.U8(); }
    void operator()(std::uint16_t& v) { v = in.U16(); }
    void operator()(std::uint32_t& v) { v = in.U32(); }
    void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(in.U32()); }
    void operator()(float& v) {
        v = in.F32();
        finite = finite && std::isfinite(v);
    }
};

// An arc a step can make: a jump names a jump move, a frame within its arc.
bool ArcValid(const FighterState& f, const Graph& g) {
    const auto moves = static_cast<std::int32_t>(g.moves.size());
    // A grounded fighter must carry no jump move, no arc frames and no juggle hits.
    if (f.air == MOVE_AIR_GROUNDED)
        return f.airMove == -1 && f.airFrame == 0 && f.airFrames == 0 && f.juggleHits == 0;
    // A jump must name a move that exists and has jump frames.
    if (f.air == MOVE_AIR_JUMPING &&
        (f.airMove < 0 || f.airMove >= moves || g.moves[static_cast<std::size_t>(f.airMove)].jumpFrames <= 0))
        return false;
    if (f.air == MOVE_AIR_JUGGLED && f.airMove != -1) return false;
    // An air value past MOVE_AIR_JUGGLED fails here; the arc must last 1 to kMaxArcFrames frames,
    // its frame must lie within it, and gravity must not be negative.
    return f.air <= MOVE_AIR_JUGGLED && f.airFrames >= 1 && f.airFrames <= kMaxArcFrames && f.airFrame >= 0 &&
           f.airFrame <= f.airFrames && f.airGravity >= 0.0f;
}

bool FighterValid(const FighterState& f, const Graph& g, std::uint8_t roundsToWin) {
    const auto moves = static_cast<std::int32_t>(g.moves.size());
    // A frame past the move's end cannot come from a step (and would overflow on).
    return f.move >= 0 && f.move < moves && f.frame >= 0 &&
           f.frame <= g.moves[static_cast<std::size_t>(f.move)].totalFrames && f.previousMove >= -1 &&
           f.previousMove < moves && f.contact <= kContactBlock && f.stun >= 0 && f.stun <= 100000 &&
           f.pushFrames <= kPushbackFrames && f.wins <= roundsToWin && InputValid(f.input) &&
           ArcValid(f, g) && f.entryLine >= -1 &&
           f.entryLine < static_cast<std::int32_t>(g.transitions.size());
}

// A held fighter is held by a throw of the opponent's graph.
bool HoldValid(const FighterState& f, const Graph& opponent) {
    // Not held means exactly -1 with every hold field at zero.
    if (f.heldBy < 0)
        return f.heldBy == -1 && f.heldX == 0.0f && f.heldZ == 0.0f && f.escapeLeft == 0 &&
               f.throwDamage == 0;
    // The throw index refers to the opponent's graph and must name a move with positive reach.
    return f.heldBy < static_cast<std::int32_t>(opponent.moves.size()) &&
           opponent.moves[static_cast<std::size_t>(f.heldBy)].throwReach > 0.0f && f.escapeLeft >= 0 &&
           f.escapeLeft <= kMaxEscapeFrames && f.throwDamage <= 1;
}

}  // namespace

void WriteState(const MatchState& state, std::uint8_t* out) {
    // `out` must hold StateBytes() bytes.
    std::memcpy(out, kStateMark, sizeof kStateMark);
    Writer w{out + sizeof kStateMark};
    VisitFields(state, w);
}

bool ReadState(const std::uint8_t* data, std::size_t size, const StateLimits& limits, MatchState& state) {
    // Any size other than the exact canonical one is rejected before reading.
    if (data == nullptr || size != StateBytes() || std::memcmp(data, kStateMark, sizeof kStateMark) != 0)
        return false;
    ByteReader in(data + sizeof kStateMark, size - sizeof kStateMark);
    // Read into a temporary so that `state` stays untouched when validation fails.
    MatchState s;
    Reader r{in};
    VisitFields(s, r);
    if (!in.ok() || !r.finite || s.over > 1 || s.matchOver > s.over || s.round == 0 || s.hitstop < 0 ||
        s.hitstop > 100000 || s.sinceRoundEnd < 0 || s.timer < -1 || s.timer > limits.roundFrames)
        return false;
    if (s.winner != kNoWinner && s.winner > MOVE_DRAW) return false;
    // Each fighter is checked against its own graph, and its hold against the opponent's graph.
    for (int p = 0; p < 2; ++p)
        if (!FighterValid(s.fighters[p], *limits.graphs[p], limits.roundsToWin) ||
            !HoldValid(s.fighters[p], *limits.graphs[1 - p]))
            return false;
    state = s;
    return true;
}

std::uint64_t Fnv1a64(const std::uint8_t* data, std::size_t size) {
    // The 64-bit FNV-1a offset basis and prime; each byte is xored in and then multiplied.
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::uint64_t HashState(const MatchState& state) {
    // StateBytes is constexpr, so the buffer is a fixed-size stack array.
    std::uint8_t bytes[StateBytes()];
    WriteState(state, bytes);
    return Fnv1a64(bytes, StateBytes());
}

}  // namespace zelvans::moves
