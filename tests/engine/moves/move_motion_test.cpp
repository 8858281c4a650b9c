// Motion inputs as a table: each motion entered, its near misses (too slow,
// wrong order, a press too late), the shortcuts, the overshoot, charges and
// double taps; then which command wins when several match one press.
#include <gtest/gtest.h>
#include <zelvans/moves.h>

#include <iterator>
#include <string>

#include "formats/fsm/fsm_values.h"
#include "moves/move_input.h"
#include "moves/move_motion.h"
#include "moves/move_rules.h"

namespace {

using namespace zelvans::moves;

// Held directions of a numpad digit for a fighter facing right.
std::uint8_t Held(char digit) {
    // Numpad layout: 7-9 are the top row and 1-3 the bottom row, so d % 3 picks the column, with
    // 3, 6 and 9 on the right and 1, 4 and 7 on the left; '5' sets no bit, and '3' gives down plus
    // right.
    const int d = digit - '0';
    std::uint8_t held = 0;
    if (d >= 7) held |= MOVE_INPUT_UP;
    if (d <= 3) held |= MOVE_INPUT_DOWN;
    if (d % 3 == 0) held |= MOVE_INPUT_RIGHT;
    if (d % 3 == 1) held |= MOVE_INPUT_LEFT;
    return held;
}

// One frame per digit; "4*30" repeats a digit. The press comes on frame
// `pressFrame` from the end (0: the last frame), -1 for none.
InputState Enter(const std::string& frames, int pressFrame = 0, bool facingRight = true) {
    std::string digits;
    // Spaces are only separators, so "2 3 6" and "236" give the same three frames.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i] == ' ') continue;
        if (frames[i] == '*') {
            std::size_t used = 0;
            // stoi reads the count after '*' and reports in `used` how many characters it took;
            // skipping them lets the loop go on after the number.
            const int n = std::stoi(frames.substr(i + 1), &used);
            // The digit before '*' is already appended once, so n - 1 more copies make n frames:
            // "4*30" becomes thirty 4s.
            digits.append(static_cast<std::size_t>(n - 1), digits.back());
            i += used;
            continue;
        }
        digits += frames[i];
    }
    InputState in;
    const int n = static_cast<int>(digits.size());
    // Frames go into TakeInput in order, oldest first, so the last digit is the newest frame in
    // the history.
    for (int f = 0; f < n; ++f) {
        std::uint8_t held = Held(digits[static_cast<std::size_t>(f)]);
        // Facing left, a horizontal bit is flipped to its mirror, so the same digits describe the
        // fighter's forward and back on either side; vertical bits stay.
        if (!facingRight && (held & (MOVE_INPUT_LEFT | MOVE_INPUT_RIGHT)))
            held ^= MOVE_INPUT_LEFT | MOVE_INPUT_RIGHT;
        // The press lands on frame n - 1 - pressFrame: in "2 3 6 5*3" with pressFrame 3 the six
        // frames are 2 3 6 5 5 5 and the press falls on the 6. pressFrame -1 would need frame n,
        // which never comes, so no frame carries a press.
        const std::uint8_t buttons = f == n - 1 - pressFrame ? MOVE_BUTTON_LP : 0;
        TakeInput(in, {held, buttons}, facingRight, false);
    }
    return in;
}

