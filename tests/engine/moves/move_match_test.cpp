#include <gtest/gtest.h>
#include <zelvans/moves.h>
#include <zelvans/result.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "moves_fixture.h"

namespace {

using movetest::Doc;
using movetest::Fighter;
using movetest::Hold;
using movetest::Match;

constexpr std::uint32_t kF = zelvans::fsm::kJoyForward, kB = zelvans::fsm::kJoyBack,
                        kD = zelvans::fsm::kJoyDown;
constexpr std::uint32_t kLP = zelvans::fsm::kButtonLP, kRP = zelvans::fsm::kButtonRP,
                        kLK = zelvans::fsm::kButtonLK;

// The graph most tests share: Idle (standing, blocks High/Mid), Crouch
// (crouching, blocks Low, held with D), Punch (N+LP, High, 10 damage),
// Sweep (D+LK from Crouch, Low), Walk (F), Hit and Block for each stance.
struct Graph {
    Doc d;
    int idle, crouch, punch, sweep, walk, hitStand, hitCrouch, blockStand, blockCrouch;

    Graph() {
        idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
        d[idle].blockingCapability = 1;
        crouch = d.State("Crouch", MOVE_TYPE_MOVEMENT, 500);
        d[crouch].stance = 1;
        d[crouch].blockingCapability = 2;
        punch = d.State("Punch", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
        d[punch].attackArea = MOVE_AREA_HIGH;
        d[punch].attackDamage = 10;
        d[punch].pushbackSide = 1.2f;
        sweep = d.State("Sweep", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
        d[sweep].attackArea = MOVE_AREA_LOW;
        d[sweep].attackDamage = 7;
        d[sweep].stance = 1;
        walk = d.State("Walk", MOVE_TYPE_MOVEMENT, 500);
        hitStand = d.State("HitStand", MOVE_TYPE_HIT, 500);
        d[hitStand].endingTransitionPercentage = 50;
        hitCrouch = d.State("HitCrouch", MOVE_TYPE_HIT, 500);
        d[hitCrouch].stance = 1;
        blockStand = d.State("BlockStand", MOVE_TYPE_BLOCK, 400);
        d[blockStand].blockingCapability = 1;
        blockCrouch = d.State("BlockCrouch", MOVE_TYPE_BLOCK, 400);
        d[blockCrouch].stance = 1;
        d[blockCrouch].blockingCapability = 2;
        d.Line(idle, punch, 0, kLP);
        d.Line(idle, walk, kF, 0);
        d.Line(idle, crouch, kD, 0);
        d.Line(idle, crouch, kD | kB, 0);
        d.Line(crouch, crouch, kD, 0, 0);  // never by command: a Movement move loops anyway
        d.Line(crouch, sweep, kD, kLK);
        d.Line(crouch, idle, 0, 0);
        d.Line(walk, idle, 0, 0);
        d.Line(hitStand, punch, 0, kLP);
    }
};

// The first fighter faces right: right is forward, left is back.
constexpr std::uint8_t kRight = MOVE_INPUT_RIGHT, kLeft = MOVE_INPUT_LEFT, kDown = MOVE_INPUT_DOWN;

TEST(MoveRules, PhasesChangeOnTheirFrames) {
    Graph g1, g2;
    Match m(g1.d, g2.d, movetest::Settings(0, 10.0f, 0.5f));  // too far to touch
    m.Step(Hold(0, MOVE_BUTTON_LP));
    ASSERT_EQ(m.Status(0).move, g1.punch);
    EXPECT_EQ(m.Status(0).frame, 0);
    std::vector<std::uint8_t> phases;
    for (int f = 0; f < 60; ++f) {
        phases.push_back(m.Status(0).phase);
        m.Step();
    }
    EXPECT_EQ(phases[17], MOVE_PHASE_STARTUP);
    EXPECT_EQ(phases[18], MOVE_PHASE_ACTIVE);
    EXPECT_EQ(phases[29], MOVE_PHASE_ACTIVE);
    EXPECT_EQ(phases[30], MOVE_PHASE_RECOVERY);
    EXPECT_EQ(phases[59], MOVE_PHASE_RECOVERY);
    // No default line out of Punch: at its end it returns to the start.
    EXPECT_EQ(m.Status(0).move, g1.idle);
    EXPECT_EQ(m.events.back().cause, MOVE_CAUSE_RETURN);
    EXPECT_EQ(m.Status(1).phase, MOVE_PHASE_NONE);
}

TEST(MoveRules, ACommandIsTakenOnlyInsideItsWindow) {
    Doc d;
    const int a = d.State("A", MOVE_TYPE_MOVEMENT, 1000);  // 60 frames
    const int b = d.State("B", MOVE_TYPE_MOVEMENT, 1000);
    const int c = d.State("C", MOVE_TYPE_MOVEMENT, 1000);
    d.Line(a, b, 0, kLP, 25);  // the last quarter: from frame 45
    d.Line(a, c, 0, kRP, 0);   // never
    Doc other;
    other.State("A", MOVE_TYPE_MOVEMENT, 1000);
    Match m(d, other, movetest::Settings(0, 10.0f, 0.5f));
    for (int f = 1; f <= 44; ++f) m.Step(Hold(0, f == 30 ? MOVE_BUTTON_LP : f == 40 ? MOVE_BUTTON_RP : 0));
    EXPECT_EQ(m.Status(0).move, a);
    m.Step(Hold(0, 0));  // frame 45: the press of frame 30 has left the buffer
    EXPECT_EQ(m.Status(0).move, a);
    m.Step(Hold(0, MOVE_BUTTON_LP));
    EXPECT_EQ(m.Status(0).move, b);
    ASSERT_EQ(m.events.size(), 1u);
    EXPECT_EQ(m.events[0].cause, MOVE_CAUSE_COMMAND);
    EXPECT_EQ(m.events[0].buttons, kLP);
}

TEST(MoveRules, APressWaitsInTheBufferForSixFrames) {
    for (int wait : {4, 5, 6}) {
        Doc d;
        const int a = d.State("A", MOVE_TYPE_MOVEMENT, 1000);
        const int b = d.State("B", MOVE_TYPE_MOVEMENT, 1000);
        d.Line(a, b, 0, kLP, 50);  // from frame 30
        Doc other;
        other.State("A", MOVE_TYPE_MOVEMENT, 1000);
        Match m(d, other, movetest::Settings(0, 10.0f, 0.5f));
        for (int f = 1; f < 30; ++f) m.Step(Hold(0, f == 30 - wait ? MOVE_BUTTON_LP : 0));
        m.Step();
        EXPECT_EQ(m.Status(0).move, wait < 6 ? b : a) << wait;  // pressed frames 0..5 ago
    }
}

TEST(MoveRules, ButtonsBeatDirectionsAndExactDirectionsBeatTheFallback) {
    struct Case {
        std::uint8_t directions;
        std::uint8_t buttons;
        bool forwardPunch;  // the graph also has F+LP
        const char* expected;
    };
    const Case cases[] = {
        {kRight, MOVE_BUTTON_LP, false, "Punch"},             // F held, no F+LP: N+LP still punches
        {kRight, 0, false, "Walk"},                           // F alone walks
        {kRight, MOVE_BUTTON_LP, true, "FPunch"},             // exact direction first
        {0, MOVE_BUTTON_LP, true, "Punch"},                   // neutral: the N+LP move
        {kLeft, MOVE_BUTTON_LP, true, "Punch"},               // back + LP: falls back on N+LP
        {0, MOVE_BUTTON_LP | MOVE_BUTTON_RP, true, "Throw"},  // a combination pressed together
    };
    for (const Case& c : cases) {
        Doc d;
        const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
        const int walk = d.State("Walk", MOVE_TYPE_MOVEMENT, 500);
        const int punch = d.State("Punch", MOVE_TYPE_MOVEMENT, 500);
        const int fpunch = d.State("FPunch", MOVE_TYPE_MOVEMENT, 500);
        const int grab = d.State("Throw", MOVE_TYPE_MOVEMENT, 500);
        d.Line(idle, walk, kF, 0);
        d.Line(idle, grab, 0, kLP | kRP);
        d.Line(idle, punch, 0, kLP);
        if (c.forwardPunch) d.Line(idle, fpunch, kF, kLP);
        Doc other;
        other.State("Idle", MOVE_TYPE_MOVEMENT, 500);
        Match m(d, other, movetest::Settings(0, 10.0f, 0.5f));
        m.Step(Hold(c.directions, c.buttons));
        ZelvansMoveInfo info;
        ASSERT_TRUE(m.p1.graph.GetMove(static_cast<unsigned>(m.Status(0).move), &info));
        EXPECT_STREQ(info.name, c.expected)
            << int(c.directions) << " " << int(c.buttons) << " " << c.forwardPunch;
    }
}

TEST(MoveRules, CombinationsNeedPressesAtMostThreeFramesApart) {
    for (int gap : {3, 4}) {
        Doc d;
        const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 1000);
        const int grab = d.State("Throw", MOVE_TYPE_MOVEMENT, 500);
        d.Line(idle, grab, 0, kLP | kRP);
        Doc other;
        other.State("Idle", MOVE_TYPE_MOVEMENT, 1000);
        Match m(d, other, movetest::Settings(0, 10.0f, 0.5f));
        m.Step(Hold(0, MOVE_BUTTON_LP));
        for (int f = 1; f < gap; ++f) m.Step(Hold(0, MOVE_BUTTON_LP));
        m.Step(Hold(0, MOVE_BUTTON_LP | MOVE_BUTTON_RP));
        EXPECT_EQ(m.Status(0).move, gap <= 3 ? grab : idle) << gap;
    }
}

TEST(MoveRules, DefaultTransitionFiresAtTheEndingPointAndMovementLoops) {
    Doc d;
    const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);  // 30 frames, no line out: loops
    const int taunt = d.State("Taunt", MOVE_TYPE_MOVEMENT, 1000);
    d[taunt].endingTransitionPercentage = 50;  // frame 30
    d.Line(idle, taunt, 0, kRP);
    d.Line(taunt, idle, 0, 0, 100, 50);
    Doc other;
    other.State("Idle", MOVE_TYPE_MOVEMENT, 500);
    Match m(d, other, movetest::Settings(0, 10.0f, 0.5f));
    for (int f = 1; f < 30; ++f) m.Step();
    EXPECT_TRUE(m.events.empty());
    m.Step();  // frame 30 of Idle: both start it again
    ASSERT_EQ(m.events.size(), 2u);
    EXPECT_EQ(m.events[0].player, 0);
    EXPECT_EQ(m.events[0].cause, MOVE_CAUSE_REPEAT);
    EXPECT_EQ(m.events[0].toMove, idle);
    EXPECT_EQ(m.Status(0).frame, 0);
    m.Step(Hold(0, MOVE_BUTTON_RP));
    EXPECT_EQ(m.Status(0).move, taunt);
    for (int f = 1; f < 30; ++f) m.Step();
    EXPECT_EQ(m.Status(0).move, taunt);
    m.Step();
    EXPECT_EQ(m.Status(0).move, idle);
    EXPECT_EQ(m.events.back().cause, MOVE_CAUSE_DEFAULT);
}

// P1 punches (or sweeps) P2, who holds the given directions; P2's reaction.
struct ContactCase {
    const char* what;
    bool sweep;                 // from a crouch, else a standing punch
    std::uint8_t p2Directions;  // P2 faces left: right is back
    bool blocked;
    const char* reaction;  // null: the attack never touches
};

TEST(MoveRules, HitsAndBlocksDealDamagePushAndReactByStance) {
    const ContactCase cases[] = {
        {"punch, P2 neutral", false, 0, false, "HitStand"},
        {"punch, P2 holds back", false, kRight, true, "BlockStand"},
        {"punch, P2 holds forward", false, kLeft, false, "HitStand"},
        {"punch, P2 crouches back: High passes over a crouching fighter", false, kDown | kRight, false,
         nullptr},
        {"punch, P2 crouches: High passes over a crouching fighter", false, kDown, false, nullptr},
        {"sweep, P2 crouches back", true, kDown | kRight, true, "BlockCrouch"},
        {"sweep, P2 stands back: Low is not covered by High/Mid", true, kRight, false, "HitStand"},
    };
    for (const ContactCase& c : cases) {
        Graph g1, g2;
        Match m(g1.d, g2.d);
        if (c.sweep) {
            m.Step(Hold(kDown), Hold(c.p2Directions));
            m.Step(Hold(kDown, MOVE_BUTTON_LK), Hold(c.p2Directions));
        } else {
            m.Step(Hold(0, MOVE_BUTTON_LP), Hold(c.p2Directions));
        }
        ASSERT_EQ(m.Status(0).move, c.sweep ? g1.sweep : g1.punch) << c.what;
        const float startX = m.Status(1).position.x;
        for (int f = 1; f < 18; ++f) m.Step(Hold(c.sweep ? kDown : 0), Hold(c.p2Directions));
        EXPECT_EQ(m.Count(MOVE_EVENT_CONTACT), 0) << c.what;
        m.Step(Hold(), Hold(c.p2Directions));  // first active frame
        if (c.reaction == nullptr) {
            for (int f = 0; f < 20; ++f) m.Step(Hold(), Hold(c.p2Directions));
            EXPECT_EQ(m.Count(MOVE_EVENT_CONTACT), 0) << c.what;
            EXPECT_FLOAT_EQ(m.Status(1).health, 100.0f) << c.what;
            continue;
        }
        ASSERT_EQ(m.Count(MOVE_EVENT_CONTACT), 1) << c.what;
        EXPECT_EQ(m.Count(MOVE_EVENT_BLOCK), c.blocked ? 1 : 0) << c.what;
        EXPECT_EQ(m.Count(MOVE_EVENT_HIT), c.blocked ? 0 : 1) << c.what;
        ZelvansMoveInfo info;
        ASSERT_TRUE(m.p2.graph.GetMove(static_cast<unsigned>(m.Status(1).move), &info));
        EXPECT_STREQ(info.name, c.reaction) << c.what;
        const float damage = c.blocked ? 0.0f : c.sweep ? 7.0f : 10.0f;
        EXPECT_FLOAT_EQ(m.Status(1).health, 100.0f - damage) << c.what;
        for (int f = 0; f < 8; ++f) m.Step(Hold(), Hold(c.p2Directions));
        const float pushed = c.sweep ? 0.0f : 1.2f;
        EXPECT_NEAR(m.Status(1).position.x - startX, pushed, 1e-4f) << c.what;
        EXPECT_EQ(m.Count(MOVE_EVENT_CONTACT), 1) << c.what << ": one contact per move";
    }
}

TEST(MoveRules, FakeNeverConnects) {
    Graph g1, g2;
    g1.d[g1.punch].attackArea = MOVE_AREA_FAKE;
    Match m(g1.d, g2.d);
    m.Step(Hold(0, MOVE_BUTTON_LP));
    for (int f = 0; f < 60; ++f) m.Step();
    EXPECT_EQ(m.Count(MOVE_EVENT_CONTACT), 0);
    EXPECT_FLOAT_EQ(m.Status(1).health, 100.0f);
}

TEST(MoveRules, AHitDuringTheDefendersAttackIsACounterAndCanStun) {
    for (std::uint8_t stun : {0, 2}) {
        Graph g1, g2;
        g1.d[g1.punch].stunCapability = stun;
        g2.d[g2.punch].startupPercentage = 60;  // P2's punch is still starting up
        Match m(g1.d, g2.d);
        m.Step(Hold(0, MOVE_BUTTON_LP));
        for (int f = 1; f < 10; ++f) m.Step();
        m.Step(Hold(), Hold(0, MOVE_BUTTON_LP));
        for (int f = 11; f <= 18; ++f) m.Step();
        ASSERT_EQ(m.Count(MOVE_EVENT_HIT), 1) << int(stun);
        EXPECT_EQ(m.Count(MOVE_EVENT_COUNTER), 1) << int(stun);
        ASSERT_EQ(m.Status(1).move, g2.hitStand);
        // HitStand lasts 30 frames and ends at 15: a plain hit stuns to frame
        // 15, a stunning one through all 30. The reaction ends with the stun
        // and the defender acts from the frame after.
        const int stunEnd = stun == 0 ? 15 : 30;
        for (int f = 1; f < stunEnd; ++f) m.Step(Hold(), Hold(0, f % 2 ? MOVE_BUTTON_LP : 0));
        EXPECT_EQ(m.Status(1).move, g2.hitStand) << int(stun);
        m.Step(Hold(), Hold(0, 0));
        EXPECT_EQ(m.Status(1).move, g2.idle) << int(stun);
        m.Step(Hold(), Hold(0, MOVE_BUTTON_LP));
        EXPECT_EQ(m.Status(1).move, g2.punch) << int(stun);
    }
}

TEST(MoveRules, AHitOutsideAnAttackIsNoCounterAndAKoEndsTheRound) {
    Graph g1, g2;
    g1.d[g1.punch].attackDamage = 60;
    g1.d[g1.punch].pushbackSide = 0;  // P2 stays in reach
    Match m(g1.d, g2.d);
    for (int round = 0; round < 2; ++round) {
        m.Step(Hold(0, MOVE_BUTTON_LP));
        for (int f = 0; f < 70; ++f) m.Step();
    }
    EXPECT_EQ(m.Count(MOVE_EVENT_HIT), 2);
    EXPECT_EQ(m.Count(MOVE_EVENT_COUNTER), 0);
    EXPECT_EQ(m.Count(MOVE_EVENT_KO), 1);
    EXPECT_TRUE(m.match.Over());
    EXPECT_FLOAT_EQ(m.Status(1).health, 0.0f);
    m.Step(Hold(0, MOVE_BUTTON_LP));  // no longer counts
    EXPECT_NE(m.Status(0).move, g1.punch);
}

TEST(MoveRules, FightersFaceEachOtherAndDoNotOverlap) {
    Graph g1, g2;
    g1.d[g1.walk].translation[0] = 3.0f;  // walks through where P2 stands
    Match m(g1.d, g2.d);
    for (int f = 0; f < 40; ++f) m.Step(Hold(kRight));
    const auto a = m.Status(0), b = m.Status(1);
    EXPECT_NEAR(b.position.x - a.position.x, 0.5f, 1e-4f);
    EXPECT_EQ(a.facingRight, 1);
    EXPECT_EQ(b.facingRight, 0);
}

// Inputs from a fixed sequence: directions held for a while, presses now and then.
struct Controller {
    std::uint32_t seed;
    std::uint8_t back;  // the direction away from the opponent
    std::uint8_t directions = 0;

