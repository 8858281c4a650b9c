// Cancels: an attack cancelled into a listed move by that move's own command,
// on hit, block or whiff, inside its window; and the character's routes by class.
#include <gtest/gtest.h>
#include <zelvans/moves.h>
#include <zelvans/result.h>

#include <string>

#include "moves_fixture.h"

namespace {

using movetest::Doc;
using movetest::Fighter;
using movetest::Hold;

constexpr std::uint32_t kLP = zelvans::fsm::kButtonLP, kRP = zelvans::fsm::kButtonRP;
constexpr std::uint8_t kHit = zelvans::fsm::kCancelOnHit, kBlock = zelvans::fsm::kCancelOnBlock,
                       kWhiff = zelvans::fsm::kCancelOnWhiff;

// Idle (guards High/Mid), Jab (N+LP: 60 frames, active 18 to 29), Rush (N+RP
// from Idle), Hit and Block. The jab's cancels are set by each case.
struct CancelGraph {
    Doc d;
    int idle, jab, rush;

    CancelGraph() {
        idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
        d[idle].blockingCapability = 1;
        jab = d.State("Jab", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
        d[jab].attackArea = MOVE_AREA_HIGH;
        d[jab].attackDamage = 10;
        rush = d.State("Rush", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
        d[rush].attackArea = MOVE_AREA_MID;
        const int hit = d.State("Hit", MOVE_TYPE_HIT, 500);
        const int block = d.State("Block", MOVE_TYPE_BLOCK, 400);
        d[block].blockingCapability = 1;
        d.Line(idle, jab, 0, kLP);
        d.Line(idle, rush, 0, kRP);
        (void)hit;
    }
    void Cancel(int from, int to, std::uint8_t when, int first, int last) {
        zelvans::fsm::FsmMoveRules& r = d[from].rules;
        r.cancels[r.numCancels++] = {to, when, first, last};
    }
};

struct Outcome {
    int cancelledAt = -1;  // the jab's frame the rush started on, -1 never
    std::uint8_t cause = 0;
};

// P1 jabs on the first step and presses RP on the jab's frame `press`; P2
// stands `distance` away, guarding when `guard`.
Outcome Play(CancelGraph& g, int press, float distance, bool guard) {
    CancelGraph other;
    Fighter p1, p2;
    EXPECT_EQ(p1.Compile(*g.d.doc), ZELVANS_OK);
    EXPECT_EQ(p2.Compile(*other.d.doc), ZELVANS_OK);
    CZelvansMatch match;
    const ZelvansMatchSettings settings = movetest::Settings(0, distance, 0.5f);
    EXPECT_EQ(match.Create(&p1.graph, &p2.graph, &settings), ZELVANS_OK);
    Outcome run;
    const ZelvansMoveInput p2Input = Hold(guard ? MOVE_INPUT_RIGHT : 0, 0);
    // Step s plays the jab's frame s - 1.
    for (int step = 1; step <= 62 && run.cancelledAt < 0; ++step) {
        const std::uint8_t buttons = step == 1           ? MOVE_BUTTON_LP
                                     : step == press + 1 ? MOVE_BUTTON_RP
                                                         : std::uint8_t{0};
        EXPECT_EQ(match.Step(Hold(0, buttons), p2Input), ZELVANS_OK);
        for (unsigned i = 0; i < match.NumEvents(); ++i) {
            const ZelvansMoveEvent& e = match.Events()[i];
            if (e.kind == MOVE_EVENT_TRANSITION && e.player == 0 && e.fromMove == g.jab) {
                run.cancelledAt = e.toMove == g.rush ? step - 1 : -1;
                run.cause = e.cause;
                return run;
            }
        }
    }
    return run;
}

struct CancelCase {
    const char* name;
    std::uint8_t when;
    int first, last;
    float distance;  // 2 touches at the jab's first active frame, 10 never
    bool guard;
    int press;     // the jab's frame RP is pressed on
    int expected;  // the jab's frame the rush starts on, -1 none
};

TEST(Cancels, FireOnTheirConditionInsideTheirWindow) {
    const CancelCase cases[] = {
        {"on hit", kHit, 18, 40, 2, false, 25, 25},
        {"on hit, but the jab whiffs", kHit, 18, 40, 10, false, 25, -1},
        {"on whiff", kWhiff, 18, 40, 10, false, 25, 25},
        {"on whiff, but the jab hit", kWhiff, 18, 40, 2, false, 25, -1},
        {"on hit, but the jab is blocked", kHit, 18, 40, 2, true, 25, -1},
        {"on block", kBlock, 18, 40, 2, true, 25, 25},
        {"on hit or block, blocked", kHit | kBlock, 18, 40, 2, true, 25, 25},
        {"pressed on the contact frame: fires on the next", kHit, 0, 40, 2, false, 18, 19},
        {"on the window's last frame", kHit, 18, 30, 2, false, 30, 30},
        {"past the window", kHit, 18, 30, 2, false, 31, -1},
        {"buffered 5 frames before the window opens", kWhiff, 30, 40, 10, false, 25, 30},
        {"pressed 6 frames before: out of the buffer", kWhiff, 30, 40, 10, false, 24, -1},
    };
    for (const CancelCase& c : cases) {
        CancelGraph g;
        g.Cancel(g.jab, g.rush, c.when, c.first, c.last);
        const Outcome run = Play(g, c.press, c.distance, c.guard);
        EXPECT_EQ(run.cancelledAt, c.expected) << c.name;
        if (c.expected >= 0) {
            EXPECT_EQ(run.cause, MOVE_CAUSE_CANCEL) << c.name;
        }
    }
}

TEST(Cancels, TheRouteTableOpensCancelsByClass) {
    struct RouteCase {
        const char* name;
        std::uint8_t jabClass, rushClass, from, to;
        int expected;
    };
    const RouteCase cases[] = {
        {"normal into special", zelvans::fsm::kMoveClassNormal, zelvans::fsm::kMoveClassSpecial,
         zelvans::fsm::kMoveClassNormal, zelvans::fsm::kMoveClassSpecial, 25},
        {"no route from special into normal", zelvans::fsm::kMoveClassNormal, zelvans::fsm::kMoveClassSpecial,
         zelvans::fsm::kMoveClassSpecial, zelvans::fsm::kMoveClassNormal, -1},
        {"a move without a class takes no route", zelvans::fsm::kMoveClassNone,
         zelvans::fsm::kMoveClassSpecial, zelvans::fsm::kMoveClassNormal, zelvans::fsm::kMoveClassSpecial,
         -1},
    };
    for (const RouteCase& c : cases) {
        CancelGraph g;
        g.d[g.jab].rules.moveClass = c.jabClass;
        g.d[g.rush].rules.moveClass = c.rushClass;
        zelvans::fsm::FsmCharacterRules& character = g.d.doc->character;
        character.cancelRoutes[character.numCancelRoutes++] = {c.from, c.to, kHit};
        EXPECT_EQ(Play(g, 25, 2, false).cancelledAt, c.expected) << c.name;
    }
    // A route is open from the first active frame to the ending frame.
    CancelGraph g;
    g.d[g.jab].rules.moveClass = zelvans::fsm::kMoveClassNormal;
    g.d[g.rush].rules.moveClass = zelvans::fsm::kMoveClassSpecial;
    g.d.doc->character.cancelRoutes[0] = {zelvans::fsm::kMoveClassNormal, zelvans::fsm::kMoveClassSpecial,
                                          kHit};
    g.d.doc->character.numCancelRoutes = 1;
    Fighter f;
    ASSERT_EQ(f.Compile(*g.d.doc), ZELVANS_OK);
    ASSERT_EQ(f.graph.NumCancels(static_cast<unsigned>(g.jab)), 1u);
    ZelvansMoveCancel cancel{};
    ASSERT_TRUE(f.graph.GetCancel(static_cast<unsigned>(g.jab), 0, &cancel));
    EXPECT_EQ(cancel.toMove, g.rush);
    EXPECT_EQ(cancel.firstFrame, 18);
    EXPECT_EQ(cancel.lastFrame, 60);
    EXPECT_EQ(cancel.fromRoute, 1);
    EXPECT_EQ(f.graph.NumCancels(static_cast<unsigned>(g.rush)), 0u);
}

// The jab's own line with the same command wins over a cancel; without
// cancels a line fires as it always has, as a command.
TEST(Cancels, TheMovesOwnLineWinsAndGraphsWithoutCancelsPlayAsBefore) {
    CancelGraph g;
    const int other = g.d.State("Other", MOVE_TYPE_MOVEMENT, 500);
    g.d.Line(g.jab, other, 0, kRP);
    CancelGraph plain;
    plain.d.Line(plain.jab, plain.d.State("Other", MOVE_TYPE_MOVEMENT, 500), 0, kRP);
    g.Cancel(g.jab, g.rush, kHit, 18, 40);
    for (CancelGraph* graph : {&g, &plain}) {
        const Outcome run = Play(*graph, 25, 2, false);
        EXPECT_EQ(run.cancelledAt, -1);
        EXPECT_EQ(run.cause, MOVE_CAUSE_COMMAND);
    }
}

TEST(Cancels, ATargetWithoutACommandFromTheStartIsAProblem) {
    CancelGraph g;
    const int lone = g.d.State("Lone", MOVE_TYPE_ATTACK, 500, 30, 20, 50);
    g.Cancel(g.jab, lone, kHit, 18, 40);
    Fighter f;
    EXPECT_NE(f.Compile(*g.d.doc), ZELVANS_OK);
    ASSERT_EQ(f.graph.NumProblems(), 1u);
    EXPECT_EQ(std::string(f.graph.Problem(0)),
              "state Jab: cancel into Lone: it has no command from the starting state Idle");
}

}  // namespace
