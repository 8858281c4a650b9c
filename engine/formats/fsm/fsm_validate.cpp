/*
 * Checks a move graph for problems a designer should fix and returns them as labelled messages.
 * ValidateFsm runs CheckStates, which walks every valid state slot in order and counts starting
 * states, then CheckLines, which walks every valid transition slot; both append to one vector, so
 * states come before lines. Each message starts with a label naming its item and carries the
 * item's kind and slot. Only the timing check marks its problem as a warning.
 */
#include "formats/fsm/fsm_validate.h"

#include <cmath>
#include <cstdio>

#include "formats/fsm/fsm_values.h"

namespace zelvans::fsm {

namespace {

// Code of "Attack", entry 1 of the move type list, since a plain list's code is its position.
constexpr std::uint32_t kAttackMove = 1;

bool HasAnimationName(const FsmState& s) {
    // An empty name and the none name, in any case, both count as no animation.
    return s.animationFileName[0] != 0 && !NamesEqualIgnoringCase(s.animationFileName, kNoneName);
}

std::string Number(double v) {
    char buf[32];
    // %g keeps messages short: 12.5 prints as "12.5" and 100 as "100", where %f would give
    // "100.000000".
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string StateLabel(const FsmState& s) {
    return std::string("state ") + (s.name[0] ? s.name : "(no name)");
}

// The state a line end leads to, directly or through a shortcut.
std::int32_t EndState(const FsmGraph& doc, std::int32_t shortcut, std::int32_t state) {
    // A valid shortcut wins over the state index; with neither valid the end is kNone, which the
    // labels print as "?".
    if (doc.validShortcut(shortcut)) return doc.shortcuts[shortcut].target;
    return doc.validState(state) ? state : kNone;
}

std::string LineLabel(const FsmGraph& doc, std::int32_t t) {
    const FsmTransition& tr = doc.transitions[t];
    const std::int32_t from = EndState(doc, tr.fromShortcut, tr.fromState);
    const std::int32_t to = EndState(doc, tr.toShortcut, tr.toState);
    // Slots count from 0 but labels from 1: slot 2 from Idle to Walk reads "transition 3 (Idle ->
    // Walk)".
    return "transition " + std::to_string(t + 1) + " (" + (from != kNone ? doc.stateName(from) : "?") +
           " -> " + (to != kNone ? doc.stateName(to) : "?") + ")";
}

std::string CommandText(const FsmTransition& tr) {
    // Other lines always join both parts, so a neutral line without buttons reads "N+None", and an
    // unknown code shows as "?".
    if (tr.motion != kMotionNone) return FormatCommand({tr.joystickCommand, tr.buttonCommand, tr.motion});
    const FsmCommandList joy = JoystickCommandList(), buttons = ButtonCommandList();
    const int j = FindCommand(joy, tr.joystickCommand), b = FindCommand(buttons, tr.buttonCommand);
    return std::string(j >= 0 ? joy.entries[j].text : "?") + "+" + (b >= 0 ? buttons.entries[b].text : "?");
}

void CheckStates(const FsmGraph& doc, const FsmAnimationCheck& animation, std::vector<FsmProblem>& out) {
    int starting = 0;
    std::string startingNames;
    for (std::int32_t i = 0; i < kMaxStates; ++i) {
        if (!doc.validState(i)) continue;
        const FsmState& s = doc.states[i];
        auto problem = [&](const std::string& text) {
            out.push_back({StateLabel(s) + ": " + text, FsmItemKind::State, i});
        };
        if (s.flags & kStartingStateFlag) {
            ++starting;
            startingNames += (startingNames.empty() ? "" : ", ") + std::string(s.name);
        }
        if (!s.name[0]) {
            problem("has no name");
        } else {
            // Only earlier valid slots are compared, so of two states sharing a name only the
            // later one is reported, and only once.
            for (std::int32_t e = 0; e < i; ++e) {
                if (doc.validState(e) && NamesEqualIgnoringCase(doc.states[e].name, s.name)) {
                    problem("has the same name as an earlier state; lines are linked to the first");
                    break;
                }
            }
        }
        if (!HasAnimationName(s)) {
            problem("no animation file");
        } else if (animation) {
            const std::string why = animation(s.animationFileName);
            if (!why.empty()) problem("animation " + why);
        }
        // A file may hold what the dialog refuses; the runtime would read
        // such a value as 0 and the frame data would not add up.
        const struct {
            const char* what;
            float value;
        } amounts[] = {{"animation length", s.animationLength},
                       {"startup percentage", s.startupPercentage},
                       {"attack percentage", s.attackPercentage},
                       {"recovery percentage", s.recoveryPercentage}};
        for (const auto& a : amounts) {
            // Each negative amount is a problem of its own, carrying its value: -5 reads "is
            // negative (-5)".
            if (a.value < 0) problem(std::string(a.what) + " is negative (" + Number(a.value) + ")");
        }
        if (!TimingAddsUp(s.startupPercentage, s.attackPercentage, s.recoveryPercentage)) {
            // The runtime shares the move in proportion, so this only warns.
            problem("startup, attack and recovery add up to " +
                    Number(double(s.startupPercentage) + s.attackPercentage + s.recoveryPercentage) +
                    " percent, not 100; the runtime scales them to 100");
            // problem() appended the message just before, so back() is this one.
            out.back().warning = true;
        }
        // Only attack moves are checked; valid joints run from 0 to numJoints - 1, so numJoints
        // itself is already outside.
        if (s.moveType == kAttackMove && s.attackingJoint >= doc.numJoints) {
            // As the file writes it ("%d").
            problem("attacking joint " + std::to_string(static_cast<std::int32_t>(s.attackingJoint)) +
                    " is not among the " + std::to_string(doc.numJoints) + " imported joints");
        }
    }
    // The count covers valid states only; none or several are problems of the whole graph, so they
    // name no item.
    if (starting == 0) out.push_back({"no starting state", FsmItemKind::None, kNone});
    // Several are named in slot order, such as "2 starting states: Idle, Guard".
    if (starting > 1)
        out.push_back(
            {std::to_string(starting) + " starting states: " + startingNames, FsmItemKind::None, kNone});
}

void CheckLines(const FsmGraph& doc, std::vector<FsmProblem>& out) {
    for (std::int32_t t = 0; t < kMaxTransitions; ++t) {
        if (!doc.validTransition(t)) continue;
        const FsmTransition& tr = doc.transitions[t];
        const std::string label = LineLabel(doc, t);
        auto problem = [&](const std::string& text) {
            out.push_back({label + ": " + text, FsmItemKind::Transition, t});
        };
        if (!doc.fromAttached(t)) problem("its start is attached to no state");
        if (!doc.toAttached(t)) problem("its end is attached to no state");
        const std::string motion = MotionProblem(tr);
        if (!motion.empty()) problem(motion);
        const bool known = FindCommand(JoystickCommandList(), tr.joystickCommand) >= 0 &&
                           FindCommand(ButtonCommandList(), tr.buttonCommand) >= 0;
        if (!known) {
            problem("no command (joystick and button)");
            // One problem per unknown command: the window and duplicate checks are skipped for
            // this line.
            continue;
        }
        // N with None is the default line; any other command fires only
        // inside its window, which an active time of 0 or less leaves empty.
        const bool commanded = tr.joystickCommand != 0 || tr.buttonCommand != 0 || tr.motion != kMotionNone;
        // Written as !(x > 0), so a NaN active time is reported as well as 0 and negatives.
        if (commanded && !(tr.activeTimePercentage > 0)) {
            problem("its command window is empty: an ActiveTimePercentage of " +
                    Number(tr.activeTimePercentage) + " never lets " + CommandText(tr) + " fire");
        }
        const std::int32_t from = EndState(doc, tr.fromShortcut, tr.fromState);
        // A line whose start reaches no state cannot clash with another.
        if (from == kNone) continue;
        // The game cannot tell two lines with one command apart.
        for (std::int32_t e = 0; e < t; ++e) {
            if (!doc.validTransition(e)) continue;
            const FsmTransition& other = doc.transitions[e];
            // Starts compare after resolving shortcuts, so a line drawn from a shortcut clashes
            // with one from that shortcut's target; the later line is reported, naming the first
            // earlier match.
            if (EndState(doc, other.fromShortcut, other.fromState) == from &&
                other.joystickCommand == tr.joystickCommand && other.buttonCommand == tr.buttonCommand &&
                other.motion == tr.motion) {
                problem("has the same command " + CommandText(tr) + " as " + LineLabel(doc, e));
                break;
            }
        }
    }
}

}  // namespace

std::string MotionProblem(const FsmTransition& tr) {
    if (tr.motion == kMotionNone) return "";
    if (tr.motion > kNumMotions) return "motion " + std::to_string(tr.motion) + " is unknown";
    // A motion line stores the motion's last direction as its joystick command: 236 must carry F.
    if (tr.joystickCommand == MotionJoystick(tr.motion)) return "";
    const FsmCommandList joy = JoystickCommandList();
    // Every motion's last direction is in the joystick list, so last is never -1 once the code is
    // within range.
    const int j = FindCommand(joy, tr.joystickCommand), last = FindCommand(joy, MotionJoystick(tr.motion));
    // For 236 stored with D: "its joystick command D is not the last direction of its motion 236
    // (F)".
    return std::string("its joystick command ") + (j >= 0 ? joy.entries[j].text : "?") +
           " is not the last direction of its motion " + MotionNotation(tr.motion) + " (" +
           joy.entries[last].text + ")";
}

bool TimingAddsUp(float startup, float attack, float recovery) {
    if (startup == 0 && attack == 0 && recovery == 0) return true;
    // Summed in double: 33.33 + 33.33 + 33.34 passes, while 30 + 30 + 30 gives 90 and fails.
    return std::fabs(double(startup) + attack + recovery - 100.0) <= 0.01;
}

std::vector<FsmProblem> ValidateFsm(const FsmGraph& doc, const FsmAnimationCheck& animation) {
    std::vector<FsmProblem> problems;
    CheckStates(doc, animation, problems);
    CheckLines(doc, problems);
    return problems;
}

}  // namespace zelvans::fsm