    ZelvansMoveInput Next() {
        seed = seed * 1664525u + 1013904223u;
        const std::uint8_t forward = back == kLeft ? kRight : kLeft;
        const std::uint8_t held[] = {
            0, forward, forward, back, kDown, static_cast<std::uint8_t>(kDown | back), MOVE_INPUT_UP};
        const std::uint8_t buttons[] = {0,
                                        0,
                                        0,
                                        0,
                                        MOVE_BUTTON_LP,
                                        MOVE_BUTTON_LK,
                                        MOVE_BUTTON_LP | MOVE_BUTTON_RP,
                                        MOVE_BUTTON_LP | MOVE_BUTTON_LK};
        if ((seed >> 24) % 8 == 0) directions = held[(seed >> 8) % 7];
        const std::uint32_t pick = (seed >> 16) % 40;  // a press about every 13 frames
        return Hold(directions, pick < 8 ? buttons[pick] : 0);
    }
};

// Over whole matches, with every rule in play (hitstop, stun, combos and their
// scaling, pushback at the walls, rounds ending on time and by KO, throws,
// their escapes and knockdowns).
TEST(MoveRules, SaveStepLoadStepGivesTheSameHashesAndPoses) {
    Graph g1, g2, g3, g4;
    for (Graph* g : {&g1, &g2, &g3, &g4}) {
        g->d[g->walk].translation[0] = 0.8f;
        g->d[g->punch].pushbackSide = 0.4f;
        g->d[g->punch].attackDamage = 25;
        g->d[g->punch].rules.hitstopFrames = 4;
        g->d[g->punch].rules.hitstunFrames = 40;
        g->d[g->sweep].rules.blockstunFrames = 12;
        const int back = g->d.State("WalkBack", MOVE_TYPE_MOVEMENT, 500);
        g->d[back].translation[0] = -0.5f;
        g->d[back].blockingCapability = 1;  // walking back guards
        g->d.Line(g->idle, back, kB, 0);
        g->d.Line(back, g->idle, 0, 0);
        // A throw (LP+LK, also its escape) that knocks down, and a knockdown to end in.
        const int grab = g->d.State("Throw", MOVE_TYPE_ATTACK, 600, 15, 10, 75);
        g->d[grab].attackArea = MOVE_AREA_MID;
        g->d[grab].attackDamage = 9;
        g->d[grab].rules.throwReach = 2.5f;
        g->d[grab].rules.throwDamageFrame = 20;
        g->d[grab].rules.knocksDown = 1;
        const int down = g->d.State("Down", MOVE_TYPE_HIT, 400);
        g->d[down].rules.knockdown = 1;
        g->d.Line(down, g->idle, 0, 0);
        g->d.Line(g->idle, grab, 0, kLP | kLK);
        // The punch cancels into itself on hit or block: cancels in play too.
        zelvans::fsm::FsmMoveRules& punch = g->d[g->punch].rules;
        punch.cancels[punch.numCancels++] = {
            g->punch, zelvans::fsm::kCancelOnHit | zelvans::fsm::kCancelOnBlock, 18, 50};
    }
    ZelvansMatchSettings settings = movetest::Settings(0, movetest::kDistance, 0.5f);
    settings.roundFrames = 600;
    settings.stageWidth = 8.0f;
    settings.roundsToWin = 3;
    Match m(g1.d, g2.d, settings), twin(g3.d, g4.d, settings);
    std::vector<std::uint8_t> saved(m.match.SaveSize());
    std::vector<std::uint64_t> hashes;
    std::vector<float> fistX;
    Controller one{11, kLeft}, two{99, kRight}, twinOne{11, kLeft}, twinTwo{99, kRight};
    const int kSaveAt = 1100, kFrames = 3000;
    for (int f = 0; f < kFrames; ++f) {
        if (f == kSaveAt) {
            ASSERT_EQ(m.match.Save(saved.data(), saved.size()), ZELVANS_OK);
        }
        m.Step(one.Next(), two.Next());
        twin.Step(twinOne.Next(), twinTwo.Next());
        hashes.push_back(m.match.Hash());
        fistX.push_back(m.p1.model->obbs[1]->corners[0].x);
        ASSERT_EQ(twin.match.Hash(), hashes.back()) << "same inputs, frame " << f;
    }
    // The inputs walk, punch, sweep, block and trade blows.
    EXPECT_GE(m.Count(MOVE_EVENT_HIT), 4);
    EXPECT_GE(m.Count(MOVE_EVENT_BLOCK), 1);
    EXPECT_GE(m.Count(MOVE_EVENT_KO), 1);
    EXPECT_GE(m.Count(MOVE_EVENT_TIME_OVER), 1);
    EXPECT_GE(m.Count(MOVE_EVENT_THROW), 3);
    EXPECT_GE(m.Count(MOVE_EVENT_THROW_ESCAPE), 1);
    int cancels = 0;
    for (const ZelvansMoveEvent& e : m.events)
        cancels += e.kind == MOVE_EVENT_TRANSITION && e.cause == MOVE_CAUSE_CANCEL;
    EXPECT_GE(cancels, 1);
    ASSERT_EQ(m.match.Load(saved.data(), saved.size()), ZELVANS_OK);
    one = Controller{11, kLeft};
    two = Controller{99, kRight};
    for (int f = 0; f < kSaveAt; ++f) {
        one.Next();
        two.Next();
    }
    for (int f = kSaveAt; f < kFrames; ++f) {
        m.Step(one.Next(), two.Next());
        ASSERT_EQ(m.match.Hash(), hashes[f]) << "frame " << f;
        ASSERT_EQ(m.p1.model->obbs[1]->corners[0].x, fistX[f]) << "frame " << f;
    }
}

TEST(MoveRules, LoadRefusesBytesThatAreNoStateOfTheMatch) {
    Graph g1, g2;
    Match m(g1.d, g2.d);
    m.Step(Hold(0, MOVE_BUTTON_LP));
    std::vector<std::uint8_t> saved(m.match.SaveSize());
    ASSERT_EQ(m.match.Save(saved.data(), saved.size()), ZELVANS_OK);
    const std::uint64_t before = m.match.Hash();
    EXPECT_EQ(m.match.Save(saved.data(), saved.size() - 1), ZELVANS_FAIL);
    EXPECT_EQ(m.match.Load(saved.data(), saved.size() - 1), ZELVANS_FAIL);
    std::vector<std::uint8_t> bad = saved;
    bad[0] = 'X';
    EXPECT_EQ(m.match.Load(bad.data(), bad.size()), ZELVANS_FAIL);
    // The mark and the match's own fields come first: 24 bytes.
    constexpr std::size_t kP1Move = 24, kP1Frame = 28;
    bad = saved;
    bad[kP1Move] = 200;
    EXPECT_EQ(m.match.Load(bad.data(), bad.size()), ZELVANS_FAIL);
    bad = saved;
    bad[kP1Frame + 2] = 0x7F;  // far past the end of its move
    EXPECT_EQ(m.match.Load(bad.data(), bad.size()), ZELVANS_FAIL);
    EXPECT_EQ(m.match.Hash(), before);
    EXPECT_EQ(m.match.Load(saved.data(), saved.size()), ZELVANS_OK);
    EXPECT_EQ(m.match.Hash(), before);
}

TEST(MoveRules, CreateRefusesGraphsThatCannotPlay) {
    Graph g1, g2;
    Fighter a, b;
    ASSERT_EQ(a.Compile(*g1.d.doc), ZELVANS_OK);
    CZelvansMatch match;
    EXPECT_EQ(match.Create(&a.graph, &a.graph, nullptr), ZELVANS_FAIL);  // one model for both
    EXPECT_EQ(match.Create(&a.graph, &b.graph, nullptr), ZELVANS_FAIL);  // b not compiled
    EXPECT_EQ(match.Step({}, {}), ZELVANS_FAIL);
    ASSERT_EQ(b.Compile(*g2.d.doc), ZELVANS_OK);
    b.model->timer = nullptr;
    EXPECT_EQ(match.Create(&a.graph, &b.graph, nullptr), ZELVANS_FAIL);  // no clock
    b.model->timer = b.timer.get();
    const ZelvansMatchSettings endless = movetest::Settings(INFINITY, 0, 0);
    EXPECT_EQ(match.Create(&a.graph, &b.graph, &endless), ZELVANS_FAIL);
    EXPECT_EQ(match.Create(&a.graph, &b.graph, nullptr), ZELVANS_OK);
}

// --- The fight's rules in play, on small graphs.

TEST(FightRules, HitstunBlockstunAndHitstopLastTheirFrames) {
    for (bool guard : {false, true}) {
        Graph g1, g2;
        g1.d[g1.punch].rules.hitstunFrames = 12;
        g1.d[g1.punch].rules.blockstunFrames = 7;
        g1.d[g1.punch].rules.hitstopFrames = 5;
        Match m(g1.d, g2.d);
        const std::uint8_t p2 = guard ? kRight : 0;
        m.Step(Hold(0, MOVE_BUTTON_LP), Hold(p2));
        for (int f = 1; f <= 18; ++f) m.Step(Hold(), Hold(p2));  // contact on the punch's frame 18
        ASSERT_EQ(m.Count(guard ? MOVE_EVENT_BLOCK : MOVE_EVENT_HIT), 1);
        const auto attacker = m.Status(0), defender = m.Status(1);
        EXPECT_EQ(m.match.HitstopLeft(), 5);
        EXPECT_EQ(defender.stunFrames, guard ? 7 : 12);
        // Frozen: neither fighter's frame moves, and a press still enters the buffer.
        for (int f = 0; f < 5; ++f) m.Step(Hold(), Hold());
        EXPECT_EQ(m.Status(0).frame, attacker.frame);
        EXPECT_EQ(m.Status(1).frame, defender.frame);
        EXPECT_EQ(m.Status(1).stunFrames, defender.stunFrames);
        const int stun = guard ? 7 : 12;
        for (int f = 1; f < stun; ++f) m.Step(Hold(), Hold(0, MOVE_BUTTON_LP));
        EXPECT_NE(m.Status(1).move, g2.idle) << "still in its reaction";
        m.Step(Hold(), Hold());  // the stun ends: the reaction is cut
        EXPECT_EQ(m.Status(1).move, g2.idle);
        EXPECT_EQ(m.Status(1).stunFrames, 0);
    }
}

// A punch whose recovery cancels into itself, with a long hitstun: every
// press lands while the defender is still stunned.
struct ComboGraph : Graph {
    ComboGraph() {
        d[punch].pushbackSide = 0;
        d[punch].rules.hitstunFrames = 40;
        d.Line(punch, punch, 0, kLP, 60);  // from frame 24: after the punch's active frames
    }
};

// A stun longer than the Hit move holds its last frame, and the state saved
// then loads back.
TEST(FightRules, AStunOutlastingItsReactionHoldsItAndSavesAndLoads) {
    Graph g1, g2;
    g1.d[g1.punch].rules.hitstunFrames = 50;  // HitStand lasts 30 frames
    Match m(g1.d, g2.d);
    m.Step(Hold(0, MOVE_BUTTON_LP));
    for (int f = 1; f <= 18 + 40; ++f) m.Step();
    ASSERT_EQ(m.Status(1).move, g2.hitStand);
    EXPECT_EQ(m.Status(1).frame, 30);
    std::vector<std::uint8_t> saved(m.match.SaveSize());
    ASSERT_EQ(m.match.Save(saved.data(), saved.size()), ZELVANS_OK);
    EXPECT_EQ(m.match.Load(saved.data(), saved.size()), ZELVANS_OK);
    for (int f = 0; f < 10; ++f) m.Step();
    EXPECT_EQ(m.Status(1).move, g2.idle);
}

TEST(FightRules, CombosCountScaleToTheirFloorAndEnd) {
    ComboGraph g1;
    Graph g2;
    g1.d.doc->character.scalingSteps = 3;
    g1.d.doc->character.damageScaling[0] = 100;
    g1.d.doc->character.damageScaling[1] = 80;
    g1.d.doc->character.damageScaling[2] = 10;
    g1.d.doc->character.scalingFloor = 50;
    g1.d.doc->character.stunDecay = 10;
    Match m(g1.d, g2.d, movetest::Settings(1000, movetest::kDistance, 0.5f));
    std::vector<ZelvansMoveEvent> hits;
    for (int f = 0; f < 400; ++f) {
        m.Step(Hold(0, f % 24 == 0 ? MOVE_BUTTON_LP : 0));
        for (unsigned i = 0; i < m.match.NumEvents(); ++i)
            if (m.match.Events()[i].kind == MOVE_EVENT_HIT) hits.push_back(m.match.Events()[i]);
    }
    ASSERT_GE(hits.size(), 5u);
    // 40, 30, 20 then 10 frames of stun: the fourth hit lands after the combo ended.
    const std::uint16_t combos[] = {1, 2, 3, 1, 2};
    const float damages[] = {10.0f, 8.0f, 5.0f, 10.0f, 8.0f};  // 10 % is under the 50 % floor
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hits[i].combo, combos[i]) << i;
        EXPECT_FLOAT_EQ(hits[i].damage, damages[i]) << i;
    }
}