// Each row enters one frame string, asks MotionEntered about one motion and compares with the
// expected result; the timing rows sit on both sides of a limit, such as 12 frames passing and 13
// failing.
TEST(MotionRules, EachMotionItsShortcutsAndItsNearMisses) {
    struct Case {
        std::uint8_t motion;
        const char* frames;
        int pressFrame;  // -1: a command without buttons
        bool entered;
        const char* why;
    };
    const Case cases[] = {
        {MOVE_MOTION_QCF, "5 2 3 6", 0, true, "quarter circle"},
        {MOVE_MOTION_QCF, "2*6 3 6", 0, true, "down held first: its last frame counts"},
        {MOVE_MOTION_QCF, "2 5*9 3 6", 0, true, "12 frames from 2 to 6"},
        {MOVE_MOTION_QCF, "2 5*10 3 6", 0, false, "13 frames: too slow"},
        {MOVE_MOTION_QCF, "6 3 2", 0, false, "wrong order"},
        {MOVE_MOTION_QCF, "3 2 6", 0, false, "wrong order"},
        {MOVE_MOTION_QCF, "2 3 6 9", 0, true, "diagonal overshoot"},
        {MOVE_MOTION_QCF, "2 3 6 5", 0, true, "overshoot to neutral"},
        {MOVE_MOTION_QCF, "2 3 6 5*8", 0, true, "press 8 frames after the 6"},
        {MOVE_MOTION_QCF, "2 3 6 5*9", 0, false, "press 9 frames after the 6: too late"},
        {MOVE_MOTION_QCF, "2 3 6 5*3", 3, true, "the press waited in the buffer"},
        {MOVE_MOTION_QCF, "2 3 5 6", 1, false, "the 6 came after the press"},
        {MOVE_MOTION_QCB, "2 1 4", 0, true, "quarter circle back"},
        {MOVE_MOTION_QCB, "4 1 2", 0, false, "wrong order"},
        {MOVE_MOTION_DP, "6 2 3", 0, true, "dragon punch"},
        {MOVE_MOTION_DP, "6 3 2 3", 0, true, "rolled through 3"},
        {MOVE_MOTION_DP, "2 3 6", 0, false, "a quarter circle is not one"},
        {MOVE_MOTION_DP, "6 5*10 2 3", 0, false, "too slow"},
        {MOVE_MOTION_RDP, "4 2 1", 0, true, "reverse dragon punch"},
        {MOVE_MOTION_RDP, "1 2 4", 0, false, "wrong order"},
        {MOVE_MOTION_HCF, "4 1 2 3 6", 0, true, "half circle"},
        {MOVE_MOTION_HCF, "4 1 2 6", 0, true, "shortcut without 3"},
        {MOVE_MOTION_HCF, "4 2 3 6", 0, true, "shortcut without 1"},
        {MOVE_MOTION_HCF, "4 2 6", 0, false, "both diagonals left out"},
        {MOVE_MOTION_HCF, "2 3 6", 0, false, "a quarter circle is not one"},
        {MOVE_MOTION_HCF, "4 5*12 1 2 3 6", 0, false, "17 frames: too slow"},
        {MOVE_MOTION_HCF, "4 5*11 1 2 3 6", 0, true, "16 frames"},
        {MOVE_MOTION_HCB, "6 3 2 1 4", 0, true, "half circle back"},
        {MOVE_MOTION_HCB, "6 3 2 4", 0, true, "shortcut without 1"},
        {MOVE_MOTION_HCB, "6 2 1 4", 0, true, "shortcut without 3"},
        {MOVE_MOTION_HCB, "4 1 2 3 6", 0, false, "the other way round"},
        {MOVE_MOTION_CHARGE_BF, "4*30 6", 0, true, "charged 30 frames"},
        {MOVE_MOTION_CHARGE_BF, "4*29 6", 0, false, "charged 29 frames"},
        {MOVE_MOTION_CHARGE_BF, "1*30 3", 0, true, "down-back charges back; down-forward releases"},
        {MOVE_MOTION_CHARGE_BF, "4*30 5*7 6", 0, true, "forward 8 frames after the charge"},
        {MOVE_MOTION_CHARGE_BF, "4*30 5*8 6", 0, false, "forward 9 frames after: the charge is gone"},
        {MOVE_MOTION_CHARGE_BF, "4*20 5 4*20 6", 0, false, "a break starts the charge again"},
        {MOVE_MOTION_CHARGE_BF, "6 4*30", 0, false, "still charging"},
        {MOVE_MOTION_CHARGE_DU, "2*30 8", 0, true, "down charge, up"},
        {MOVE_MOTION_CHARGE_DU, "1*40 9", 0, true, "down-back charges down; up-forward releases"},
        {MOVE_MOTION_CHARGE_DU, "2*30 6", 0, false, "forward is not up"},
        {MOVE_MOTION_DASH, "6 5 6", -1, true, "double tap"},
        {MOVE_MOTION_DASH, "6 5*10 6", -1, true, "12 frames"},
        {MOVE_MOTION_DASH, "6 5*11 6", -1, false, "13 frames: too slow"},
        {MOVE_MOTION_DASH, "6 6 6", -1, false, "held, not tapped"},
        {MOVE_MOTION_DASH, "6 5 6 6", -1, false, "fires as the tap begins, not a frame later"},
        {MOVE_MOTION_DASH, "4 5 4", -1, false, "back is not forward"},
        {MOVE_MOTION_BACKDASH, "4 5 4", -1, true, "back double tap"},
    };
    for (const Case& c : cases) {
        const InputState in = Enter(c.frames, c.pressFrame);
        // Button-less motions such as the dashes pass an age of -1; the others pass how long ago
        // LP was pressed, so the window from the motion's last direction to the press can be
        // checked.
        const int age = c.pressFrame < 0 ? -1 : PressAge(in, MOVE_BUTTON_LP);
        EXPECT_EQ(MotionEntered(c.motion, in, age, kDefaultChargeFrames), c.entered)
            << zelvans::fsm::MotionNotation(c.motion) << " from " << c.frames << ": " << c.why;
        // Every entered history must also keep its charge counters consistent with its frames.
        EXPECT_TRUE(InputValid(in)) << c.frames;
    }
}

