/*
 * Builds small move documents with the shared fixture, compiles them, and checks what the compiled
 * graph exposes: moves by index, transitions and their commands, frame timings, reaction moves and
 * the exact problem lines. Each failing case expects the compile to fail, report its problems as
 * whole lines in order, and leave the graph with no moves. The same checks also run on text
 * written by WriteFsm and read back, on the public Compile and CompileText entry points, and on an
 * animation loader whose model has no free slot.
 */
#include <gtest/gtest.h>
#include <zelvans/moves.h>
#include <zelvans/result.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "formats/fsm/fsm_file.h"
#include "moves/move_state.h"
#include "moves_fixture.h"
#include "test_paths.h"

namespace {

using movetest::Doc;
using movetest::Fighter;

// Copies the problem lines in the graph's order so a test can compare the whole list with one
// EXPECT_EQ; an empty vector means nothing was reported.
std::vector<std::string> Problems(const CZelvansMoveGraph& graph) {
    std::vector<std::string> lines;
    for (unsigned i = 0; i < graph.NumProblems(); ++i) lines.push_back(graph.Problem(i));
    return lines;
}

TEST(MoveCompile, AGoodGraphHasMovesByIndexAndTransitionsThroughShortcuts) {
    Doc d;
    const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
    const int punch = d.State("Punch", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
    // The Punch line back is first aimed at Idle, then retargeted to this shortcut by clearing
    // toState, so the compiled target can only come from resolving the shortcut.
    const int shortcut = d.doc->addShortcut(0, 0, idle);
    const int back = d.Line(punch, idle, 0, 0);
    d.doc->transitions[back].toState = zelvans::fsm::kNone;
    d.doc->transitions[back].toShortcut = shortcut;
    d.Line(idle, punch, 0, zelvans::fsm::kButtonLP);
    Fighter f;
    ASSERT_EQ(f.Compile(*d.doc), ZELVANS_OK);
    EXPECT_EQ(f.graph.NumMoves(), 2u);
    EXPECT_EQ(f.graph.StartingMove(), 0);
    const auto& g = f.graph.impl->graph;
    ASSERT_EQ(g.moves[1].numTransitions, 1);
    EXPECT_EQ(g.transitions[g.moves[1].firstTransition].to, 0);  // Punch -> (shortcut of) Idle
    // Punch's only line has no command, so it is also the move's default transition.
    EXPECT_EQ(g.moves[1].defaultTransition, g.moves[1].firstTransition);
    EXPECT_EQ(g.moves[1].attackJoint, 1);
    ZelvansMoveInfo info;
    ASSERT_TRUE(f.graph.GetMove(1, &info));
    EXPECT_STREQ(info.name, "Punch");
    // Punch is 1000 ms, which is 60 frames: 30 % startup is 18 frames, 20 % active is 12 and 50 %
    // recovery is 30.
    EXPECT_EQ(info.totalFrames, 60);
    EXPECT_EQ(info.startupFrames, 18);
    EXPECT_EQ(info.activeFrames, 12);
    EXPECT_EQ(info.recoveryFrames, 30);
}

TEST(MoveCompile, HostsReadTheCommandsOutOfAMoveAndAnAttacksReach) {
    Doc d;
    const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
    const int punch = d.State("Punch", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
    d[punch].minAttackDistance = 1.5f;
    d.Line(idle, punch, zelvans::fsm::kJoyForward, zelvans::fsm::kButtonLP);
    d.Line(punch, idle, 0, 0);  // the default line: no command
    Fighter f;
    ASSERT_EQ(f.Compile(*d.doc), ZELVANS_OK);
    // Idle has just the LP line. Its command reads back with commanded set, while Punch's line
    // back, which has no command, reads back with commanded 0.
    ASSERT_EQ(f.graph.NumTransitions(0), 1u);
    ZelvansMoveCommand c{};
    ASSERT_TRUE(f.graph.GetTransition(0, 0, &c));
    EXPECT_EQ(c.toMove, 1);
    EXPECT_EQ(c.joystick, zelvans::fsm::kJoyForward);
    EXPECT_EQ(c.buttons, MOVE_BUTTON_LP);
    EXPECT_EQ(c.commanded, 1);
    ASSERT_TRUE(f.graph.GetTransition(1, 0, &c));
    EXPECT_EQ(c.commanded, 0);
    // Past the ends: nothing, and the output is left alone.
    EXPECT_FALSE(f.graph.GetTransition(0, 1, &c));
    EXPECT_FALSE(f.graph.GetTransition(7, 0, &c));
    EXPECT_FALSE(f.graph.GetTransition(0, 0, nullptr));
    // A move index past the end counts as having no transitions rather than failing.
    EXPECT_EQ(f.graph.NumTransitions(7), 0u);
    ZelvansMoveInfo info;
    ASSERT_TRUE(f.graph.GetMove(1, &info));
    EXPECT_FLOAT_EQ(info.minAttackDistance, 1.5f);
    EXPECT_EQ(info.attackJoint, 1);
    ASSERT_TRUE(f.graph.GetMove(0, &info));
    // Idle sets no minimum attack distance, so it reads back as 0.
    EXPECT_FLOAT_EQ(info.minAttackDistance, 0.0f);
}

TEST(MoveCompile, EachProblemIsALineAndAFailure) {
    struct Case {
        const char* what;
        // Each case spoils a fresh Idle/Punch document that already holds the Idle to Punch line,
        // and expects exactly this one problem line.
        void (*spoil)(Doc&, int idle, int punch);
        const char* line;
    };
    const Case cases[] = {
        {"animation not loadable",
         [](Doc& d, int, int punch) { zelvans::fsm::CopyName(d[punch].animationFileName, "missing.zva"); },
         "state Punch: animation missing.zva: cannot be opened"},
        {"no animation", [](Doc& d, int, int punch) { d[punch].animationFileName[0] = '\0'; },
         "state Punch: no animation file"},
        {"joint not in the model",
         [](Doc& d, int, int) {
             // The fixture's punch attacks with joint 1; renaming the file's joints makes that
             // joint "hand", a name the model does not have.
             const char* joints[] = {"body", "hand"};
             d.doc->setJointNames(joints, 2);
         },
         "state Punch: attacking joint hand is not a joint of the model"},
        {"joint not in the file", [](Doc& d, int, int punch) { d[punch].attackingJoint = 7; },
         "state Punch: attacking joint 7 is not among the 2 imported joints"},
        {"no starting state",
         [](Doc& d, int idle, int) {
             // Both ways of marking a start are cleared, the document's startingState and Idle's
             // flag, so no start is left.
             d.doc->startingState = zelvans::fsm::kNone;
             d[idle].flags = 0;
         },
         "no starting state"},
        {"free start",
         [](Doc& d, int idle, int) {
             // This added line is transition 2 in the message because the Idle to Punch line is
             // transition 1. Both the state and its name are cleared so the end stays unattached.
             const int t = d.Line(idle, idle, 0, zelvans::fsm::kButtonRK);
             d.doc->transitions[t].fromState = zelvans::fsm::kNone;
             d.doc->transitions[t].fromName = zelvans::fsm::kNone;
         },
         "transition 2 (? -> Idle): its start is attached to no state"},
        {"free end",
         [](Doc& d, int idle, int) {
             const int t = d.Line(idle, idle, 0, zelvans::fsm::kButtonRK);
             d.doc->transitions[t].toState = zelvans::fsm::kNone;
             d.doc->transitions[t].toName = zelvans::fsm::kNone;
         },
         "transition 2 (Idle -> ?): its end is attached to no state"},
        {"huge pushback", [](Doc& d, int, int punch) { d[punch].pushbackSide = 1e30f; },
         "state Punch: a translation, rotation or pushback is beyond 1000000"},
        {"unknown move type", [](Doc& d, int idle, int) { d[idle].moveType = 9; },
         "state Idle: move type 9 is unknown"},
        // zvtool check and the runtime agree on these two.
        {"two starting states",
         [](Doc& d, int, int punch) { d[punch].flags = zelvans::fsm::kStartingStateFlag; },
         "2 starting states: Idle, Punch"},
        {"command outside the lists",
         [](Doc& d, int idle, int) { d.doc->transitions[0].joystickCommand = zelvans::fsm::kNoCommand; },
         "transition 1 (Idle -> Punch): no command (joystick and button)"},
    };
    // Each case builds its own document, so one case's spoil never carries into the next.
    for (const Case& c : cases) {
        Doc d;
        const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
        const int punch = d.State("Punch", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
        d.Line(idle, punch, 0, zelvans::fsm::kButtonLP);
        c.spoil(d, idle, punch);
        Fighter f;
        EXPECT_EQ(f.Compile(*d.doc), ZELVANS_FAIL) << c.what;
        EXPECT_EQ(Problems(f.graph), std::vector<std::string>{c.line}) << c.what;
        EXPECT_EQ(f.graph.NumMoves(), 0u) << c.what;
    }
}

// A move's length L: the state's AnimationLength, or the .zva's duration when
// that is 0. Zero, negative, not-a-number and over ten minutes are problems.
TEST(MoveCompile, ALengthOutsideTheRangeIsAProblem) {
    // 0 stated means use the loader's duration. 600000 ms is still accepted. NaN, infinity,
    // negative and larger lengths are reported whether they are stated or loaded.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float stated, duration;
        bool loads, reported;
    };
    const Case cases[] = {
        {0, 1000, true, false},   {600000, 1000, true, false}, {0, 0, true, true},
        {0, -5, true, true},      {0, nan, true, true},        {0, 1e9f, true, true},
        {-100, 1000, true, true}, {nan, 1000, true, true},     {700000, 1000, true, true},
        {inf, 1000, true, true},  {0, 0, false, false},  // the animation's own problem says it all
        {-1, 0, false, true},
    };
    for (const Case& c : cases) {
        Doc d;
        d.State("Idle", MOVE_TYPE_MOVEMENT, c.stated);
        Fighter f;
        // The loader hands back c.duration as the length and c.loads as success; its reason
        // matters only when loading fails.
        const zelvans::moves::AnimationLoader loader = [&](const std::string&, std::uint8_t& slot, float& ms,
                                                           std::string& reason) {
            slot = 0;
            ms = c.duration;
            reason = "idle.zva: cannot be opened";
            return c.loads;
        };
        // Called directly with the test's loader; only the problem lines are checked, not the
        // result.
        zelvans::moves::CompileDocument(f.graph, *d.doc, loader, f.model.get());
        std::vector<std::string> expected;
        if (!c.loads) expected.push_back("state Idle: animation idle.zva: cannot be opened");
        // When both problems occur, the animation problem comes first and the length problem
        // second. With -1 stated, the length is reported even though the load failed.
        if (c.reported) expected.push_back("state Idle: its length is not between 0 and 600000 ms");
        EXPECT_EQ(Problems(f.graph), expected) << c.stated << " " << c.duration;
    }
}

// Codes are 32-bit numbers in the file: one beyond its list is reported with
// the number written, never read as the code it equals modulo 256.
TEST(MoveCompile, CodesBeyondAByteAreReportedAsWritten) {
    Doc d;
    d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
    d.State("Punch", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
    // The document is written to text and edited before reading: rfind finds Punch's joint, since
    // Punch is written after Idle, and find reaches Idle's type and stance. 16, 6 and 8 are the
    // lengths of the replaced texts.
    std::string text = zelvans::fsm::WriteFsm(*d.doc);
    text.replace(text.rfind("AttackingJoint 1"), 16, "AttackingJoint 300");
    text.replace(text.find("Type 0"), 6, "Type 256");
    text.replace(text.find("Stance 0"), 8, "Stance -1");
    auto doc = std::make_unique<zelvans::fsm::FsmGraph>();
    const char* reason = "";
    // Reading must accept these out-of-list codes; only the compile rejects them.
    ASSERT_TRUE(zelvans::fsm::ReadFsm(text.data(), text.size(), *doc, &reason)) << reason;
    Fighter f;
    EXPECT_EQ(f.Compile(*doc), ZELVANS_FAIL);
    EXPECT_EQ(Problems(f.graph), (std::vector<std::string>{
                                     "state Idle: move type 256 is unknown",
                                     "state Idle: stance -1 is unknown",
                                     "state Punch: attacking joint 300 is not among the 2 imported joints",
                                 }));
    // Saving writes what was read.
    EXPECT_EQ(zelvans::fsm::WriteFsm(*doc), text);
}

TEST(MoveCompile, FullAnimationSlotsAreSaidSo) {
    // Every one of MAX_ANIMATIONS slots is filled before the loader runs.
    CZelvansModelAnimated model;
    for (unsigned i = 0; i < MAX_ANIMATIONS; ++i) {
        CZelvansAnimationData* animation = nullptr;
        ASSERT_EQ(model.AddNewAnimation(("a" + std::to_string(i)).c_str(), 0, &animation), ZELVANS_OK);
    }
    const std::string folder = zelvans::testing::TempPath("");
    // The file exists, so the failure can come only from the full slots and not from opening the
    // file.
    std::ofstream(zelvans::testing::TempPath("idle.zva")) << "any bytes: the slots are looked at first";
    std::uint8_t slot = 0;
    float ms = 0;
    std::string reason;
    // The loader is built for this model and folder and called at once; it returns false and
    // explains why in reason.
    EXPECT_FALSE(zelvans::moves::FolderLoader(model, folder.c_str())("idle.zva", slot, ms, reason));
    EXPECT_NE(reason.find("idle.zva: the model's 256 animation slots are all taken"), std::string::npos)
        << reason;
}

TEST(MoveCompile, PublicCompileReportsFilesAndReaderFailures) {
    CZelvansMoveGraph graph;
    // A path that cannot be opened gives a single problem line naming the path.
    EXPECT_EQ(graph.Compile("no/such/file.fsm", "no/such", nullptr), ZELVANS_FAIL);
    EXPECT_EQ(Problems(graph), std::vector<std::string>{"no/such/file.fsm: the file cannot be opened"});
    // The header promises one state but the text stops after it, so the reader's failure becomes
    // the only problem.
    const char text[] = "StateBoxSize 100 NumJoints 0 NumStates 1";
    // sizeof counts the terminating null, so 1 is taken off.
    EXPECT_EQ(graph.CompileText(text, sizeof text - 1, "", nullptr), ZELVANS_FAIL);
    EXPECT_EQ(Problems(graph), std::vector<std::string>{"the file ends before its last record"});

    // A file that reads: its animation folder lacks the file.
    Doc d;
    d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
    const std::string written = zelvans::fsm::WriteFsm(*d.doc);
    // The state's animation is looked up in the folder as nowhere/Idle.zva, and the message
    // carries the system's open error.
    EXPECT_EQ(graph.CompileText(written.data(), written.size(), "nowhere", nullptr), ZELVANS_FAIL);
    EXPECT_EQ(Problems(graph),
              std::vector<std::string>{
                  "state Idle: animation nowhere/Idle.zva: cannot open: No such file or directory"});
}

// Lengths are rounded up to frames at 60 per second. For 650 ms: 39 frames in all; 30 % is 195 ms,
// 11.7 frames, so 12; 60 % is 390 ms, 23.4 frames, so 24; a 90 % ending is 35.1 frames, so 36. A 0
// % ending means the last frame.
TEST(MoveCompile, TimingIsNormalisedAndLengthsBecomeFrames) {
    struct Case {
        float length, s, a, r, ending;
        int start, recovery, total, endingFrame;
    };
    const Case cases[] = {
        {1000, 30, 20, 50, 0, 18, 30, 60, 60},    // 300 ms is frame 18 exactly
        {1000, 15, 10, 25, 0, 18, 30, 60, 60},    // sums to 50: doubled
        {650, 30, 30, 40, 90, 12, 24, 39, 36},    // 195 ms -> frame 11.7 -> 12
        {1000, 0, 0, 0, 50, 60, 60, 60, 30},      // no phases
        {1000, 30, 20, 50, 100, 18, 30, 60, 60},  // 100 % ends at L
        {10, 0, 0, 0, 1, 60, 60, 1, 1},           // a move lasts at least a frame
    };
    for (const Case& c : cases) {
        Doc d;
        const int s = d.State("Move", MOVE_TYPE_ATTACK, c.length, c.s, c.a, c.r);
        d[s].endingTransitionPercentage = c.ending;
        Fighter f;
        ASSERT_EQ(f.Compile(*d.doc), ZELVANS_OK);
        const auto& m = f.graph.impl->graph.moves[0];
        EXPECT_EQ(m.totalFrames, c.total) << c.length << " " << c.s;
        // The all-zero case has no phases, so only its total and ending frames are checked.
        if (m.hasPhases) {
            EXPECT_EQ(m.activeStart, c.start) << c.length << " " << c.s;
            EXPECT_EQ(m.recoveryStart, c.recovery) << c.length << " " << c.s;
        }
        EXPECT_EQ(m.endingFrame, c.endingFrame) << c.length << " " << c.ending;
    }
}

TEST(MoveCompile, ReactionsAreTheFirstOfTheStanceElseOfAny) {
    Doc d;
    d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
    const int hitLow = d.State("HitLow", MOVE_TYPE_HIT, 500);
    d[hitLow].stance = 1;
    d.State("HitHigh", MOVE_TYPE_HIT, 500);
    d.State("HitHigh2", MOVE_TYPE_HIT, 500);
    Fighter f;
    ASSERT_EQ(f.Compile(*d.doc), ZELVANS_OK);
    // HitLow (move 1) is crouching, so standing gets the first standing Hit move, HitHigh (move
    // 2), not HitHigh2. Crouching gets HitLow.
    EXPECT_EQ(f.graph.ReactionMove(MOVE_TYPE_HIT, 0), 2);
    EXPECT_EQ(f.graph.ReactionMove(MOVE_TYPE_HIT, 1), 1);
    // The graph has no Block move, and Attack is not a reaction type, so both lookups give -1.
    EXPECT_EQ(f.graph.ReactionMove(MOVE_TYPE_BLOCK, 0), -1);
    EXPECT_EQ(f.graph.ReactionMove(MOVE_TYPE_ATTACK, 0), -1);
}

}  // namespace
