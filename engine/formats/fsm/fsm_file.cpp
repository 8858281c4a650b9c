/*
 * Reads and writes the text form of a move graph: a header of counts, the joint names, the states,
 * the shortcuts, the transitions, then an optional keyed Rules section, in that order. Reading
 * runs every value through Words, which splits the bytes at blanks and keeps the reason of the
 * first failure; the section readers add entries to the FsmGraph as they go and resolve names
 * against what earlier sections put there, so states must come before shortcuts and both before
 * transitions. Writing builds the whole text in a Writer with the keywords and order the readers
 * expect, and SaveFsmFile puts it in place through a temporary file.
 */
#include "formats/fsm/fsm_file.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/fsm/fsm_air_rules.h"
#include "formats/fsm/fsm_cancel.h"
#include "formats/fsm/fsm_reasons.h"
#include "formats/fsm/fsm_values.h"

namespace zelvans::fsm {

namespace {

// ---------------------------------------------------------------- reading

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Splits the buffer into words of at most 63 characters.
class Words {
public:
    // Keeps a view of the caller's buffer, not a copy, so the data must outlive the Words; no
    // terminating zero is needed, as every scan stops at size.
    Words(const char* data, std::size_t size) : data_(data), size_(size) {}

    // The next word into word_; false with reason_ set at the end of the
    // data or on an over-long word.
    bool next() {
        while (pos_ < size_ && IsBlank(data_[pos_])) ++pos_;
        // Only blanks or nothing left: reported as truncated, which is also how any reader learns
        // that a required value is missing.
        if (pos_ == size_) return fail(text::kReasonTruncated);
        std::size_t length = 0;
        while (pos_ < size_ && !IsBlank(data_[pos_])) {
            // A word of kNameSize - 1 characters still fits with its terminator; one character
            // more fails, so every word fits the kNameSize arrays that name() copies into.
            if (length == kNameSize - 1) return fail(text::kReasonLongToken);
            word_[length++] = data_[pos_++];
        }
        word_[length] = 0;
        wordLength_ = length;
        return true;
    }

    bool skip() { return next(); }

    // Takes an optional leading '+', which std::from_chars does not accept itself, and the whole
    // word must be the number. Worked: "+12" gives 12; "+" alone and "12x" fail, and so does a
    // value past the 64-bit range, which from_chars reports as out of range.
    bool integer(std::int64_t& value) {
        if (!next()) return false;
        const char* begin = word_;
        if (*begin == '+') ++begin;
        const auto result = std::from_chars(begin, word_ + wordLength_, value);
        if (result.ec != std::errc() || result.ptr != word_ + wordLength_ || begin == word_ + wordLength_) {
            return fail(text::kReasonNotANumber);
        }
        return true;
    }

    // A 32-bit field: the low 32 bits of the number, as "%d" wrote them.
    bool bits32(std::uint32_t& value) {
        // Keeps the low 32 bits, so "-1" and "4294967295" both give 0xFFFFFFFF; this is how values
        // that Signed wrote as negatives come back to their unsigned fields.
        std::int64_t v = 0;
        if (!integer(v)) return false;
        value = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
        return true;
    }

    bool int32(std::int32_t& value) {
        std::uint32_t v = 0;
        if (!bits32(v)) return false;
        // The same bits taken as signed: "4294967295" gives -1.
        value = static_cast<std::int32_t>(v);
        return true;
    }

    // Same '+' and whole-word rules as integer; from_chars in its general format also accepts
    // exponents such as "1e3" and the words for infinity and NaN, so the rule readers bound what
    // they take themselves.
    bool real(float& value) {
        if (!next()) return false;
        const char* begin = word_;
        if (*begin == '+') ++begin;
        const auto result = std::from_chars(begin, word_ + wordLength_, value);
        if (result.ptr != word_ + wordLength_ || begin == word_ + wordLength_)
            return fail(text::kReasonNotANumber);
        // Out of float range: keep the saturated value rather than refusing.
        if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) {
            return fail(text::kReasonNotANumber);
        }
        return true;
    }

    // Copies the word with its terminator; next() has kept it under kNameSize, so the copy fits
    // `to`.
    bool name(char (&to)[kNameSize]) {
        if (!next()) return false;
        std::memcpy(to, word_, wordLength_ + 1);
        return true;
    }

    // These skip the keyword without looking at it: fields are matched by position, so WriteFsm,
    // WriteState and WriteTransition must write the keywords in exactly the order the readers
    // consume them.
    bool keywordThenInteger(std::int64_t& value) { return skip() && integer(value); }
    bool keywordThenBits32(std::uint32_t& value) { return skip() && bits32(value); }
    bool keywordThenReal(float& value) { return skip() && real(value); }
    bool keywordThenName(char (&to)[kNameSize]) { return skip() && name(to); }

    // Points into the reused word buffer, which the next read overwrites; a caller that reads on
    // must copy it first, as ReadStateRules and ReadRules do.
    const char* word() const { return word_; }