TEST(FightRules, TheJabLoopEndsWithinAFewHits) {
    ComboGraph g1;
    g1.d[g1.punch].rules.hitstunFrames = 30;  // 6 frames more than the loop needs
    Graph g2;
    Match m(g1.d, g2.d, movetest::Settings(1000, movetest::kDistance, 0.5f));
    int longest = 0;
    for (int f = 0; f < 1200; ++f) {
        m.Step(Hold(kRight, f % 24 == 0 ? MOVE_BUTTON_LP : 0));
        longest = std::max<int>(longest, m.Status(1).combo);
    }
    EXPECT_GE(m.Count(MOVE_EVENT_HIT), 20);
    EXPECT_GE(longest, 2);
    // The default decay takes 2 frames off per earlier hit: 30, 28, 26, 24, then too short.
    EXPECT_LE(longest, 4);
}

TEST(FightRules, PushBoxesNeverOverlapAndWalkingPushesTheOpponentSlowly) {
    Graph g1, g2;
    g1.d[g1.walk].translation[0] = 1.0f;  // a unit per 30 frames
    g1.d.doc->character.pushWidth = 0.6f;
    g2.d.doc->character.pushWidth = 0.4f;
    Match m(g1.d, g2.d, movetest::Settings(0, 1.0f, 0));
    const float p2Start = m.Status(1).position.x;
    for (int f = 0; f < 90; ++f) {
        m.Step(Hold(kRight));
        EXPECT_GE(m.Status(1).position.x - m.Status(0).position.x, 0.5f - 1e-4f) << f;
    }
    // Half the walk's push goes to each: P2 gives way at half the walking speed.
    const float pushed = m.Status(1).position.x - p2Start;
    EXPECT_GT(pushed, 0.5f);
    EXPECT_LT(pushed, 1.5f);
}

