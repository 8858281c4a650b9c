// The problems listed while a graph is drawn and by the command-line check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/fsm/fsm_validate.h"
#include "formats/fsm/fsm_values.h"

using namespace zelvans::fsm;

namespace {

// Unlike the graph helper, this one places the state at (0, 0) and also sets its animation file
// name.
std::int32_t NamedState(FsmGraph& doc, const char* name, const char* animation) {
    const std::int32_t s = doc.addState(0, 0);
    CopyName(doc.states[s].name, name);
    CopyName(doc.states[s].animationFileName, animation);
    return s;
}

// Joins each problem's text with a trailing newline. An empty list gives an empty string, so
// comparing with "" asserts that there are no problems.
std::string All(const std::vector<FsmProblem>& problems) {
    std::string text;
    for (const FsmProblem& p : problems) text += p.text + "\n";
    return text;
}

}  // namespace

// The file check callback returns an empty string for every name, which here counts as the
// animation being found.
TEST(FsmValidate, ASoundGraphHasNoProblems) {
    auto doc = std::make_unique<FsmGraph>();
    const std::int32_t idle = NamedState(*doc, "Idle", "idle.zva");
    doc->states[idle].flags = kStartingStateFlag;
    const std::int32_t jab = NamedState(*doc, "Jab", "jab.zva");
    doc->states[jab].startupPercentage = 20;
    // The three parts sum to 100.004, which still counts as a hundred. TimingAddsUp below shows
    // that 100.5 does not.
    doc->states[jab].attackPercentage = 30.004f;
    doc->states[jab].recoveryPercentage = 50;
    const std::int32_t t = doc->addTransition(0, 0);
    doc->transitions[t].fromState = idle;
    doc->transitions[t].toState = jab;
    EXPECT_EQ(All(ValidateFsm(*doc, [](const char*) { return std::string(); })), "");
}

// Each problem carries the kind and index of the item it is about. Transitions are named by their
// 1-based position with their end states' names, and "?" marks an end attached to no state.
TEST(FsmValidate, EachProblemNamesItsItem) {
    auto doc = std::make_unique<FsmGraph>();
    const std::int32_t a = NamedState(*doc, "Jab", "");
    // Differs from "Jab" only in case, so it counts as the same name as the earlier state.
    const std::int32_t b = NamedState(*doc, "jab", "gone.zva");
    const std::int32_t c = NamedState(*doc, "", "x.zva");
    // A move of type 1 with attacking joint 4 is flagged because no joints are imported. Its
    // recovery of 99 alone makes the timing sum 99.
    doc->states[c].moveType = 1;
    doc->states[c].attackingJoint = 4;
    doc->states[c].recoveryPercentage = 99;
    const std::int32_t t1 = doc->addTransition(0, 0);
    doc->transitions[t1].fromState = a;
    doc->transitions[t1].toState = b;
    const std::int32_t t2 = doc->addTransition(0, 0);
    // The shortcut points at Jab, so t2 leaves Jab just as t1 does. Both keep their default
    // commands, so t2 is flagged as repeating the command.
    doc->transitions[t2].fromShortcut = doc->addShortcut(0, 0, a);  // out of Jab as well
    doc->transitions[t2].toState = c;
    const std::int32_t t3 = doc->addTransition(0, 0);
    // t3 is attached to nothing and has no command, so it draws two problems.
    doc->transitions[t3].buttonCommand = kNoCommand;
    // The callback's message for a missing file is embedded after "animation gone.zva: " in the
    // state's problem.
    const auto problems = ValidateFsm(*doc, [](const char* name) {
        return std::string(name) == "gone.zva" ? std::string("gone.zva: file not found") : std::string();
    });
    struct Expected {
        const char* text;
        FsmItemKind kind;
        std::int32_t index;
    };
    // The missing starting state belongs to no item, so it has kind None and index kNone.
    const Expected expected[] = {
        {"state Jab: no animation file", FsmItemKind::State, a},
        {"state jab: has the same name as an earlier state", FsmItemKind::State, b},
        {"state jab: animation gone.zva: file not found", FsmItemKind::State, b},
        {"state (no name): has no name", FsmItemKind::State, c},
        {"state (no name): startup, attack and recovery add up to 99 percent", FsmItemKind::State, c},
        {"state (no name): attacking joint 4 is not among the 0 imported joints", FsmItemKind::State, c},
        {"no starting state", FsmItemKind::None, kNone},
        {"transition 2 (Jab -> ) : has the same command", FsmItemKind::Transition, t2},
        {"transition 3 (? -> ?): its start is attached to no state", FsmItemKind::Transition, t3},
        {"transition 3 (? -> ?): no command", FsmItemKind::Transition, t3},
    };
    for (const Expected& e : expected) {
        bool found = false;
        for (const FsmProblem& p : problems) {
            const std::string wanted = e.text;
            // Where the expected text holds " : ", the part before it must begin the problem and
            // the part after must appear in it. This lets t2's title, whose end state has no name,
            // be matched without spelling out the whole message. With no " : " the tail is empty
            // and always found.
            const std::string head = wanted.substr(0, wanted.find(" : "));
            const std::string tail =
                wanted.find(" : ") == std::string::npos ? "" : wanted.substr(wanted.find(" : ") + 3);
            found = found || (p.text.find(head) == 0 && p.text.find(tail) != std::string::npos &&
                              p.kind == e.kind && p.index == e.index);
        }
        EXPECT_TRUE(found) << e.text << "\n" << All(problems);
    }
}