    // Returns false so a reader can set its reason and fail in one return.
    bool fail(const char* reason) {
        reason_ = reason;
        return false;
    }
    const char* reason() const { return reason_; }

private:
    const char* data_;
    std::size_t size_;
    // Index of the next unread byte; it only moves forward.
    std::size_t pos_ = 0;
    char word_[kNameSize] = {};
    // Lets integer and real find the word's end without scanning for the terminator.
    std::size_t wordLength_ = 0;
    // Set from the start so a reason is present even before any failure is recorded.
    const char* reason_ = text::kReasonTruncated;
};

// The five counts of the file's first lines, kept in 64 bits so that values out of range are
// checked before anything is narrowed.
struct Header {
    std::int64_t boxSize = 0, joints = 0, states = 0, transitions = 0, shortcuts = 0;
};

bool ReadHeader(Words& in, Header& h) {
    // The keywords StateBoxSize, NumJoints, NumStates, NumTransitions and NumShortcuts are skipped
    // unread, in the order WriteFsm writes them.
    if (!in.keywordThenInteger(h.boxSize) || !in.keywordThenInteger(h.joints) ||
        !in.keywordThenInteger(h.states) || !in.keywordThenInteger(h.transitions) ||
        !in.keywordThenInteger(h.shortcuts)) {
        return false;
    }
    if (h.boxSize < 1 || h.boxSize > 10000) return in.fail(text::kReasonBoxSize);
    // Keeps only the low 8 bits before the range check, so -1 becomes 255 and 257 becomes 1; the
    // result must then not exceed kMaxJoints and fits the 8-bit numJoints.
    h.joints &= 0xFF;
    if (h.joints > kMaxJoints) return in.fail(text::kReasonTooManyJoints);
    if (h.states < 0 || h.states > kMaxStates) return in.fail(text::kReasonTooManyStates);
    if (h.transitions < 0 || h.transitions > kMaxTransitions) return in.fail(text::kReasonTooManyTransitions);
    if (h.shortcuts < 0 || h.shortcuts > kMaxShortcuts) return in.fail(text::kReasonTooManyShortcuts);
    return true;
}

// Names written for "nothing" read back as empty.
void EmptyIfNone(char (&name)[kNameSize]) {
    // Undoes Writer::name, which writes kNoneName for an empty name.
    if (std::strcmp(name, kNoneName) == 0) name[0] = 0;
}

bool ReadState(Words& in, FsmGraph& doc) {
    std::int32_t x = 0, y = 0;
    // Skips the "State" keyword, reads the box position x and y, and skips the "{" line.
    if (!in.skip() || !in.int32(x) || !in.int32(y) || !in.skip()) return false;
    // The slot is taken before its fields are read, so a failure later in the block leaves the
    // partly read state in doc while ReadFsm reports the failure.
    const std::int32_t slot = doc.addState(x, y);
    if (slot == kNone) return in.fail(text::kReasonTooManyStates);
    FsmState& s = doc.states[slot];
    // Each keyword is skipped by position, so this chain must match WriteState line for line:
    // Translation's keyword is followed by three reals, and the last skip takes the closing "}".
    const bool ok =
        in.keywordThenName(s.name) && in.keywordThenName(s.animationFileName) &&
        in.keywordThenReal(s.animationLength) && in.keywordThenBits32(s.moveType) && in.skip() &&
        in.real(s.translation[0]) && in.real(s.translation[1]) && in.real(s.translation[2]) &&
        in.keywordThenBits32(s.translationForwardType) && in.keywordThenReal(s.rotation) &&
        in.keywordThenReal(s.startupPercentage) && in.keywordThenReal(s.attackPercentage) &&
        in.keywordThenReal(s.recoveryPercentage) && in.keywordThenReal(s.startingTransitionPercentage) &&
        in.keywordThenReal(s.endingTransitionPercentage) && in.keywordThenBits32(s.attackingJoint) &&
        in.keywordThenBits32(s.attackArea) && in.keywordThenReal(s.attackDamage) &&
        in.keywordThenReal(s.minAttackDistance) && in.keywordThenReal(s.pushbackSide) &&
        in.keywordThenBits32(s.stunCapability) && in.keywordThenBits32(s.stance) &&
        in.keywordThenBits32(s.blockingCapability) && in.keywordThenBits32(s.flags) && in.skip();
    if (!ok) return false;
    EmptyIfNone(s.name);
    // A later marked state replaces an earlier one.
    if (s.flags & kStartingStateFlag) doc.startingState = slot;
    return true;
}

bool ReadShortcut(Words& in, FsmGraph& doc) {
    std::int32_t x = 0, y = 0;
    char target[kNameSize] = {};
    // Reads "Shortcut X Y { ShortcutTo NAME }"; the name must be a state already read, which
    // ReadFsm ensures by reading every state first.
    if (!in.skip() || !in.int32(x) || !in.int32(y) || !in.skip() || !in.keywordThenName(target) ||
        !in.skip()) {
        return false;
    }
    EmptyIfNone(target);
    const std::int32_t state = doc.findStateByName(target);
    if (state == kNone) return in.fail(text::kReasonShortcutTarget);
    if (doc.addShortcut(x, y, state) == kNone) return in.fail(text::kReasonTooManyShortcuts);
    return true;
}

// The topmost shortcut of the named state whose box holds the point.
std::int32_t ShortcutOfAt(const FsmGraph& doc, const char* name, const FsmPoint& p) {
    // Later slots replace earlier hits, so the highest-numbered matching shortcut wins. The box
    // spans stateBoxSize on each axis, edges included: a shortcut at (100, 50) with size 40 holds
    // the point (140, 90) but not (141, 90). The values are widened to 64 bits so x + size cannot
    // overflow.
    std::int32_t hit = kNone;
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        // The target's name is matched letter case aside.
        if (!doc.validShortcut(c) || !NamesEqualIgnoringCase(doc.shortcutTargetName(c), name)) continue;
        const std::int64_t x = doc.shortcuts[c].x, y = doc.shortcuts[c].y, size = doc.stateBoxSize;
        if (x <= p.x && p.x <= x + size && y <= p.y && p.y <= y + size) hit = c;
    }
    return hit;
}

// Attaches one end: a shortcut of the named state whose box holds the end
// point wins; else the state of that name; "<None>" stays free. A shortcut of
// another state under the point does not take the end: the name says where
// the line goes.
void AttachEnd(FsmGraph& doc, const FsmPoint& p, const char* name, std::int32_t& shortcut,
               std::int32_t& state, std::int32_t& nameRef) {
    // Compared before any mapping, so the literal kNoneName word leaves all three outputs
    // untouched, as does a name that matches no shortcut and no state.
    if (std::strcmp(name, kNoneName) == 0) return;
    const std::int32_t c = ShortcutOfAt(doc, name, p);
    if (c != kNone) {
        shortcut = c;
        // nameRef records the state the end leads to, which for a shortcut end is the shortcut's
        // target, not the shortcut.
        nameRef = doc.shortcuts[c].target;
        return;
    }
    const std::int32_t s = doc.findStateByName(name);
    if (s != kNone) {
        state = s;
        nameRef = s;
    }
}

bool ReadTransition(Words& in, FsmGraph& doc) {
    // Skips the "Transition" and "{" words.
    if (!in.skip() || !in.skip()) return false;
    // Created at the origin; the points read below give it its real position.
    const std::int32_t slot = doc.addTransition(0, 0);
    if (slot == kNone) return in.fail(text::kReasonTooManyTransitions);
    FsmTransition& t = doc.transitions[slot];
    std::int64_t n = 0;
    if (!in.keywordThenInteger(n)) return false;
    // At least two points so the two ends are separate entries, at most kMaxPoints so the loop
    // below stays inside t.points.
    if (n < 2 || n > kMaxPoints) return in.fail(text::kReasonSegments);
    for (int k = 0; k < n; ++k) {
        if (!in.int32(t.points[k].x) || !in.int32(t.points[k].y)) return false;
        t.points[k].inUse = 1;
    }
    char from[kNameSize] = {}, to[kNameSize] = {};
    if (!in.keywordThenName(from)) return false;
    // Each end attaches by its name and by its own point, the first or the last one, so a shortcut
    // read earlier can claim it.
    AttachEnd(doc, t.points[0], from, t.fromShortcut, t.fromState, t.fromName);
    if (!in.keywordThenName(to)) return false;
    AttachEnd(doc, t.points[n - 1], to, t.toShortcut, t.toState, t.toName);
    // The final skip takes the closing "}".
    return in.keywordThenBits32(t.joystickCommand) && in.keywordThenBits32(t.buttonCommand) &&
           in.keywordThenReal(t.activeTimePercentage) && in.keywordThenReal(t.blendingLength) && in.skip();
}