TEST(FightRules, WallsStopFightersAndCornerPushbackMovesTheAttacker) {
    Graph g1, g2;
    g2.d[g2.walk].translation[0] = 1.0f;
    ZelvansMatchSettings settings = movetest::Settings(0, movetest::kDistance, 0.5f);
    settings.stageWidth = 6.0f;  // walls at -3 and +3
    Match m(g1.d, g2.d, settings);
    // P2 walks forward for ten seconds, pushing P1 into the left wall.
    for (int f = 0; f < 600; ++f) m.Step(Hold(), Hold(kLeft));
    EXPECT_FLOAT_EQ(m.Status(0).position.x, -3.0f + 0.25f);
    EXPECT_FLOAT_EQ(m.Status(1).position.x, -3.0f + 0.75f);

    // P1 walks P2 into the right corner and punches: P2 cannot go back, so P1 does.
    Graph a, b;
    a.d[a.walk].translation[0] = 1.0f;
    settings.bodyWidth = 1.5f;  // the fist reaches into the body from here
    Match corner(a.d, b.d, settings);
    for (int f = 0; f < 300; ++f) corner.Step(Hold(kRight));
    EXPECT_NEAR(corner.Status(1).position.x, 3.0f - 0.75f, 1e-4f);
    const float attackerBefore = corner.Status(0).position.x;
    for (int f = 0; f < 40; ++f) corner.Step(Hold(0, f == 0 ? MOVE_BUTTON_LP : 0));
    ASSERT_EQ(corner.Count(MOVE_EVENT_HIT), 1);
    EXPECT_NEAR(corner.Status(1).position.x, 3.0f - 0.75f, 1e-4f);
    EXPECT_NEAR(corner.Status(0).position.x, attackerBefore - 1.2f, 1e-4f);  // the whole pushback
}