TEST(MotionRules, RelativeToFacingAndToTheCharacterChargeTime) {
    // Facing left, the same motion is made with left and right swapped.
    EXPECT_TRUE(MotionEntered(MOVE_MOTION_QCF, Enter("2 3 6", 0, false), 0, kDefaultChargeFrames));
    // Twenty frames of back then forward: whether this is a charge depends only on the charge time
    // passed in.
    const InputState charged = Enter("4*20 6");
    EXPECT_FALSE(MotionEntered(MOVE_MOTION_CHARGE_BF, charged, 0, 30));
    EXPECT_TRUE(MotionEntered(MOVE_MOTION_CHARGE_BF, charged, 0, 20));
    // MOVE_MOTION_NONE and a code beyond the last motion are both rejected and never count as
    // entered.
    EXPECT_FALSE(MotionEntered(MOVE_MOTION_NONE, charged, 0, 20));
    EXPECT_FALSE(MotionEntered(zelvans::fsm::kNumMotions + 1, charged, 0, 20));
}

TEST(MotionRules, ChargeCountersStayConsistentWithTheHistory) {
    // Forty back frames, one neutral frame, then three down frames.
    InputState in = Enter("4*40 5 2*3");
    // The back counter still reads 40 after the later frames, the length of its last run, while
    // down's run is the current one.
    EXPECT_EQ(in.chargeBack, 40);
    EXPECT_EQ(in.chargeDown, 3);
    EXPECT_TRUE(InputValid(in));
    in.chargeDown = 4;  // the history shows the whole run of 3
    EXPECT_FALSE(InputValid(in));
    in.chargeDown = 3;
    // Of the 40 back frames only the last 28 are still in the history, so a counter below 28
    // contradicts it, while any larger value, even 255, fits.
    in.chargeBack = 20;  // the run runs past the history: at least its visible 28 frames
    EXPECT_FALSE(InputValid(in));
    in.chargeBack = 255;
    EXPECT_TRUE(InputValid(in));
}

// The inputs of a case (a press on the last frame or none) and the move that must win.
struct CommandCase {
    const char* frames;
    bool press;
    const char* expected;
};