// ---------------------------------------------------------------- rules

// The keyed Rules section after the transitions. Keys may come in any order
// and only authored values are written, so a file without rule data keeps its
// old bytes and an older reader, which stops after the transitions, still
// opens a file with them.
constexpr const char* kRulesKeyword = "Rules";
constexpr std::int32_t kMaxRuleFrames = 600;  // ten seconds of stun or hitstop
// Bound on the size of float rule values such as pushback, push width and throw reach.
constexpr float kMaxRuleAmount = 1.0e6f;
constexpr std::int64_t kMaxChargeFrames = 250;  // the runtime's charge counter stops at 255
// Upper bound of ThrowEscapeFrames; 0 is allowed.
constexpr std::int64_t kMaxThrowEscapeFrames = 60;

// How a table row's value is read, checked and written: a frame count from 0 to kMaxRuleFrames, a
// finite float with an authored flag, or a flag of 0 or 1.
enum class RuleKind { kFrames, kAmount, kFlag };

// One keyed value of a state's rules, read by ReadMoveRule and written by WriteMoveRules through
// member pointers; only the pointers its kind uses are set, the rest stay null.
struct MoveRuleField {
    const char* key;
    RuleKind kind;
    // Target of a kFrames row; a negative count means not authored and is not written.
    std::int32_t FsmMoveRules::*frames;
    float FsmMoveRules::*amount;
    std::uint8_t FsmMoveRules::*flag;  // the value's flag, or "authored" for an amount
    std::uint8_t unwritten;            // a flag's default, which is not written
};

// A row here makes its key both readable and writable; MoveRulesAuthored must learn of it too, or
// a state whose only rule is the new one writes no block.
const MoveRuleField kMoveRuleFields[] = {
    {"Hitstun", RuleKind::kFrames, &FsmMoveRules::hitstunFrames, nullptr, nullptr, 0},
    {"Blockstun", RuleKind::kFrames, &FsmMoveRules::blockstunFrames, nullptr, nullptr, 0},
    {"Hitstop", RuleKind::kFrames, &FsmMoveRules::hitstopFrames, nullptr, nullptr, 0},
    {"PushbackHit", RuleKind::kAmount, nullptr, &FsmMoveRules::pushbackHit, &FsmMoveRules::hasPushbackHit, 0},
    {"PushbackBlock", RuleKind::kAmount, nullptr, &FsmMoveRules::pushbackBlock,
     &FsmMoveRules::hasPushbackBlock, 0},
    {"ReleaseEnds", RuleKind::kFlag, nullptr, nullptr, &FsmMoveRules::releaseEnds, 1},
    {"KnocksDown", RuleKind::kFlag, nullptr, nullptr, &FsmMoveRules::knocksDown, 0},
    {"Knockdown", RuleKind::kFlag, nullptr, nullptr, &FsmMoveRules::knockdown, 0},
    {"Juggle", RuleKind::kFlag, nullptr, nullptr, &FsmMoveRules::juggle, 0},
    {"ThrowDamageFrame", RuleKind::kFrames, &FsmMoveRules::throwDamageFrame, nullptr, nullptr, 0},
};

// Exact, case-sensitive match: rule keys must appear exactly as the writer spells them.
bool KeyIs(const char* word, const char* key) {
    return std::strcmp(word, key) == 0;
}

// Reads a count, then that many joint names, each of which must be one of the header's joints. The
// list replaces any earlier HitJoints of the block rather than appending, and numHitJoints is set
// only after every name resolved.
bool ReadHitJoints(Words& in, const FsmGraph& doc, FsmMoveRules& rules) {
    std::int64_t n = 0;
    if (!in.integer(n)) return false;
    if (n < 0 || n > kMaxHitJoints) return in.fail(text::kReasonRuleValue);
    for (std::int64_t i = 0; i < n; ++i) {
        char name[kNameSize] = {};
        if (!in.name(name)) return false;
        const std::int32_t joint = doc.findJointByName(name);
        if (joint == kNone) return in.fail(text::kReasonRuleValue);
        rules.hitJoints[i] = static_cast<std::uint8_t>(joint);
    }
    rules.numHitJoints = static_cast<std::uint8_t>(n);
    return true;
}

// `JOINT WIDTH HEIGHT DEPTH X Y Z`, appended to a list that holds each joint once.
bool ReadBox(Words& in, const FsmGraph& doc, FsmBox* boxes, std::uint8_t& count, int capacity) {
    // A missing or non-numeric word fails with Words' own reason; an unknown joint, or a box
    // BoxFits turns down, fails as a rule value. The box is appended and count raised only when
    // BoxFits accepts it.
    char name[kNameSize] = {};
    if (!in.name(name)) return false;
    FsmBox box;
    float* const values[] = {&box.width,     &box.height,    &box.depth,
                             &box.offset[0], &box.offset[1], &box.offset[2]};
    for (float* v : values)
        if (!in.real(*v)) return false;
    const std::int32_t joint = doc.findJointByName(name);
    if (joint == kNone) return in.fail(text::kReasonRuleValue);
    box.joint = static_cast<std::uint8_t>(joint);
    if (!BoxFits(box, boxes, count, capacity)) return in.fail(text::kReasonRuleValue);
    boxes[count++] = box;
    return true;
}

// `FIRST LAST`: frames of the move, in order.
bool ReadInvincible(Words& in, FsmMoveRules& rules) {
    std::int64_t first = 0, last = 0;
    if (!in.integer(first) || !in.integer(last)) return false;
    // Checked in 64 bits before narrowing: "Invincible 3 12" sets frames 3 to 12, while "12 3"
    // fails.
    if (first < 0 || last < first || last > kMaxMoveFrames) return in.fail(text::kReasonRuleValue);
    rules.invincibleFirst = static_cast<std::int32_t>(first);
    rules.invincibleLast = static_cast<std::int32_t>(last);
    return true;
}

// `HEIGHT DISTANCE FRAMES`: a jump's arc; the height above 0.
bool ReadJump(Words& in, FsmMoveRules& rules) {
    float height = 0, distance = 0;
    std::int64_t frames = 0;
    if (!in.real(height) || !in.real(distance) || !in.integer(frames)) return false;
    // ArcFits wants a height above 0 and at most 1000000, a distance of at most that size and 1 to
    // 600 frames: "Jump 2.5 -1 30" fits, its negative distance going backwards, while "Jump 0 1
    // 30" fails.
    if (!ArcFits(height, distance, frames)) return in.fail(text::kReasonRuleValue);
    rules.jumpHeight = height;
    rules.jumpDistance = distance;
    rules.jumpFrames = static_cast<std::int32_t>(frames);
    return true;
}