TEST(FightRules, TheStickIsObeyed) {
    Graph g1, g2;
    g1.d[g1.walk].translation[0] = 1.0f;
    g1.d[g1.walk].animationLength = 1000;  // a long walk cycle
    Match m(g1.d, g2.d, movetest::Settings(0, 10.0f, 0.5f));
    for (int f = 0; f < 10; ++f) m.Step(Hold(kRight));
    ASSERT_EQ(m.Status(0).move, g1.walk);
    m.Step(Hold());  // let go: the walk stops that frame
    EXPECT_EQ(m.Status(0).move, g1.idle);
    const float x = m.Status(0).position.x;
    m.Step(Hold());
    EXPECT_FLOAT_EQ(m.Status(0).position.x, x);
    // Releasing down stands up; holding down-back keeps the crouch.
    for (int f = 0; f < 5; ++f) m.Step(Hold(kDown | kLeft));
    ASSERT_EQ(m.Status(0).move, g1.crouch);
    m.Step(Hold(kLeft));
    EXPECT_EQ(m.Status(0).move, g1.idle);

    // A designer can turn the rule off for a state: the walk plays to its end.
    Graph g3, g4;
    g3.d[g3.walk].rules.releaseEnds = 0;
    Match free(g3.d, g4.d, movetest::Settings(0, 10.0f, 0.5f));
    for (int f = 0; f < 5; ++f) free.Step(Hold(kRight));
    for (int f = 0; f < 10; ++f) free.Step(Hold());
    EXPECT_EQ(free.Status(0).move, g3.walk);
}