// One graph: Idle with every kind of command out of it, in slot order.
TEST(MotionRules, PriorityBetweenCommandsOfOnePress) {
    using zelvans::fsm::kJoyForward;
    // One command out of Idle: the move it leads to, the joystick and buttons it needs, and a
    // motion code or 0 for none.
    struct Line {
        const char* name;
        std::uint32_t joystick, buttons;
        std::uint8_t motion;
    };
    const Line lines[] = {
        {"LP", 0, MOVE_BUTTON_LP, 0},
        {"F+LP", kJoyForward, MOVE_BUTTON_LP, 0},
        {"236+LP", kJoyForward, MOVE_BUTTON_LP, MOVE_MOTION_QCF},
        {"623+LP", zelvans::fsm::kJoyDown | kJoyForward, MOVE_BUTTON_LP, MOVE_MOTION_DP},
        {"41236+LP", kJoyForward, MOVE_BUTTON_LP, MOVE_MOTION_HCF},
        {"F", kJoyForward, 0, 0},
        {"66", kJoyForward, 0, MOVE_MOTION_DASH},
    };
    Graph graph;
    Move idle;
    // Idle owns as many transitions as there are lines, which are the entries pushed into
    // graph.transitions below in the same order.
    idle.numTransitions = static_cast<std::int32_t>(std::size(lines));
    idle.totalFrames = idle.endingFrame = 30;
    graph.moves.push_back(idle);
    for (const Line& l : lines) {
        Transition t;
        // Idle is move 0, so each line's target is the move about to be pushed: "LP" is move 1,
        // "66" move 7.
        t.to = static_cast<std::int32_t>(graph.moves.size());
        t.joystick = l.joystick;
        t.buttons = l.buttons;
        t.motion = l.motion;
        // Each transition is marked as a command so ChooseCommand considers it.
        t.commanded = true;
        graph.transitions.push_back(t);
        Move target;
        target.name = l.name;
        graph.moves.push_back(target);
    }
    // Each expected winner is the one to pick when several lines match the same input, in spite of
    // the slot order.
    const CommandCase cases[] = {
        {"5 5 5", true, "LP"},           {"5 5 6", true, "F+LP"},
        {"2 3 6", true, "236+LP"},        // a special beats the normal of the same press
        {"4 1 2 3 6", true, "41236+LP"},  // the longer motion that contains 236
        {"4 2 3 6", true, "41236+LP"},    // also through its shortcut
        {"6 2 3 6", true, "623+LP"},      // both 623 and 236 are in it: 623 wins
        {"6 2 3", true, "623+LP"},        //
        {"6 5 6", false, "66"},           // the double tap beats the walk
        {"5 5 6", false, "F"},            //
        {"6 5 6", true, "F+LP"},          // buttons come first
        {"2 3 6 5*9", true, "LP"},        // too late for the motion: the plain button
    };
    for (const CommandCase& c : cases) {
        FighterState f;
        // With no press the case runs with pressFrame -1, so only the walk and dash lines can
        // match.
        f.input = Enter(c.frames, c.press ? 0 : -1);
        // ChooseCommand returns a transition index, or a negative value when nothing matches; the
        // held directions are turned into a joystick code for a fighter facing right.
        const std::int32_t chosen = ChooseCommand(graph, f, HeldCommand(f.input.directions, true));
        ASSERT_GE(chosen, 0) << c.frames;
        // The chosen transition's target move is named after its line, so the name shows which
        // command won.
        EXPECT_EQ(graph.moves[graph.transitions[chosen].to].name, c.expected) << c.frames;
    }
}

TEST(MotionRules, TheNotationReadsAndWritesEveryCommand) {
    using zelvans::fsm::FsmCommand;
    struct Case {
        const char* text;
        bool ok;
        // For a good command the text FormatCommand must give back; for a bad one a piece the
        // reason must contain.
        const char* written;  // the notation written back, or a part of the reason
    };
    const Case cases[] = {
        {"236+LP", true, "236+LP"},
        {" 236 + lp ", true, "236+LP"},
        {"[4]6+RP", true, "[4]6+RP"},
        {"[2]8+rk", true, "[2]8+RK"},
        {"66", true, "66"},
        {"44", true, "44"},
        {"63214+LP+RP", true, "63214+LP+RP"},
        {"F+LP", true, "F+LP"},
        {"6+LP", true, "F+LP"},
        {"3", true, "DF"},
        {"LP", true, "LP"},
        {"N", true, "N"},
        {"None", true, "N"},
        {"5", true, "N"},
        {"LK+RK", true, "LK+RK"},
        {"DB+LK", true, "DB+LK"},
        {"2369+LP", false, "is not a motion"},
        {"[", false, "is not a motion"},
        {"0+LP", false, "is not a motion"},
        {"236+LX", false, "\"LX\" is not a button"},
        {"236+LP+RK", false, "not a command"},
        {"LP+LP", false, "given twice"},
        {"236+", false, "nothing after it"},
        {"", false, "no command"},
        {"X", false, "directions"},
    };
    for (const Case& c : cases) {
        FsmCommand command;
        std::string reason;
        // The parse result is asserted first, since the checks below rely on whether `command` or
        // `reason` was filled in.
        ASSERT_EQ(zelvans::fsm::ParseCommand(c.text, command, reason), c.ok) << c.text << ": " << reason;
        if (c.ok)
            EXPECT_EQ(zelvans::fsm::FormatCommand(command), c.written) << c.text;
        else
            EXPECT_NE(reason.find(c.written), std::string::npos) << c.text << ": " << reason;
    }
    // A motion's joystick code is its last direction.
    FsmCommand dp;
    std::string reason;
    // 623 ends on 3, so its joystick code is down plus forward, like the "623+LP" line of the
    // priority test.
    ASSERT_TRUE(zelvans::fsm::ParseCommand("623+RP", dp, reason));
    EXPECT_EQ(dp.joystick, zelvans::fsm::kJoyDown | zelvans::fsm::kJoyForward);
    EXPECT_EQ(dp.motion, MOVE_MOTION_DP);
}

}  // namespace