// `HEIGHT FRAMES`: how high a hit launches and how long the fall takes.
bool ReadLaunch(Words& in, FsmMoveRules& rules) {
    float height = 0;
    std::int64_t frames = 0;
    if (!in.real(height) || !in.integer(frames)) return false;
    // Checked as an arc with no distance, so only the height and frame limits apply.
    if (!ArcFits(height, 0.0f, frames)) return in.fail(text::kReasonRuleValue);
    rules.launchHeight = height;
    rules.launchFrames = static_cast<std::int32_t>(frames);
    return true;
}

// `Throw REACH`: a throw reaching this far, more than nothing.
bool ReadThrow(Words& in, FsmMoveRules& rules) {
    float v = 0;
    if (!in.real(v)) return false;
    // Written as !(v > 0) so a NaN reach fails along with zero and negatives.
    if (!(v > 0.0f) || v > kMaxRuleAmount) return in.fail(text::kReasonRuleValue);
    rules.throwReach = v;
    return true;
}

// `Normal`, `Special` or `Super`.
bool ReadMoveClass(Words& in, FsmMoveRules& rules) {
    if (!in.next()) return false;
    const int moveClass = MoveClassOf(in.word());
    // "None" is accepted and gives kMoveClassNone, which the writer then leaves out; any other
    // unknown word fails.
    if (moveClass < 0) return in.fail(text::kReasonRuleValue);
    rules.moveClass = static_cast<std::uint8_t>(moveClass);
    return true;
}

// `TARGET WHEN FIRST LAST`: a state of the file, Hit+Block+Whiff words, frames.
bool ReadCancel(Words& in, const FsmGraph& doc, FsmMoveRules& rules) {
    char name[kNameSize] = {};
    // The target name and the condition word are read first, then the two frames, and only then is
    // anything checked.
    if (!in.name(name) || !in.next()) return false;
    FsmCancel cancel;
    cancel.when = CancelWhenOf(in.word());
    std::int64_t first = 0, last = 0;
    if (!in.integer(first) || !in.integer(last)) return false;
    // An unknown name gives kNone, which CancelFits refuses as no valid state; all states are read
    // before Rules, so any state of the file can be a target.
    cancel.target = doc.findStateByName(name);
    // A window out of range is stored as -1 to -1 rather than narrowing the 64-bit frames, so
    // CancelFits refuses it: "Cancel Jab Hit 5 3" fails this way.
    const bool inRange = first >= 0 && last >= first && last <= kMaxMoveFrames;
    cancel.first = inRange ? static_cast<std::int32_t>(first) : -1;
    cancel.last = inRange ? static_cast<std::int32_t>(last) : -1;
    // CancelFits also refuses a full list and a second cancel into the same state, which keeps the
    // write at numCancels inside the array.
    if (!CancelFits(doc, cancel, rules.cancels, rules.numCancels)) return in.fail(text::kReasonRuleValue);
    rules.cancels[rules.numCancels++] = cancel;
    return true;
}

bool ReadMoveRule(Words& in, const FsmGraph& doc, const char* key, FsmMoveRules& rules) {
    if (KeyIs(key, "HitJoints")) return ReadHitJoints(in, doc, rules);
    if (KeyIs(key, "Throw")) return ReadThrow(in, rules);
    // Named in the victim's graph, which need not be this one: any name is taken.
    if (KeyIs(key, "ThrowVictim")) return in.name(rules.throwVictim);
    if (KeyIs(key, "Class")) return ReadMoveClass(in, rules);
    if (KeyIs(key, "Cancel")) return ReadCancel(in, doc, rules);
    if (KeyIs(key, "Invincible")) return ReadInvincible(in, rules);
    if (KeyIs(key, "Jump")) return ReadJump(in, rules);
    if (KeyIs(key, "Launch")) return ReadLaunch(in, rules);
    if (KeyIs(key, "HitBox")) return ReadBox(in, doc, rules.hitBoxes, rules.numHitBoxes, kMaxHitBoxes);
    // Keys not handled above go through the table; one that matches no row falls through to the
    // unknown-rule failure.
    for (const MoveRuleField& f : kMoveRuleFields) {
        if (!KeyIs(key, f.key)) continue;
        if (f.kind == RuleKind::kFrames) {
            std::int64_t v = 0;
            if (!in.integer(v)) return false;
            if (v < 0 || v > kMaxRuleFrames) return in.fail(text::kReasonRuleValue);
            rules.*f.frames = static_cast<std::int32_t>(v);
        } else if (f.kind == RuleKind::kAmount) {
            float v = 0;
            if (!in.real(v)) return false;
            // isfinite is needed beside the bound, because fabs(NaN) > bound is false and NaN
            // would otherwise pass.
            if (!std::isfinite(v) || std::fabs(v) > kMaxRuleAmount) return in.fail(text::kReasonRuleValue);
            rules.*f.amount = v;
            // Marks the amount as authored, since 0 is a real pushback and cannot mean unset.
            rules.*f.flag = 1;
        } else {
            std::int64_t v = 0;
            if (!in.integer(v)) return false;
            // Only 0 and 1: "Knockdown 2" fails.
            if (v != 0 && v != 1) return in.fail(text::kReasonRuleValue);
            rules.*f.flag = static_cast<std::uint8_t>(v);
        }
        return true;
    }
    return in.fail(text::kReasonUnknownRule);
}

bool ReadStateRules(Words& in, FsmGraph& doc) {
    char name[kNameSize] = {};
    // Reads "State NAME {"; the brace must follow the name directly.
    if (!in.name(name) || !in.next()) return false;
    if (!KeyIs(in.word(), "{")) return in.fail(text::kReasonUnknownRule);
    const std::int32_t state = doc.findStateByName(name);
    if (state == kNone) return in.fail(text::kReasonRuleState);
    // Edits a copy and stores it only at the closing brace, so a failing block leaves the state's
    // rules as they were, and a second block for the same state starts from what the first stored.
    // A value key given twice keeps the last value, while Cancel and HitBox lines append.
    FsmMoveRules rules = doc.states[state].rules;
    for (;;) {
        if (!in.next()) return false;
        if (KeyIs(in.word(), "}")) break;
        // Copied because the value reads that follow reuse the buffer in.word() points into.
        const std::string key = in.word();
        if (!ReadMoveRule(in, doc, key.c_str(), rules)) return false;
    }
    doc.states[state].rules = rules;
    return true;
}

// `FROM TO WHEN`: two classes and Hit+Block+Whiff words.
bool ReadCancelRoute(Words& in, FsmCharacterRules& c) {
    // An unknown class word gives -1 and then None, which RouteFits refuses, so bad class names
    // fail as rule values once all three words are read.
    int classes[2] = {-1, -1};
    for (int& moveClass : classes) {
        if (!in.next()) return false;
        moveClass = MoveClassOf(in.word());
    }
    if (!in.next()) return false;
    FsmCancelRoute route;
    route.from = static_cast<std::uint8_t>(classes[0] < 0 ? 0 : classes[0]);
    route.to = static_cast<std::uint8_t>(classes[1] < 0 ? 0 : classes[1]);
    route.when = CancelWhenOf(in.word());
    if (!RouteFits(route, c.cancelRoutes, c.numCancelRoutes)) return in.fail(text::kReasonRuleValue);
    c.cancelRoutes[c.numCancelRoutes++] = route;
    return true;
}