TEST(FightRules, FightersTurnWhenTheyCross) {
    Graph g1, g2;
    const int dash = g1.d.State("Dash", MOVE_TYPE_MOVEMENT, 16);  // one frame, 3 units forward
    g1.d[dash].translation[0] = 3.0f;
    g1.d.Line(g1.idle, dash, 0, kRP);
    g1.d.Line(dash, g1.idle, 0, 0);
    Match m(g1.d, g2.d, movetest::Settings(0, 1.0f, 0.2f));
    m.Step(Hold(0, MOVE_BUTTON_RP));
    m.Step();
    m.Step();
    EXPECT_GT(m.Status(0).position.x, m.Status(1).position.x);
    EXPECT_EQ(m.Status(0).facingRight, 0);
    EXPECT_EQ(m.Status(1).facingRight, 1);
}

TEST(FightRules, TimeOverDrawsAndMatchesEnd) {
    struct Case {
        float p1Damage;  // dealt to P2 once
        int expectedRoundWinner;
    };
    for (const Case c : {Case{10.0f, 0}, Case{0.0f, MOVE_DRAW}}) {
        Graph g1, g2;
        g1.d[g1.punch].attackDamage = c.p1Damage;
        ZelvansMatchSettings settings = movetest::Settings(0, movetest::kDistance, 0.5f);
        settings.roundFrames = 100;
        settings.roundsToWin = 2;
        Match m(g1.d, g2.d, settings);
        m.Step(Hold(0, MOVE_BUTTON_LP));
        for (int f = 1; f < 100; ++f) m.Step();
        ASSERT_EQ(m.Count(MOVE_EVENT_TIME_OVER), 1);
        EXPECT_TRUE(m.match.Over());
        const ZelvansMoveEvent& end =
            m.events.back().kind == MOVE_EVENT_ROUND_END ? m.events.back() : m.events[0];
        EXPECT_EQ(end.kind, MOVE_EVENT_ROUND_END);
        EXPECT_EQ(end.player, c.expectedRoundWinner);
        // The round's end plays out, then the next round starts from the start.
        for (int f = 0; f < 150; ++f) m.Step();
        EXPECT_EQ(m.Count(MOVE_EVENT_ROUND_START), 1);
        EXPECT_EQ(m.match.Round(), 2);
        EXPECT_FALSE(m.match.Over());
        EXPECT_FLOAT_EQ(m.Status(1).health, 100.0f);
        EXPECT_EQ(m.match.TimeLeft(), 100);
        // Round 2 times out alike; the second win ends the match (a draw
        // counts for both, so two draws are a drawn match).
        m.Step(Hold(0, MOVE_BUTTON_LP));
        for (int f = 1; f < 100 + 200; ++f) m.Step();
        EXPECT_TRUE(m.match.MatchOver());
        EXPECT_EQ(m.match.Winner(), c.expectedRoundWinner);
        EXPECT_EQ(m.Count(MOVE_EVENT_MATCH_END), 1);
        EXPECT_EQ(m.Count(MOVE_EVENT_ROUND_START), 1) << "no round after the match's end";
    }
}