// Timing passes when all three parts are zero, or when they sum to about 100. Here 33.33 + 33.33 +
// 33.34 passes, while 90 and 100.5 fail.
TEST(FsmValidate, TimingAddsUpWhenAllZeroOrAHundred) {
    EXPECT_TRUE(TimingAddsUp(0, 0, 0));
    EXPECT_TRUE(TimingAddsUp(33.33f, 33.33f, 33.34f));
    EXPECT_FALSE(TimingAddsUp(30, 30, 30));
    EXPECT_FALSE(TimingAddsUp(0, 0, 100.5f));
}

// Surrounding spaces, a leading "+" or ".", and exponents are accepted. Empty text, trailing
// characters, values past the float range (1e40), inf, nan, hex and doubled signs are refused.
TEST(FsmValues, FiniteNumbersOnlyAreAccepted) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"12.5", true, 12.5f}, {"  -3 ", true, -3.0f}, {"+.5", true, 0.5f},   {"1e3", true, 1000.0f},
        {"", false, 0},        {"abc", false, 0},      {"12.5xyz", false, 0}, {"1e40", false, 0},
        {"inf", false, 0},     {"nan", false, 0},      {"0x10", false, 0},    {"--1", false, 0},
    };
    for (const Case& c : cases) {
        float value = 7;
        EXPECT_EQ(ParseFiniteNumber(c.text, value), c.ok) << c.text;
        // On failure the output is left untouched, so it keeps its starting value of 7.
        EXPECT_EQ(value, c.ok ? c.value : 7.0f) << c.text;
    }
}

// A motion line's joystick code is the motion's last direction; two lines
// differing only in their motion are two commands.
TEST(FsmValidate, MotionLinesKeepTheirLastDirection) {
    auto doc = std::make_unique<FsmGraph>();
    const std::int32_t idle = NamedState(*doc, "Idle", "idle.zva");
    doc->states[idle].flags = kStartingStateFlag;
    const std::int32_t rush = NamedState(*doc, "Rush", "rush.zva");
    // Builds an Idle-to-Rush line on the LP button with the given joystick code and motion.
    auto line = [&](std::uint32_t joystick, std::uint8_t motion) {
        const std::int32_t t = doc->addTransition(0, 0);
        FsmTransition& tr = doc->transitions[t];
        tr.fromState = tr.fromName = idle;
        tr.toState = tr.toName = rush;
        tr.joystickCommand = joystick;
        tr.buttonCommand = kButtonLP;
        tr.activeTimePercentage = 100;
        tr.motion = motion;
        return t;
    };
    line(kJoyForward, kMotionNone);
    // Same joystick and button as the line before it, but with a motion, so the two count as
    // different commands and no problem is reported.
    const std::int32_t special = line(kJoyForward, MotionOfNotation("236"));
    EXPECT_EQ(All(ValidateFsm(*doc)), "");
    // 236 ends on forward, so a back joystick code no longer matches the motion's last direction.
    doc->transitions[special].joystickCommand = kJoyBack;
    EXPECT_EQ(All(ValidateFsm(*doc)),
              "transition 2 (Idle -> Rush): its joystick command B is not the last direction of its motion "
              "236 (F)\n");
    // For an out-of-range motion only the unknown-motion problem is listed. The last-direction
    // check is not reported even though the joystick code is still back.
    doc->transitions[special].motion = kNumMotions + 1;
    EXPECT_EQ(All(ValidateFsm(*doc)), "transition 2 (Idle -> Rush): motion 11 is unknown\n");
}