bool ReadCharacterRule(Words& in, const FsmGraph& doc, const char* key, FsmCharacterRules& c) {
    // Writes into the copy ReadRules holds, which reaches doc.character only when the whole Rules
    // section has been read.
    if (KeyIs(key, "HurtBox")) return ReadBox(in, doc, c.hurtBoxes, c.numHurtBoxes, kMaxHurtBoxes);
    if (KeyIs(key, "CancelRoute")) return ReadCancelRoute(in, c);
    if (KeyIs(key, "PushWidth")) {
        float v = 0;
        if (!in.real(v)) return false;
        if (!(v > 0.0f) || v > kMaxRuleAmount) return in.fail(text::kReasonRuleValue);
        c.pushWidth = v;
        return true;
    }
    if (KeyIs(key, "DamageScaling")) {
        std::int64_t n = 0;
        if (!in.integer(n)) return false;
        // Between 1 and kMaxScalingSteps steps follow the count, each from 0 to 1000, tested as
        // !(...) so NaN fails: "DamageScaling 3 1 0.8 0.6" sets three steps.
        if (n < 1 || n > kMaxScalingSteps) return in.fail(text::kReasonRuleValue);
        for (std::int64_t i = 0; i < n; ++i) {
            float v = 0;
            if (!in.real(v)) return false;
            if (!(v >= 0.0f && v <= 1000.0f)) return in.fail(text::kReasonRuleValue);
            c.damageScaling[i] = v;
        }
        c.scalingSteps = static_cast<std::uint8_t>(n);
        return true;
    }
    if (KeyIs(key, "ScalingFloor")) {
        float v = 0;
        if (!in.real(v)) return false;
        if (!(v >= 0.0f && v <= 1000.0f)) return in.fail(text::kReasonRuleValue);
        c.scalingFloor = v;
        return true;
    }
    if (KeyIs(key, "ChargeFrames")) {
        std::int64_t v = 0;
        if (!in.integer(v)) return false;
        // At least one frame, at most kMaxChargeFrames.
        if (v < 1 || v > kMaxChargeFrames) return in.fail(text::kReasonRuleValue);
        c.chargeFrames = static_cast<std::int32_t>(v);
        return true;
    }
    if (KeyIs(key, "JuggleLimit")) {
        std::int64_t v = 0;
        if (!in.integer(v)) return false;
        if (!JuggleLimitFits(v)) return in.fail(text::kReasonRuleValue);
        c.juggleLimit = static_cast<std::int32_t>(v);
        return true;
    }
    if (KeyIs(key, "ThrowEscapeFrames")) {
        std::int64_t v = 0;
        if (!in.integer(v)) return false;
        if (v < 0 || v > kMaxThrowEscapeFrames) return in.fail(text::kReasonRuleValue);
        c.throwEscapeFrames = static_cast<std::int32_t>(v);
        return true;
    }
    if (KeyIs(key, "StunDecay")) {
        std::int64_t v = 0;
        if (!in.integer(v)) return false;
        // 0 is allowed; the top is the same as for a move's stun frames.
        if (v < 0 || v > kMaxRuleFrames) return in.fail(text::kReasonRuleValue);
        c.stunDecay = static_cast<std::int32_t>(v);
        return true;
    }
    return in.fail(text::kReasonUnknownRule);
}

// The slot of the file's n-th transition (from 1), or kNone.
std::int32_t NthTransition(const FsmGraph& doc, std::int64_t n) {
    // Counts only in-use transitions in slot order, the same numbering WriteRules writes: with
    // slots 0 and 2 in use, n = 2 gives slot 2. An n of 0 or less never reaches 0 after the
    // decrement and gives kNone.
    for (std::int32_t t = 0; t < kMaxTransitions; ++t)
        if (doc.validTransition(t) && --n == 0) return t;
    return kNone;
}

// "Transition N { Motion 236 }" or "{ Landing 4 }": the rules of the file's N-th transition.
bool ReadTransitionRules(Words& in, FsmGraph& doc) {
    std::int64_t n = 0;
    if (!in.integer(n) || !in.next()) return false;
    if (!KeyIs(in.word(), "{")) return in.fail(text::kReasonUnknownRule);
    // The range check keeps out any n that could not name a transition.
    const std::int32_t slot = n >= 1 && n <= kMaxTransitions ? NthTransition(doc, n) : kNone;
    if (slot == kNone) return in.fail(text::kReasonRuleTransition);
    // Both values start from what doc already holds and are stored only at the closing brace, so a
    // failing block changes nothing; given twice, the last Motion or Landing wins.
    std::uint8_t motion = doc.transitions[slot].motion;
    std::int32_t landing = doc.transitions[slot].landingFrames;
    for (;;) {
        if (!in.next()) return false;
        if (KeyIs(in.word(), "}")) break;
        if (KeyIs(in.word(), "Landing")) {
            std::int64_t frames = 0;
            if (!in.integer(frames)) return false;
            // LandingFits allows 0 to 600 frames.
            if (!LandingFits(frames)) return in.fail(text::kReasonRuleValue);
            landing = static_cast<std::int32_t>(frames);
            continue;
        }
        if (!KeyIs(in.word(), "Motion")) return in.fail(text::kReasonUnknownRule);
        if (!in.next()) return false;
        // MotionOfNotation turns the word back into the code MotionNotation wrote; kMotionNone
        // means the word matched none.
        motion = MotionOfNotation(in.word());
        if (motion == kMotionNone) return in.fail(text::kReasonRuleMotion);
    }
    doc.transitions[slot].motion = motion;
    doc.transitions[slot].landingFrames = landing;
    return true;
}

// After the transitions: nothing, words an older writer never wrote (ignored,
// as before), or the Rules section.
bool ReadRules(Words& in, FsmGraph& doc) {
    // Data that ends right after the transitions is a complete file, so running out here is
    // success.
    if (!in.next()) return true;
    // Any other word ends reading with success, and the rest of the data is not looked at.
    if (!KeyIs(in.word(), kRulesKeyword)) return true;
    if (!in.next()) return false;
    if (!KeyIs(in.word(), "{")) return in.fail(text::kReasonUnknownRule);
    // Character rules go to a copy stored at the section's closing brace, while each State and
    // Transition block is stored as soon as it closes; a failure later in the section therefore
    // leaves earlier blocks applied in doc, though ReadFsm still reports failure.
    FsmCharacterRules character = doc.character;
    for (;;) {
        if (!in.next()) return false;
        if (KeyIs(in.word(), "}")) break;
        const std::string key = in.word();
        // State and Transition open nested blocks; every other key is a character rule.
        const bool ok = KeyIs(key.c_str(), "State") ? ReadStateRules(in, doc)
                        : KeyIs(key.c_str(), "Transition")
                            ? ReadTransitionRules(in, doc)
                            : ReadCharacterRule(in, doc, key.c_str(), character);
        if (!ok) return false;
    }
    doc.character = character;
    return true;
}