TEST(FightRules, AKnockOutTwoOutOfThree) {
    Graph g1, g2;
    g1.d[g1.punch].attackDamage = 100;
    Match m(g1.d, g2.d);
    for (int round = 1; round <= 2; ++round) {
        m.Step(Hold(0, MOVE_BUTTON_LP));
        for (int f = 0; f < 200; ++f) m.Step();
    }
    EXPECT_EQ(m.Count(MOVE_EVENT_KO), 2);
    EXPECT_TRUE(m.match.MatchOver());
    EXPECT_EQ(m.match.Winner(), 0);
    EXPECT_EQ(m.Status(0).roundsWon, 2);
}

TEST(FightRules, AMovesTranslationIsCompletedAtItsEnd) {
    // A one-frame move of -30 moves -30; a 16 ms step is shown for one frame only.
    Graph g1, g2;
    const int step = g1.d.State("Step", MOVE_TYPE_MOVEMENT, 16);
    g1.d[step].translation[0] = -3.0f;
    g1.d.Line(g1.idle, step, 0, kRP);
    g1.d.Line(step, g1.idle, 0, 0);
    Match m(g1.d, g2.d, movetest::Settings(0, 4.0f, 0.5f));
    const float x = m.Status(0).position.x;
    m.Step(Hold(0, MOVE_BUTTON_RP));
    m.Step();
    EXPECT_EQ(m.Status(0).move, g1.idle);
    EXPECT_NEAR(m.Status(0).position.x, x - 3.0f, 1e-4f);
}

TEST(FightRules, WithoutAHitMoveTheDefenderActsWhenItsStunEnds) {
    Doc d;
    const int idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 1000);
    const int punch = d.State("Punch", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
    d[punch].attackArea = MOVE_AREA_MID;
    d[punch].rules.hitstunFrames = 6;
    d.Line(idle, punch, 0, kLP);
    Doc d2;
    const int idle2 = d2.State("Idle", MOVE_TYPE_MOVEMENT, 2000);  // its ending frame is far off
    const int jab = d2.State("Jab", MOVE_TYPE_ATTACK, 500, 30, 20, 50);
    d2.Line(idle2, jab, 0, kLP);
    Match m(d, d2);
    m.Step(Hold(0, MOVE_BUTTON_LP));
    for (int f = 1; f <= 18; ++f) m.Step();
    ASSERT_EQ(m.Count(MOVE_EVENT_HIT), 1);
    for (int f = 1; f < 6; ++f) m.Step(Hold(), Hold(0, f % 2 ? MOVE_BUTTON_LP : 0));
    EXPECT_EQ(m.Status(1).move, idle2);
    m.Step();  // the stun ends
    m.Step(Hold(), Hold(0, MOVE_BUTTON_LP));
    EXPECT_EQ(m.Status(1).move, jab);
}

}  // namespace

namespace {

int HitBoxesOn(const CZelvansModelAnimated& model) {
    int n = 0;
    for (const CZelvansOBB* box : model.obbs)
        n += box != nullptr && box->secondJointIndex == MOVE_HIT_BOX_KEY;
    return n;
}

zelvans::fsm::FsmBox JointBox(std::uint8_t joint, float size, float y, float z) {
    return zelvans::fsm::FsmBox{joint, size, size, size, {0.0f, y, z}};
}

}  // namespace

TEST(FightRules, AuthoredHitBoxesAreOnTheModelExactlyOnTheActiveFrames) {
    Graph g1, g2;
    auto& rules = g1.d[g1.punch].rules;
    rules.numHitBoxes = 1;
    rules.hitBoxes[0] = JointBox(1, 0.3f, -0.15f, 0.0f);  // around the fist
    Match m(g1.d, g2.d);
    std::vector<std::uint8_t> save(m.match.SaveSize());
    m.Step(Hold(0, MOVE_BUTTON_LP));
    for (int frame = 1; frame < 40; ++frame) {
        const bool active = m.Status(0).phase == MOVE_PHASE_ACTIVE;
        EXPECT_EQ(HitBoxesOn(*m.p1.model), active ? 1 : 0) << "frame " << frame;
        if (frame == 20) {
            ASSERT_EQ(m.match.Save(save.data(), save.size()), ZELVANS_OK);
        }
        m.Step();
    }
    EXPECT_EQ(m.Count(MOVE_EVENT_HIT), 1) << "the fist's hit box touches the body";
    ASSERT_EQ(m.match.Load(save.data(), save.size()), ZELVANS_OK);
    EXPECT_EQ(HitBoxesOn(*m.p1.model), 1) << "a load puts back the boxes of its frame";
}

