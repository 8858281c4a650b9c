/*
 * Turns a parsed state-machine document into the runtime Graph. Each valid state slot becomes one
 * Move, in slot order, and indexOfSlot maps slots to move indices for every later stage.
 * Transitions are then resolved through shortcuts, grouped by source move and flattened so each
 * move owns a contiguous range; cancels follow, and they need the finished phases and transitions.
 * Every stage cleans file values, turning non-finite or negative values into 0, and appends
 * readable problems instead of stopping, so one pass reports every fault. CompileGraph still fills
 * the graph when problems are found; its result only says whether any were added.
 */
#include "moves/move_graph.h"

#include <zelvans/moves.h>

#include <algorithm>
#include <cmath>

#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_validate.h"
#include "formats/fsm/fsm_values.h"
#include "moves/move_cancel.h"

namespace zelvans::moves {
namespace {

using fsm::FsmGraph;
using fsm::FsmState;
using fsm::FsmTransition;
using fsm::kNone;

// Percentages and lengths from a file may be anything: not-a-number and
// negative values count as 0.
float NonNegative(float v) {
    // Positive infinity also fails isfinite, so 5 stays 5 while -3, NaN and +inf all give 0.
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}

// Used for percentages: 150 gives 100, and -5 or NaN gives 0.
float Clamp100(float v) {
    v = NonNegative(v);
    return v > 100.0f ? 100.0f : v;
}

// A translation, rotation or pushback above this magnitude is reported as a problem; the stored
// value is only passed through the finite check.
constexpr float kMaxAmount = 1.0e6f;

// A broken shortcut resolves to kNone, which the transition loop reports as an end attached to no
// state.
std::int32_t TargetOf(const FsmGraph& doc, std::int32_t state, std::int32_t shortcut) {
    // A line attached through a shortcut belongs to the shortcut's target.
    if (shortcut != kNone) return doc.validShortcut(shortcut) ? doc.shortcuts[shortcut].target : kNone;
    return state;
}

// FindCommand gives a negative index for a code absent from the list.
bool KnownCode(const fsm::FsmCommandList& list, std::uint32_t code) {
    return fsm::FindCommand(list, code) >= 0;
}

// Worked case: a 300 ms move is 18 frames; startup 20 and attack 30 put activeStart at FrameAt(60)
// = 4 and recoveryStart at FrameAt(150) = 9.
void SetPhases(const FsmState& st, Move& m) {
    float s = NonNegative(st.startupPercentage), a = NonNegative(st.attackPercentage),
          r = NonNegative(st.recoveryPercentage);
    const float sum = s + a + r;
    // With all three percentages 0 there are no phases, and active and recovery both start at
    // totalFrames, so the move has no active frames.
    m.hasPhases = sum > 0.0f && std::isfinite(sum);
    const double L = m.lengthMs;
    // A zero frame count still counts as one frame.
    m.totalFrames = FrameAt(L) > 0 ? FrameAt(L) : 1;
    if (m.hasPhases) {
        // Percentages that do not add up to 100 share the move in proportion.
        s = s * 100.0f / sum;
        a = a * 100.0f / sum;
        // Rounding never lets a phase start past the move's last frame.
        m.activeStart = std::min(FrameAt(s / 100.0 * L), m.totalFrames);
        // Recovery is never placed before the active start, so the active span is never negative.
        m.recoveryStart = std::min(std::max(FrameAt((s + a) / 100.0 * L), m.activeStart), m.totalFrames);
    } else {
        m.activeStart = m.recoveryStart = m.totalFrames;
    }
    const float e = NonNegative(st.endingTransitionPercentage);
    // An ending percentage outside (0, 100) ends the move on its last frame; 50 on a 300 ms move
    // ends it at frame 9.
    const std::int32_t ending = e > 0.0f && e < 100.0f ? FrameAt(e / 100.0 * L) : m.totalFrames;
    // A move lasts at least one frame, so a default transition cannot spin.
    m.endingFrame = ending > 0 ? ending : 1;
    // The blend-in time is a share of the move's length: 10 on a 300 ms move gives 30 ms.
    m.blendInMs = static_cast<float>(Clamp100(st.startingTransitionPercentage) / 100.0 * L);
}

// Transitions are numbered from 1 in messages, and an unnamed end shows as "?".
std::string TransitionLabel(const FsmGraph& doc, int t) {
    const FsmTransition& tr = doc.transitions[t];
    return "transition " + std::to_string(t + 1) + " (" +
           (tr.fromName != kNone ? doc.stateName(tr.fromName) : "?") + " -> " +
           (tr.toName != kNone ? doc.stateName(tr.toName) : "?") + ")";
}

// The authored boxes on the model's joints; a joint the model lacks is a problem.
std::vector<JointBox> CompileBoxes(const FsmGraph& doc, const fsm::FsmBox* boxes, int count,
                                   const JointFinder& findJoint, const std::string& label,
                                   std::vector<std::string>& problems) {
    std::vector<JointBox> out;
    for (int i = 0; i < count; ++i) {
        const fsm::FsmBox& b = boxes[i];
        // An index past the imported joints is looked up by an empty name.
        const char* name = b.joint < doc.numJoints ? doc.jointNames[b.joint] : "";
        JointBox box;
        box.joint = findJoint(name);
        // 255 is the finder's "no such joint" value throughout; such a box is reported and left
        // out.
        if (box.joint == 255) {
            problems.push_back(label + "box joint " + name + " is not a joint of the model");
            continue;
        }
        box.width = b.width;
        box.height = b.height;
        box.depth = b.depth;
        for (int k = 0; k < 3; ++k) box.offset[k] = b.offset[k];
        out.push_back(box);
    }
    return out;
}

// Each character setting overwrites the default only when the file's value passes its check, so 0
// or a negative value keeps the default.
void SetCharacter(const fsm::FsmCharacterRules& from, Character& c) {
    if (from.pushWidth > 0.0f && std::isfinite(from.pushWidth)) c.pushWidth = from.pushWidth;
    if (from.scalingSteps > 0) {
        // At most kMaxScalingSteps steps are kept, and each one is made non-negative.
        const int n = std::min<int>(from.scalingSteps, fsm::kMaxScalingSteps);
        c.damageScaling.assign(from.damageScaling, from.damageScaling + n);
        for (float& v : c.damageScaling) v = NonNegative(v);
    }
    // NaN fails the >= test, so a NaN floor also keeps the default.
    if (from.scalingFloor >= 0.0f) c.scalingFloor = NonNegative(from.scalingFloor);
    if (from.stunDecay >= 0) c.stunDecay = from.stunDecay;
    if (from.chargeFrames > 0) c.chargeFrames = from.chargeFrames;
    if (from.juggleLimit > 0) c.juggleLimit = from.juggleLimit;
    if (from.throwEscapeFrames >= 0) c.throwEscapeFrames = from.throwEscapeFrames;
}

// A throw is an attack with active frames; its damage frame lies inside it.
void CompileThrow(const fsm::FsmMoveRules& r, const std::string& label, Move& m,
                  std::vector<std::string>& problems) {
    // A throw is marked only by a positive, finite reach; the victim and damage frame depend on
    // it.
    const bool isThrow = r.throwReach > 0.0f && std::isfinite(r.throwReach);
    if (!isThrow) {
        if (r.throwVictim[0] != 0 || r.throwDamageFrame >= 0)
            problems.push_back(label + "a throw's victim move and damage frame need its Throw reach");
        return;
    }
    // A throw needs at least one active frame, meaning recoveryStart must be past activeStart.
    if (m.type != MOVE_TYPE_ATTACK || !m.hasPhases || m.recoveryStart <= m.activeStart) {
        problems.push_back(label + "only an Attack with active frames can be a throw");
        return;
    }
    if (r.throwDamageFrame >= m.totalFrames) {
        problems.push_back(label + "the throw's damage frame is past its end");
        return;
    }
    m.throwReach = r.throwReach;
    // The victim name is copied up to its first NUL, or all kNameSize bytes when there is none.
    m.throwVictim.assign(r.throwVictim, std::find(r.throwVictim, r.throwVictim + fsm::kNameSize, '\0'));
    m.throwDamageFrame = r.throwDamageFrame;
}

// A code read from the file, its label for messages, and the size of its list; any value at or
// above the size is unknown.
struct CodeCheck {
    const char* what;
    std::uint32_t value;
    std::size_t count;
};

// A code as the file writes it ("%d").
std::string CodeText(std::uint32_t code) {
    // Casting to a signed type prints a wrapped code such as 0xFFFFFFFF as -1.
    return std::to_string(static_cast<std::int32_t>(code));
}

// "" with one starting state, else the problem: none, or several (the file
// names the later one the start; the designer meant one of them).
std::string StartingProblem(const FsmGraph& doc) {
    // Only valid slots carrying the starting flag are counted; two flagged states A and B give "2
    // starting states: A, B".
    int count = 0;
    std::string names;
    for (int s = 0; s < fsm::kMaxStates; ++s) {
        if (!doc.validState(s) || !(doc.states[s].flags & fsm::kStartingStateFlag)) continue;
        ++count;
        names += (names.empty() ? "" : ", ") + std::string(doc.states[s].name);
    }
    if (count > 1) return std::to_string(count) + " starting states: " + names;
    // With one flag or none, the document's startingState must still name a valid slot.
    if (doc.startingState == kNone || !doc.validState(doc.startingState)) return "no starting state";
    return "";
}

// A cancel fires by its target's own command from the starting state: a
// target without one would be listed and never fire.
void CancelProblems(const FsmGraph& doc, const std::vector<std::int32_t>& indexOfSlot, const Graph& graph,
                    std::vector<std::string>& problems) {
    // Without a starting move nothing can be commanded, and StartingProblem has already reported
    // that.
    if (graph.start < 0) return;
    const Move& start = graph.moves[graph.start];
    for (int s = 0; s < fsm::kMaxStates; ++s) {
        if (indexOfSlot[s] < 0) continue;
        const fsm::FsmMoveRules& r = doc.states[s].rules;
        for (int i = 0; i < r.numCancels && i < fsm::kMaxCancels; ++i) {
            const std::int32_t target = r.cancels[i].target;
            if (target < 0 || target >= fsm::kMaxStates || indexOfSlot[target] < 0) continue;
            bool commanded = false;
            // A cancel counts as commanded only if some line out of the starting move leads to its
            // target, carries a command, and is not marked never.
            for (std::int32_t t = 0; t < start.numTransitions; ++t) {
                const Transition& line = graph.transitions[start.firstTransition + t];
                commanded = commanded || (line.to == indexOfSlot[target] && line.commanded && !line.never);
            }
            if (!commanded)
                problems.push_back("state " + std::string(doc.states[s].name) + ": cancel into " +
                                   doc.states[target].name + ": it has no command from the starting state " +
                                   start.name);
        }
    }
}

}  // namespace

std::int32_t FrameAt(double ms) {
    // Zero, negative and NaN lengths all give frame 0.
    if (!(ms > 0.0)) return 0;
    // The small allowance keeps 300 ms (18 frames exactly) from becoming 19.
    return static_cast<std::int32_t>(std::ceil(ms / kFrameMs - 1e-6));
}

// Problems the caller already holds are left out of the success test, and the graph is rebuilt
// from empty.
bool CompileGraph(const FsmGraph& doc, const AnimationLoader& loadAnimation, const JointFinder& findJoint,
                  Graph& graph, std::vector<std::string>& problems) {
    const std::size_t problemsBefore = problems.size();
    graph = Graph();
    // -1 marks slots with no valid state; move indices follow slot order with gaps removed.
    std::vector<std::int32_t> indexOfSlot(fsm::kMaxStates, -1);
    for (int s = 0; s < fsm::kMaxStates; ++s) {
        if (!doc.validState(s)) continue;
        indexOfSlot[s] = static_cast<std::int32_t>(graph.moves.size());
        const FsmState& st = doc.states[s];
        Move m;
        m.name = st.name;
        const std::string label = "state " + m.name + ": ";
        m.type = static_cast<std::uint8_t>(st.moveType);
        m.area = static_cast<std::uint8_t>(st.attackArea);
        m.stun = static_cast<std::uint8_t>(st.stunCapability);
        m.stance = static_cast<std::uint8_t>(st.stance);
        m.blocking = static_cast<std::uint8_t>(st.blockingCapability);
        m.forwardType = static_cast<std::uint8_t>(st.translationForwardType);
        // An unknown code is reported, but the move keeps the value cast above.
        const CodeCheck codes[] = {
            {"move type", st.moveType, fsm::MoveTypeList().count},
            {"attack area", st.attackArea, fsm::AttackAreaList().count},
            {"stun capability", st.stunCapability, fsm::StunCapabilityList().count},
            {"stance", st.stance, fsm::StanceList().count},
            {"blocking capability", st.blockingCapability, fsm::BlockingCapabilityList().count},
            {"translation forward type", st.translationForwardType, fsm::TranslationForwardTypeList().count},
        };
        for (const CodeCheck& c : codes)
            if (c.value >= c.count)
                problems.push_back(label + c.what + " " + CodeText(c.value) + " is unknown");

        const std::string anim = st.animationFileName;
        float durationMs = 0.0f;
        bool loaded = false;
        // The none name counts as having no animation file.
        if (anim.empty() || anim == fsm::kNoneName) {
            problems.push_back(label + "no animation file");
        } else {
            std::string reason;
            loaded = loadAnimation(anim, m.animation, durationMs, reason);
            if (!loaded) problems.push_back(label + "animation " + reason);
        }
        // Only 0 means "the animation's own duration"; a negative or
        // not-a-number length is the designer's, and wrong.
        const bool stated = st.animationLength != 0.0f;
        m.lengthMs = stated ? st.animationLength : durationMs;
        if (!(m.lengthMs > 0.0f) || m.lengthMs > kMaxMoveMs) {
            // Without its animation a state has no duration to be wrong.
            if (stated || loaded) problems.push_back(label + "its length is not between 0 and 600000 ms");
            // A length of 1 ms keeps later frame math positive, so the move gets one frame.
            m.lengthMs = 1.0f;
        }
        // A stated 600 ms over a 300 ms animation gives a scale of 2; with no duration the scale
        // is 1.
        m.animationScale = durationMs > 0.0f ? m.lengthMs / durationMs : 1.0f;
        SetPhases(st, m);

        // The code as read: a type beyond a byte is no attack.
        if (st.moveType == MOVE_TYPE_ATTACK) {
            // An attacking joint outside the imported range is reported and adds no hit joint.
            if (st.attackingJoint >= doc.numJoints) {
                problems.push_back(label + "attacking joint " + CodeText(st.attackingJoint) +
                                   " is not among the " + std::to_string(doc.numJoints) + " imported joints");
            } else {
                m.attackJoint = findJoint(doc.jointNames[st.attackingJoint]);
                if (m.attackJoint == 255)
                    problems.push_back(label + "attacking joint " + doc.jointNames[st.attackingJoint] +
                                       " is not a joint of the model");
                // The attacking joint takes the first hit-joint slot, and the listed hit joints
                // follow it.
                m.hitJoints[m.numHitJoints++] = m.attackJoint;
            }
            // At most kMaxHitJoints listed joints are read; a joint the model lacks is reported
            // and skipped.
            for (int i = 0; i < st.rules.numHitJoints && i < fsm::kMaxHitJoints; ++i) {
                const std::uint8_t index = st.rules.hitJoints[i];
                const char* name = index < doc.numJoints ? doc.jointNames[index] : "";
                const std::uint8_t joint = findJoint(name);
                if (joint == 255)
                    problems.push_back(label + "hit joint " + name + " is not a joint of the model");
                else
                    m.hitJoints[m.numHitJoints++] = joint;
            }
        }
        // Movement beyond a million units a move would overflow positions.
        const float amounts[] = {st.translation[0], st.translation[1], st.translation[2], st.rotation,
                                 st.pushbackSide};
        // A state gets one such problem however many of its amounts are too large.
        for (float v : amounts) {
            if (std::fabs(v) > kMaxAmount) {
                problems.push_back(label + "a translation, rotation or pushback is beyond 1000000");
                break;
            }
        }
        // NaN and infinity become 0. Pushback and translations may stay negative; only damage and
        // minimum distance are also made non-negative.
        auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
        m.damage = NonNegative(finite(st.attackDamage));
        m.pushback = finite(st.pushbackSide);
        m.minDistance = NonNegative(finite(st.minAttackDistance));
        m.forward = finite(st.translation[0]);
        m.side = finite(st.translation[1]);
        m.up = finite(st.translation[2]);
        m.rotation = finite(st.rotation);
        const fsm::FsmMoveRules& r = st.rules;
        m.hitstun = r.hitstunFrames;
        m.blockstun = r.blockstunFrames;
        // A negative hitstop becomes 0, while hitstun and blockstun are taken as read.
        m.hitstop = r.hitstopFrames > 0 ? r.hitstopFrames : 0;
        // Without its own value, pushback on hit or on block falls back to the state's general
        // pushback.
        m.pushbackHit = r.hasPushbackHit ? finite(r.pushbackHit) : m.pushback;
        m.pushbackBlock = r.hasPushbackBlock ? finite(r.pushbackBlock) : m.pushback;
        m.releaseEnds = r.releaseEnds != 0;
        m.knocksDown = r.knocksDown != 0;
        m.invincibleFirst = r.invincibleFirst;
        m.moveClass = r.moveClass;
        m.invincibleLast = r.invincibleLast;
        // The first Hit move flagged in slot order becomes the knockdown, and later flags are
        // ignored. The index is moves.size() because this move is appended at the end of the loop.
        if (r.knockdown != 0) {
            if (m.type != MOVE_TYPE_HIT)
                problems.push_back(label + "only a Hit move can be the knockdown");
            else if (graph.knockdown < 0)
                graph.knockdown = static_cast<std::int32_t>(graph.moves.size());
        }
        // Chosen the same way as the knockdown: the first flagged Hit move in slot order.
        if (r.juggle != 0) {
            if (m.type != MOVE_TYPE_HIT)
                problems.push_back(label + "only a Hit move can be the juggle");
            else if (graph.juggle < 0)
                graph.juggle = static_cast<std::int32_t>(graph.moves.size());
        }
        // A jump needs positive frames and a finite height and distance; otherwise the move keeps
        // its default jump values.
        if (r.jumpFrames > 0 && std::isfinite(r.jumpHeight) && std::isfinite(r.jumpDistance)) {
            m.jumpHeight = r.jumpHeight;
            m.jumpDistance = r.jumpDistance;
            m.jumpFrames = r.jumpFrames;
        }
        // A launch likewise needs positive frames and a finite height.
        if (r.launchFrames > 0 && std::isfinite(r.launchHeight)) {
            m.launchHeight = r.launchHeight;
            m.launchFrames = r.launchFrames;
        }
        // At most kMaxHitBoxes authored boxes are read.
        const std::vector<JointBox> hitBoxes =
            CompileBoxes(doc, r.hitBoxes, std::min<int>(r.numHitBoxes, fsm::kMaxHitBoxes), findJoint,
                         label + "hit ", problems);
        for (const JointBox& b : hitBoxes) m.hitBoxes[m.numHitBoxes++] = b;
        // This runs after SetPhases, because a throw checks the active frames that SetPhases sets.
        CompileThrow(r, label, m, problems);
        // The move lands at index moves.size(), the same value stored in indexOfSlot for this slot
        // above.
        graph.moves.push_back(m);
    }
    // Character rules and hurt boxes are compiled once, after all the moves.
    SetCharacter(doc.character, graph.character);
    graph.character.hurtBoxes = CompileBoxes(doc, doc.character.hurtBoxes,
                                             std::min<int>(doc.character.numHurtBoxes, fsm::kMaxHurtBoxes),
                                             findJoint, "character: hurt ", problems);
    const std::string starting = StartingProblem(doc);
    // The start is set only when StartingProblem finds nothing, so startingState is then a valid
    // slot.
    if (starting.empty())
        graph.start = indexOfSlot[doc.startingState];
    else
        problems.push_back(starting);

    // Transitions grouped by their source, each group in slot order.
    std::vector<std::vector<Transition>> outOf(graph.moves.size());
    for (int t = 0; t < fsm::kMaxTransitions; ++t) {
        if (!doc.validTransition(t)) continue;
        const FsmTransition& tr = doc.transitions[t];
        // Both ends are resolved through shortcuts before their states are checked.
        const std::int32_t from = TargetOf(doc, tr.fromState, tr.fromShortcut);
        const std::int32_t to = TargetOf(doc, tr.toState, tr.toShortcut);
        const bool hasFrom = from != kNone && doc.validState(from);
        const bool hasTo = to != kNone && doc.validState(to);
        if (!hasFrom) problems.push_back(TransitionLabel(doc, t) + ": its start is attached to no state");
        if (!hasTo) problems.push_back(TransitionLabel(doc, t) + ": its end is attached to no state");
        // Each missing end is reported on its own, and a line missing either end is dropped.
        if (!hasFrom || !hasTo) continue;
        const Move& source = graph.moves[indexOfSlot[from]];
        Transition out;
        out.to = indexOfSlot[to];
        out.joystick = tr.joystickCommand;
        out.buttons = tr.buttonCommand;
        // A code outside the lists is a problem, not a line quietly dropped.
        if (!KnownCode(fsm::JoystickCommandList(), out.joystick) ||
            !KnownCode(fsm::ButtonCommandList(), out.buttons))
            problems.push_back(TransitionLabel(doc, t) + ": no command (joystick and button)");
        out.motion = tr.motion;
        const std::string motionProblem = fsm::MotionProblem(tr);
        if (!motionProblem.empty()) problems.push_back(TransitionLabel(doc, t) + ": " + motionProblem);
        // N with None is the default transition, never a command; a landing line is neither.
        out.landing = tr.landingFrames;
        // A landing line is never commanded, even when it carries a command.
        out.commanded = out.landing < 0 && (out.joystick != 0 || out.buttons != 0 || out.motion != 0);
        const float active = tr.activeTimePercentage;
        // An active percentage of 0, below 0 or NaN marks a line that can never fire.
        out.never = !(active > 0.0f);
        // A line opens for the last active percent of its source: 25 on a 300 ms source gives
        // FrameAt(225) = 14; 100 or more opens from frame 0.
        out.windowStart = active >= 100.0f ? 0 : FrameAt((1.0 - active / 100.0) * source.lengthMs);
        out.blendMs = NonNegative(tr.blendingLength);
        if (!std::isfinite(out.blendMs)) out.blendMs = 0.0f;
        // Within each source, lines keep transition-slot order.
        outOf[indexOfSlot[from]].push_back(out);
    }
    // Flattening gives each move a contiguous range starting at firstTransition, in move order.
    for (std::size_t m = 0; m < graph.moves.size(); ++m) {
        Move& move = graph.moves[m];
        move.firstTransition = static_cast<std::int32_t>(graph.transitions.size());
        move.numTransitions = static_cast<std::int32_t>(outOf[m].size());
        for (const Transition& out : outOf[m]) {
            // Only the first landing line and the first uncommanded, non-landing line of each move
            // are recorded.
            if (move.landingTransition < 0 && out.landing >= 0)
                move.landingTransition = static_cast<std::int32_t>(graph.transitions.size());
            if (move.defaultTransition < 0 && !out.commanded && out.landing < 0)
                move.defaultTransition = static_cast<std::int32_t>(graph.transitions.size());
            graph.transitions.push_back(out);
        }
        // A throw's command is also the escape from the opponent's throws.
        for (const Transition& out : outOf[m])
            if (graph.throwButtons == 0 && out.commanded && out.buttons != 0 &&
                graph.moves[out.to].throwReach > 0.0f)
                graph.throwButtons = out.buttons;
        // The reaction table holds Hit moves in row 0 and Block moves in row 1, one column per
        // stance. Only stances 0 and 1 are recorded, and the first move for each pair wins.
        const int kind = move.type == MOVE_TYPE_HIT ? 0 : move.type == MOVE_TYPE_BLOCK ? 1 : -1;
        if (kind < 0) continue;
        if (move.stance < 2 && graph.reaction[kind][move.stance] < 0)
            graph.reaction[kind][move.stance] = static_cast<std::int32_t>(m);
    }
    // This runs after SetPhases, because route cancels are open from activeStart to endingFrame.
    CompileCancels(doc, indexOfSlot, graph);
    // This runs after the transitions are flattened, because it reads the starting move's lines.
    CancelProblems(doc, indexOfSlot, graph, problems);
    // The result is true only when this call added no problem.
    return problems.size() == problemsBefore;
}

}  // namespace zelvans::moves