// ---------------------------------------------------------------- writing

class Writer {
public:
    void raw(const char* s) { out_ += s; }
    // The keyword strings carry their own leading tabs; the space after is the separator the
    // reader splits on.
    void keyword(const char* tabbedKeyword) {
        out_ += tabbedKeyword;
        out_ += ' ';
    }
    void integer(std::int64_t v) {
        char buf[32];
        // A 64-bit value needs at most 20 characters, so 32 always suffices.
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
    }
    // "%f": six decimals, always '.', whatever the process locale says.
    void real(float v) {
        char buf[128];
        // Fixed form with precision 6: 2.5f writes "2.500000" and -0.125f "-0.125000". 128
        // characters hold the longest float in this form, about 39 integer digits plus sign, point
        // and six decimals.
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
        out_.append(buf, r.ptr);
    }
    void name(const char* s) {
        // An empty name becomes kNoneName, which EmptyIfNone reads back as empty.
        if (!*s) {
            out_ += kNoneName;
            return;
        }
        // Blanks become '_' so the name stays one word for Words: "Low Kick" is written "Low_Kick"
        // and read back with the underscore.
        for (; *s; ++s) out_ += IsBlank(*s) ? '_' : *s;
    }
    void end() { out_ += '\n'; }
    std::string& text() { return out_; }

private:
    std::string out_;
};

// The two Line overloads are picked by argument type; callers wrap 32-bit integers in
// std::int64_t{...} because an int32_t would convert equally well to either and the call would not
// compile.
void Line(Writer& w, const char* keyword, std::int64_t v) {
    w.keyword(keyword);
    w.integer(v);
    w.end();
}

void Line(Writer& w, const char* keyword, float v) {
    w.keyword(keyword);
    w.real(v);
    w.end();
}

void LineName(Writer& w, const char* keyword, const char* name) {
    w.keyword(keyword);
    w.name(name);
    w.end();
}

// "%d" of an unsigned 32-bit field prints it as signed.
std::int64_t Signed(std::uint32_t v) {
    // 0xFFFFFFFF writes as -1, which bits32 reads back to 0xFFFFFFFF; the 64-bit return type also
    // picks the integer Line.
    return static_cast<std::int32_t>(v);
}

// Writes the keywords in the exact order ReadState skips them; adding, removing or moving a line
// here needs the same change there.
void WriteState(Writer& w, const FsmState& s) {
    w.keyword("State");
    w.integer(s.x);
    w.raw(" ");
    w.integer(s.y);
    w.end();
    w.raw("{\n");
    LineName(w, "\tName", s.name);
    LineName(w, "\tAnimationFileName", s.animationFileName);
    Line(w, "\tAnimationLength", s.animationLength);
    Line(w, "\tType", Signed(s.moveType));
    w.keyword("\tTranslation");
    w.real(s.translation[0]);
    w.raw(" ");
    w.real(s.translation[1]);
    w.raw(" ");
    w.real(s.translation[2]);
    w.end();
    Line(w, "\tTranslationForwardType", Signed(s.translationForwardType));
    Line(w, "\tRotation", s.rotation);
    Line(w, "\tStartupPercentage", s.startupPercentage);
    Line(w, "\tAttackPercentage", s.attackPercentage);
    Line(w, "\tRecoveryPercentage", s.recoveryPercentage);
    Line(w, "\tStartingTransitionPercentage", s.startingTransitionPercentage);
    Line(w, "\tEndingTransitionPercentage", s.endingTransitionPercentage);
    Line(w, "\tAttackingJoint", Signed(s.attackingJoint));
    Line(w, "\tAttackArea", Signed(s.attackArea));
    Line(w, "\tAttackDamage", s.attackDamage);
    Line(w, "\tMinAttackDistance", s.minAttackDistance);
    Line(w, "\tPushbackSide", s.pushbackSide);
    Line(w, "\tStunCapability", Signed(s.stunCapability));
    Line(w, "\tStance", Signed(s.stance));
    Line(w, "\tBlockingCapability", Signed(s.blockingCapability));
    Line(w, "\tFlags", Signed(s.flags));
    w.raw("}\n");
}

// The name an end carries in the file: its shortcut's target, else its state.
const char* EndName(const FsmGraph& doc, std::int32_t shortcut, std::int32_t state) {
    // A shortcut end names the shortcut's target state, so reading finds the shortcut again by
    // that name and the end point; a free end or a state no longer valid gives kNoneName.
    if (doc.validShortcut(shortcut)) {
        const char* name = doc.shortcutTargetName(shortcut);
        return *name ? name : kNoneName;
    }
    if (doc.validState(state)) return doc.states[state].name;
    return kNoneName;
}

void WriteTransition(Writer& w, const FsmGraph& doc, std::int32_t index) {
    const FsmTransition& t = doc.transitions[index];
    // countPoints gives how many points are written; the reader refuses fewer than two.
    const int n = doc.countPoints(index);
    // Opens with the two words ReadTransition skips.
    w.raw("Transition\n{\n");
    w.keyword("\tSegments");
    w.integer(n);
    w.raw(" ");
    for (int k = 0; k < n; ++k) {
        w.integer(t.points[k].x);
        w.raw(" ");
        w.integer(t.points[k].y);
        w.raw(" ");
    }
    w.end();
    LineName(w, "\tStateFrom", EndName(doc, t.fromShortcut, t.fromState));
    LineName(w, "\tStateTo", EndName(doc, t.toShortcut, t.toState));
    Line(w, "\tJoyStickCommand", Signed(t.joystickCommand));
    Line(w, "\tButtonCommand", Signed(t.buttonCommand));
    Line(w, "\tActiveTimePercentage", t.activeTimePercentage);
    Line(w, "\tBlendingLength", t.blendingLength);
    w.raw("}\n");
}

// Each test mirrors a default WriteMoveRules leaves out: negative frame counts, unset authored
// flags, ReleaseEnds at 1, zero jump and launch frames, no reach, an empty victim, class None and
// empty lists. The two must change together, or a state is skipped or written as an empty block.
bool MoveRulesAuthored(const FsmMoveRules& r) {
    return r.hitstunFrames >= 0 || r.blockstunFrames >= 0 || r.hitstopFrames >= 0 || r.hasPushbackHit ||
           r.hasPushbackBlock || r.releaseEnds != 1 || r.numHitJoints > 0 || r.numHitBoxes > 0 ||
           r.knocksDown != 0 || r.knockdown != 0 || r.invincibleFirst >= 0 || r.juggle != 0 ||
           r.jumpFrames > 0 || r.launchFrames > 0 || r.throwReach > 0.0f || r.throwVictim[0] != 0 ||
           r.throwDamageFrame >= 0 || r.moveClass != kMoveClassNone || r.numCancels > 0;
}