TEST(FightRules, OnlyTheAuthoredBoxesTouch) {
    const struct {
        const char* what;
        zelvans::fsm::FsmBox hit;  // on P1's punch
        int hurtBoxes;             // on P2: 0 keeps the model's boxes
        zelvans::fsm::FsmBox hurt;
        int hits;
    } cases[] = {
        {"a hit box at the fist", JointBox(1, 0.3f, -0.15f, 0.0f), 0, {}, 1},
        {"a hit box behind the fighter", JointBox(1, 0.3f, -0.15f, -3.0f), 0, {}, 0},
        {"a hurt box above the fist's reach", JointBox(1, 0.3f, -0.15f, 0.0f), 1,
         JointBox(0, 0.5f, 3.0f, 0.0f), 0},
        {"a hurt box in the fist's way", JointBox(1, 0.3f, -0.15f, 0.0f), 1, JointBox(0, 0.8f, 0.6f, 0.0f),
         1},
    };
    for (const auto& c : cases) {
        Graph g1, g2;
        g1.d[g1.punch].rules.numHitBoxes = 1;
        g1.d[g1.punch].rules.hitBoxes[0] = c.hit;
        g2.d.doc->character.numHurtBoxes = static_cast<std::uint8_t>(c.hurtBoxes);
        g2.d.doc->character.hurtBoxes[0] = c.hurt;
        Match m(g1.d, g2.d);
        if (c.hurtBoxes > 0) {
            EXPECT_EQ(m.p2.model->numOBBs, 1) << c.what << ": the model's boxes are replaced";
        }
        m.Step(Hold(0, MOVE_BUTTON_LP));
        for (int f = 0; f < 40; ++f) m.Step();
        EXPECT_EQ(m.Count(MOVE_EVENT_HIT), c.hits) << c.what;
    }
}

TEST(FightRules, AModelWithoutBoxesGetsACubeOnEveryJoint) {
    Graph g1, g2;
    Fighter bare1, bare2;
    for (Fighter* f : {&bare1, &bare2}) {
        f->model->RemoveOBB(0, 0);
        f->model->RemoveOBB(1, 1);
    }
    ASSERT_EQ(bare1.Compile(*g1.d.doc), ZELVANS_OK);
    ASSERT_EQ(bare2.Compile(*g2.d.doc), ZELVANS_OK);
    CZelvansMatch match;
    const ZelvansMatchSettings prop = movetest::Settings(0, movetest::kDistance, 0.5f);
    ASSERT_EQ(match.Create(&bare1.graph, &bare2.graph, &prop), ZELVANS_OK);
    EXPECT_EQ(bare1.model->numOBBs, 2);
    EXPECT_EQ(bare2.model->numOBBs, 2);
}

// A knockdown plays whole, is never hit, leads to its get-up, and the get-up's
// invincible frames are not hit either; a KO falls into the knockdown and stays.
TEST(FightRules, KnockdownsPlayWholeAndWakeUpIsInvincible) {
    Graph g1, g2;
    for (Graph* g : {&g1, &g2}) {
        const int down = g->d.State("Down", MOVE_TYPE_HIT, 500);  // 30 frames
        const int getUp = g->d.State("GetUp", MOVE_TYPE_MOVEMENT, 300);
        g->d[down].rules.knockdown = 1;
        g->d[getUp].rules.invincibleFirst = 0;
        g->d[getUp].rules.invincibleLast = 17;
        g->d.Line(down, getUp, 0, 0);
        g->d.Line(getUp, g->idle, 0, 0);
        g->d[g->punch].rules.knocksDown = 1;
        g->d[g->punch].animationLength = 200;  // 12 frames: it comes again and again
        g->d[g->punch].pushbackSide = 0;       // and still reaches
    }
    Match m(g1.d, g2.d);
    ZelvansMoveInfo info{};
    ASSERT_TRUE(m.p1.graph.GetMove(static_cast<unsigned>(g1.punch), &info));
    EXPECT_EQ(info.knocksDown, 1);
    auto moveName = [&](unsigned p) {
        ZelvansMoveInfo i{};
        (p == 0 ? m.p1 : m.p2).graph.GetMove(static_cast<unsigned>(m.Status(p).move), &i);
        return std::string(i.name);
    };
    m.Step(Hold(0, MOVE_BUTTON_LP));
    while (m.Count(MOVE_EVENT_HIT) == 0 && m.Status(0).frame < 40) m.Step();
    ASSERT_EQ(moveName(1), "Down");
    // Punches keep coming; none lands on the fighter on the ground or getting up.
    int downFrames = 0, getUpFrames = 0;
    for (int f = 0; f < 60 && moveName(1) != "Idle"; ++f) {
        downFrames += moveName(1) == "Down";
        getUpFrames += moveName(1) == "GetUp";
        m.Step(Hold(0, f % 2 ? 0 : MOVE_BUTTON_LP));
    }
    EXPECT_EQ(downFrames, 30);
    EXPECT_EQ(m.Count(MOVE_EVENT_HIT), 1) << "no hit on the ground or in the get-up's invincible frames";
    EXPECT_GT(getUpFrames, 0);

    // A KO goes down in the knockdown and stays there until the next round.
    Graph k1, k2;
    const int down = k2.d.State("Down", MOVE_TYPE_HIT, 500);
    k2.d[down].rules.knockdown = 1;
    Match ko(k1.d, k2.d, movetest::Settings(10, movetest::kDistance, 0.5f));
    ko.Step(Hold(0, MOVE_BUTTON_LP));
    for (int f = 0; f < 100; ++f) ko.Step();
    ASSERT_EQ(ko.Count(MOVE_EVENT_KO), 1);
    EXPECT_EQ(ko.Status(1).move, down);
    EXPECT_EQ(ko.Status(1).frame, 30) << "held on its last frame";
}