// Paired with WriteRules the same way: non-positive width, charge frames and juggle limit, and
// negative floor, decay and escape frames are the unwritten defaults.
bool CharacterRulesAuthored(const FsmCharacterRules& c) {
    return c.pushWidth > 0.0f || c.scalingSteps > 0 || c.scalingFloor >= 0.0f || c.stunDecay >= 0 ||
           c.chargeFrames > 0 || c.numHurtBoxes > 0 || c.juggleLimit > 0 || c.throwEscapeFrames >= 0 ||
           c.numCancelRoutes > 0;
}

bool TransitionRulesAuthored(const FsmTransition& t) {
    // A motion counts only when it is not kMotionNone and at most kNumMotions, the same test
    // WriteRules applies before writing it.
    return (t.motion != kMotionNone && t.motion <= kNumMotions) || t.landingFrames >= 0;
}

void WriteBoxes(Writer& w, const FsmGraph& doc, const char* key, const FsmBox* boxes, int count) {
    for (int i = 0; i < count; ++i) {
        const FsmBox& b = boxes[i];
        w.keyword(key);
        // A joint index past the header's list writes kNoneName in its place.
        w.name(b.joint < doc.numJoints ? doc.jointNames[b.joint] : "");
        for (float v : {b.width, b.height, b.depth, b.offset[0], b.offset[1], b.offset[2]}) {
            w.raw(" ");
            w.real(v);
        }
        w.end();
    }
}

void WriteMoveRules(Writer& w, const FsmGraph& doc, const FsmState& s) {
    const FsmMoveRules& r = s.rules;
    LineName(w, "\tState", s.name);
    w.raw("\t{\n");
    // Table rows first, then lists and tuples; the reader takes keys in any order, so this order
    // only fixes the bytes.
    for (const MoveRuleField& f : kMoveRuleFields) {
        const std::string key = std::string("\t\t") + f.key;
        if (f.kind == RuleKind::kFrames && r.*f.frames >= 0) Line(w, key.c_str(), std::int64_t{r.*f.frames});
        if (f.kind == RuleKind::kAmount && r.*f.flag) Line(w, key.c_str(), r.*f.amount);
        // A flag is written only when it differs from its row's default, so ReleaseEnds appears
        // only as 0.
        if (f.kind == RuleKind::kFlag && r.*f.flag != f.unwritten)
            Line(w, key.c_str(), std::int64_t{r.*f.flag});
    }
    if (r.numHitJoints > 0) {
        w.keyword("\t\tHitJoints");
        w.integer(r.numHitJoints);
        for (int i = 0; i < r.numHitJoints && i < kMaxHitJoints; ++i) {
            w.raw(" ");
            w.name(r.hitJoints[i] < doc.numJoints ? doc.jointNames[r.hitJoints[i]] : "");
        }
        w.end();
    }
    WriteBoxes(w, doc, "\t\tHitBox", r.hitBoxes, r.numHitBoxes < kMaxHitBoxes ? r.numHitBoxes : kMaxHitBoxes);
    if (r.invincibleFirst >= 0) {
        w.keyword("\t\tInvincible");
        w.integer(r.invincibleFirst);
        w.raw(" ");
        w.integer(r.invincibleLast);
        w.end();
    }
    if (r.jumpFrames > 0) {
        w.keyword("\t\tJump");
        w.real(r.jumpHeight);
        w.raw(" ");
        w.real(r.jumpDistance);
        w.raw(" ");
        w.integer(r.jumpFrames);
        w.end();
    }
    if (r.launchFrames > 0) {
        w.keyword("\t\tLaunch");
        w.real(r.launchHeight);
        w.raw(" ");
        w.integer(r.launchFrames);
        w.end();
    }
    if (r.throwReach > 0.0f) Line(w, "\t\tThrow", r.throwReach);
    if (r.throwVictim[0] != 0) LineName(w, "\t\tThrowVictim", r.throwVictim);
    if (r.moveClass != kMoveClassNone) {
        w.keyword("\t\tClass");
        w.raw(MoveClassName(r.moveClass));
        w.end();
    }
    for (int i = 0; i < r.numCancels && i < kMaxCancels; ++i) {
        const FsmCancel& c = r.cancels[i];
        w.keyword("\t\tCancel");
        w.name(doc.stateName(c.target));
        // The condition words sit between two spaces, because name and integer add no spaces of
        // their own.
        w.raw((" " + CancelWhenText(c.when) + " ").c_str());
        w.integer(c.first);
        w.raw(" ");
        w.integer(c.last);
        w.end();
    }
    w.raw("\t}\n");
}

void WriteRules(Writer& w, const FsmGraph& doc) {
    // With nothing authored anywhere no Rules section is written, so a file without rule data
    // keeps exactly its older form.
    bool any = CharacterRulesAuthored(doc.character);
    for (const FsmState& s : doc.states) any = any || (s.inUse && MoveRulesAuthored(s.rules));
    for (const FsmTransition& t : doc.transitions) any = any || (t.inUse && TransitionRulesAuthored(t));
    if (!any) return;
    const FsmCharacterRules& c = doc.character;
    w.raw("Rules\n{\n");
    if (c.pushWidth > 0.0f) Line(w, "\tPushWidth", c.pushWidth);
    if (c.scalingSteps > 0) {
        w.keyword("\tDamageScaling");
        w.integer(c.scalingSteps);
        for (int i = 0; i < c.scalingSteps && i < kMaxScalingSteps; ++i) {
            w.raw(" ");
            w.real(c.damageScaling[i]);
        }
        w.end();
    }
    if (c.scalingFloor >= 0.0f) Line(w, "\tScalingFloor", c.scalingFloor);
    if (c.stunDecay >= 0) Line(w, "\tStunDecay", std::int64_t{c.stunDecay});
    if (c.chargeFrames > 0) Line(w, "\tChargeFrames", std::int64_t{c.chargeFrames});
    if (c.juggleLimit > 0) Line(w, "\tJuggleLimit", std::int64_t{c.juggleLimit});
    if (c.throwEscapeFrames >= 0) Line(w, "\tThrowEscapeFrames", std::int64_t{c.throwEscapeFrames});
    WriteBoxes(w, doc, "\tHurtBox", c.hurtBoxes,
               c.numHurtBoxes < kMaxHurtBoxes ? c.numHurtBoxes : kMaxHurtBoxes);
    for (int i = 0; i < c.numCancelRoutes && i < kMaxCancelRoutes; ++i) {
        const FsmCancelRoute& route = c.cancelRoutes[i];
        w.keyword("\tCancelRoute");
        w.raw(MoveClassName(route.from));
        w.raw(" ");
        w.raw(MoveClassName(route.to));
        w.raw((" " + CancelWhenText(route.when)).c_str());
        w.end();
    }
    for (const FsmState& s : doc.states)
        if (s.inUse && MoveRulesAuthored(s.rules)) WriteMoveRules(w, doc, s);
    // n counts every in-use transition, with rules or without, in slot order, matching the order
    // they were written above, so each number written is the one NthTransition resolves when the
    // file is read back.
    std::int64_t n = 0;
    for (const FsmTransition& t : doc.transitions) {
        if (!t.inUse) continue;
        ++n;
        if (!TransitionRulesAuthored(t)) continue;
        Line(w, "\tTransition", n);
        w.raw("\t{\n");
        if (t.motion != kMotionNone && t.motion <= kNumMotions)
            LineName(w, "\t\tMotion", MotionNotation(t.motion));
        if (t.landingFrames >= 0) Line(w, "\t\tLanding", std::int64_t{t.landingFrames});
        w.raw("\t}\n");
    }
    w.raw("}\n");
}

}  // namespace

bool ReadFsm(const char* data, std::size_t size, FsmGraph& doc, const char** reason) {
    // A null data pointer reads as an empty buffer, which fails at the first header word as
    // truncated.
    static const char empty[1] = {0};
    Words in(data ? data : empty, data ? size : 0);
    Header h;
    // Sections run in file order and each needs the ones before: shortcuts look up states,
    // transitions look up both, and rules look up states, joints and transitions. The first
    // failure ends every later loop through ok.
    bool ok = ReadHeader(in, h);
    if (ok) doc.stateBoxSize = static_cast<std::int32_t>(h.boxSize);
    // Each joint line is the "Joint:" keyword and one name; numJoints is set only once all names
    // are read.
    for (std::int64_t i = 0; ok && i < h.joints; ++i) ok = in.keywordThenName(doc.jointNames[i]);
    if (ok) doc.numJoints = static_cast<std::uint8_t>(h.joints);
    for (std::int64_t i = 0; ok && i < h.states; ++i) ok = ReadState(in, doc);
    for (std::int64_t i = 0; ok && i < h.shortcuts; ++i) ok = ReadShortcut(in, doc);
    for (std::int64_t i = 0; ok && i < h.transitions; ++i) ok = ReadTransition(in, doc);
    if (ok) ok = ReadRules(in, doc);
    // reason must not be null; it receives the reason of the first failure, and doc keeps whatever
    // had been added by then.
    if (!ok) {
        *reason = in.reason();
        return false;
    }
    // Drawn green only when both ends found their box.
    doc.refreshConnected();
    return true;
}

std::string WriteFsm(const FsmGraph& doc) {
    // The header counts come from the in-use flags, the same ones the loops below write by, so the
    // counts and the entries agree.
    std::int64_t states = 0, transitions = 0, shortcuts = 0;
    for (const FsmState& s : doc.states) states += s.inUse ? 1 : 0;
    for (const FsmTransition& t : doc.transitions) transitions += t.inUse ? 1 : 0;
    for (const FsmShortcut& c : doc.shortcuts) shortcuts += c.inUse ? 1 : 0;

    Writer w;
    Line(w, "StateBoxSize", std::int64_t{doc.stateBoxSize});
    Line(w, "NumJoints", std::int64_t{doc.numJoints});
    Line(w, "NumStates", states);
    Line(w, "NumTransitions", transitions);
    Line(w, "NumShortcuts", shortcuts);
    // Also bounded by kMaxJoints, the reader's own limit.
    for (int j = 0; j < doc.numJoints && j < kMaxJoints; ++j) LineName(w, "Joint:", doc.jointNames[j]);
    for (const FsmState& s : doc.states) {
        if (s.inUse) WriteState(w, s);
    }
    for (std::int32_t c = 0; c < kMaxShortcuts; ++c) {
        const FsmShortcut& sc = doc.shortcuts[c];
        if (!sc.inUse) continue;
        w.keyword("Shortcut");
        w.integer(sc.x);
        w.raw(" ");
        w.integer(sc.y);
        w.end();
        w.raw("{\n");
        LineName(w, "\tShortcutTo", doc.shortcutTargetName(c));
        w.raw("}\n");
    }
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (doc.transitions[t].inUse) WriteTransition(w, doc, t);
    }
    WriteRules(w, doc);
    // Moves the built text out instead of copying it.
    return std::move(w.text());
}

bool LoadFsmFile(const std::string& path, FsmGraph& doc, const char** reason) {
    // A folder opens and reports a huge length on some systems.
    std::error_code ec;
    // If is_directory itself fails it returns false, and the read below then reports its own
    // failure.
    if (std::filesystem::is_directory(path, ec)) {
        *reason = text::kReasonFolder;
        return false;
    }
    std::vector<std::uint8_t> bytes;
    // kMaxFsmFileSize caps the read; any failure other than too large, a lack of memory included,
    // is reported as cannot open.
    const zelvans::ReaderStatus read = zelvans::ReadWholeFile(path.c_str(), kMaxFsmFileSize, bytes);
    if (read != zelvans::ReaderStatus::kOk) {
        *reason = read == zelvans::ReaderStatus::kTooLarge ? text::kReasonTooLarge : text::kReasonCannotOpen;
        return false;
    }
    // The bytes are parsed in place and need no terminator, since Words stops at size.
    return ReadFsm(reinterpret_cast<const char*>(bytes.data()), bytes.size(), doc, reason);
}

bool SaveFsmFile(const std::string& path, const FsmGraph& doc, const char** reason) {
    *reason = text::kReasonCannotWrite;
    // reason is set first so every false return below carries it; after success it is left set, so
    // callers go by the return value. The text is built in full before any file is touched.
    const std::string content = WriteFsm(doc);
    const std::string temporary = path + ".saving";
    // Written to path plus ".saving" and renamed over the target only once every byte is written,
    // flushed and closed, so a failed save leaves any file at path as it was. Text mode may write
    // each '\n' as "\r\n" on some systems; the reader treats '\r' as a blank.
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    // Each of the three steps can report a write error on its own, so all are checked before the
    // rename.
    if (!written || !flushed || !closed) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    // rename puts the new file at path; on failure the temporary is removed and whatever was at
    // path stays.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

std::string WithFsmExtension(const std::string& name) {
    const std::size_t n = name.size();
    // The check ignores letter case: "Ken.FSM" is kept as it is, "Ken" becomes "Ken.fsm", and
    // "Ken.fsm.bak" gets ".fsm" appended.
    if (n >= 4 && NamesEqualIgnoringCase(name.c_str() + n - 4, ".fsm")) return name;
    return name + ".fsm";
}

std::string FileNamePart(const std::string& path) {
    // Splits at the last forward or back slash: "moves/ken.fsm" gives "ken.fsm", and a path ending
    // in a separator gives an empty string.
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace zelvans::fsm
