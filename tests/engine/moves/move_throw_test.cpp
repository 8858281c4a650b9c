// Throws on small graphs: reach, who can be thrown, the paired moves and the
// hold, the damage frame, the escape window and two throws on one frame.
#include <gtest/gtest.h>
#include <zelvans/moves.h>
#include <zelvans/result.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "moves_fixture.h"

namespace {

using movetest::Doc;
using movetest::Fighter;
using movetest::Hold;
using movetest::Match;

constexpr std::uint32_t kB = zelvans::fsm::kJoyBack, kU = zelvans::fsm::kJoyUp;
constexpr std::uint32_t kLP = zelvans::fsm::kButtonLP, kLK = zelvans::fsm::kButtonLK;
constexpr std::uint8_t kThrowPress = MOVE_BUTTON_LP | MOVE_BUTTON_LK;
constexpr std::uint8_t kRight = MOVE_INPUT_RIGHT, kLeft = MOVE_INPUT_LEFT;

// Idle (guards High/Mid with back held), Guard (back), Hop (up: airborne),
// Punch (LP, 100 frames of stun on hit and block), Throw (LP+LK: active on
// frames 6 to 11, reach 2.5, 12 damage on frame 30, knocks down), the
// victim's Thrown move, the standing Hit and Block, and a Knockdown.
struct ThrowGraph {
    Doc d;
    int idle, guard, hop, punch, throwing, hit, block, thrown, down;

    ThrowGraph() {
        idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
        d[idle].blockingCapability = MOVE_BLOCKING_HIGH_MID;
        guard = d.State("Guard", MOVE_TYPE_MOVEMENT, 500);
        d[guard].blockingCapability = MOVE_BLOCKING_HIGH_MID;
        hop = d.State("Hop", MOVE_TYPE_MOVEMENT, 1000);
        d[hop].translation[2] = 1.0f;
        d[hop].rules.releaseEnds = 0;
        punch = d.State("Punch", MOVE_TYPE_ATTACK, 1000, 30, 20, 50);
        d[punch].attackArea = MOVE_AREA_MID;
        d[punch].attackDamage = 5;
        d[punch].rules.hitstunFrames = 100;
        d[punch].rules.blockstunFrames = 100;
        throwing = d.State("Throw", MOVE_TYPE_ATTACK, 1000, 10, 10, 80);
        d[throwing].attackArea = MOVE_AREA_MID;
        d[throwing].attackDamage = 12;
        d[throwing].translation[0] = 1.0f;  // carries the victim forward
        d[throwing].rules.throwReach = 2.5f;
        std::strcpy(d[throwing].rules.throwVictim, "Thrown");
        d[throwing].rules.throwDamageFrame = 30;
        d[throwing].rules.knocksDown = 1;
        hit = d.State("Hit", MOVE_TYPE_HIT, 500);
        block = d.State("Block", MOVE_TYPE_BLOCK, 400);
        d[block].blockingCapability = MOVE_BLOCKING_HIGH_MID;
        thrown = d.State("Thrown", MOVE_TYPE_HIT, 1000);
        down = d.State("Down", MOVE_TYPE_HIT, 500);
        d[down].rules.knockdown = 1;
        d.doc->character.throwEscapeFrames = 8;
        d.Line(idle, throwing, 0, kLP | kLK);
        d.Line(idle, punch, 0, kLP);
        d.Line(idle, guard, kB, 0);
        d.Line(idle, hop, kU, 0);
        d.Line(guard, idle, 0, 0);
        d.Line(hop, idle, 0, 0);
    }
};

// Until the first fighter's throw has passed its active frames (step 12).
void StepThroughTheThrowsReach(Match& m, ZelvansMoveInput second) {
    for (int step = 2; step <= 12; ++step) m.Step({}, second);
}

TEST(Throws, TakeOnlyAGroundedUnstunnedOpponentInReachAndCannotBeBlocked) {
    struct Case {
        const char* what;
        float distance;
        int setUp;  // 0 none, 1 the thrower's punch hits first, 2 the victim blocks it
        ZelvansMoveInput victim;
        bool thrown;
    };
    const Case cases[] = {
        {"standing in reach", 2.0f, 0, {}, true},
        {"guarding: a throw cannot be blocked", 2.0f, 0, Hold(kRight), true},
        {"just in reach (the throw steps 0.1 in by its first active frame)", 2.55f, 0, {}, true},
        {"out of reach", 2.8f, 0, {}, false},
        {"hopping: in the air", 2.0f, 0, Hold(MOVE_INPUT_UP), false},
        {"in hitstun", 2.0f, 1, {}, false},
        {"in blockstun", 2.0f, 2, Hold(kRight), false},
    };
    for (const Case& c : cases) {
        ThrowGraph g1, g2;
        Match m(g1.d, g2.d, movetest::Settings(0, c.distance, 0.5f));
        if (c.setUp != 0) {
            m.Step(Hold(0, MOVE_BUTTON_LP), c.victim);
            while (m.Status(0).move == g1.punch) m.Step({}, c.victim);
            ASSERT_GT(m.Status(1).stunFrames, 20) << c.what;
            ASSERT_EQ(m.Count(c.setUp == 1 ? MOVE_EVENT_HIT : MOVE_EVENT_BLOCK), 1) << c.what;
        }
        m.Step(Hold(0, kThrowPress), c.victim);
        ASSERT_EQ(m.Status(0).move, g1.throwing) << c.what;
        StepThroughTheThrowsReach(m, c.victim);
        EXPECT_EQ(m.Count(MOVE_EVENT_THROW), c.thrown ? 1 : 0) << c.what;
        EXPECT_EQ(m.Status(1).move == g2.thrown, c.thrown) << c.what;
        EXPECT_EQ(m.Count(MOVE_EVENT_BLOCK), c.setUp == 2 ? 1 : 0) << c.what;
    }
}

TEST(Throws, PairedMovesHoldTheFightersTogetherAndTheDamageLandsOnItsFrame) {
    ThrowGraph g1, g2;
    Match m(g1.d, g2.d);
    m.Step(Hold(0, kThrowPress));
    for (int step = 2; step <= 6; ++step) m.Step();
    ASSERT_EQ(m.Count(MOVE_EVENT_THROW), 0);
    m.Step();  // step 7: frame 6, the first active frame
    ASSERT_EQ(m.Count(MOVE_EVENT_THROW), 1);
    EXPECT_EQ(m.events.back().toMove, g2.thrown) << "the victim enters the move the throw names";
    EXPECT_EQ(m.Status(1).move, g2.thrown);
    const float gap = m.Gap(), startX = m.Status(0).position.x;
    // Held at the gap it was taken at while the thrower walks forward; the
    // damage lands on the throw's frame 30 (step 31), once.
    for (int step = 8; step <= 60; ++step) {
        m.Step(Hold(kLeft), Hold(kLeft | MOVE_INPUT_UP));  // held fighters obey no stick
        ASSERT_EQ(m.Status(1).move, g2.thrown) << step;
        ASSERT_FLOAT_EQ(m.Gap(), gap) << step;
        EXPECT_EQ(m.Status(1).health, step < 31 ? 100.0f : 88.0f) << step;
    }
    EXPECT_GT(m.Status(0).position.x, startX + 0.8f);
    EXPECT_EQ(m.Count(MOVE_EVENT_HIT), 1);
    EXPECT_EQ(m.Count(MOVE_EVENT_BLOCK), 0);
    // The throw's end lets go: the victim goes down and gets up free.
    while (m.Status(0).move == g1.throwing) m.Step();
    EXPECT_EQ(m.Status(1).move, g2.down);
    for (int f = 0; f < 40; ++f) m.Step();
    EXPECT_EQ(m.Status(1).move, g2.idle);
    EXPECT_EQ(m.Count(MOVE_EVENT_THROW_ESCAPE), 0);

    // Time runs out during the hold: the throw plays out, its damage does not land.
    ThrowGraph g3, g4;
    ZelvansMatchSettings timedSettings = movetest::Settings(0, movetest::kDistance, 0.5f);
    timedSettings.roundFrames = 20;
    Match timed(g3.d, g4.d, timedSettings);
    timed.Step(Hold(0, kThrowPress));
    for (int step = 2; step <= 61; ++step) timed.Step();
    EXPECT_EQ(timed.Count(MOVE_EVENT_THROW), 1);
    EXPECT_EQ(timed.Count(MOVE_EVENT_TIME_OVER), 1);
    EXPECT_EQ(timed.Count(MOVE_EVENT_HIT), 0);
    EXPECT_EQ(timed.Status(1).health, 100.0f);
}

TEST(Throws, TheVictimsThrowCommandInsideTheWindowBreaksTheThrow) {
    // The throw takes on step 7; an 8-frame window: presses on steps 8 to 15 escape.
    for (int pressAt : {8, 12, 15, 16, 20}) {
        ThrowGraph g1, g2;
        Match m(g1.d, g2.d);
        const float gapBefore = m.Gap();
        m.Step(Hold(0, kThrowPress));
        for (int step = 2; step <= 30; ++step) m.Step({}, Hold(0, step == pressAt ? kThrowPress : 0));
        const bool escaped = pressAt <= 15;
        EXPECT_EQ(m.Count(MOVE_EVENT_THROW), 1) << pressAt;
        EXPECT_EQ(m.Count(MOVE_EVENT_THROW_ESCAPE), escaped ? 1 : 0) << pressAt;
        if (!escaped) continue;
        EXPECT_EQ(m.Status(1).health, 100.0f) << pressAt;
        EXPECT_EQ(m.Status(0).move, g1.idle) << pressAt;
        EXPECT_EQ(m.Status(1).move, g2.idle) << pressAt;
        EXPECT_GT(m.Gap(), gapBefore + 0.5f) << "pushed apart, " << pressAt;
        for (const ZelvansMoveEvent& e : m.events) {
            if (e.kind == MOVE_EVENT_THROW_ESCAPE) {
                EXPECT_EQ(e.player, 1) << pressAt;
            }
        }
    }
    // Pressed too late, the throw goes on and lands.
    ThrowGraph g1, g2;
    Match m(g1.d, g2.d);
    m.Step(Hold(0, kThrowPress));
    for (int step = 2; step <= 31; ++step) m.Step({}, Hold(0, step == 16 ? kThrowPress : 0));
    EXPECT_EQ(m.Status(1).health, 88.0f);
}

TEST(Throws, TwoThrowsOnTheSameFrameBreakAsAnEscapeAndAStrikeBeatsAThrow) {
    ThrowGraph g1, g2;
    Match both(g1.d, g2.d);
    both.Step(Hold(0, kThrowPress), Hold(0, kThrowPress));
    for (int step = 2; step <= 12; ++step) both.Step();
    EXPECT_EQ(both.Count(MOVE_EVENT_THROW), 0);
    ASSERT_EQ(both.Count(MOVE_EVENT_THROW_ESCAPE), 1);
    for (const ZelvansMoveEvent& e : both.events) {
        if (e.kind == MOVE_EVENT_THROW_ESCAPE) {
            EXPECT_EQ(e.player, MOVE_DRAW);
        }
    }
    EXPECT_EQ(both.Status(0).health, 100.0f);
    EXPECT_EQ(both.Status(1).health, 100.0f);

    // A throw one frame ahead takes the other thrower in its startup.
    ThrowGraph g3, g4;
    Match first(g3.d, g4.d);
    first.Step(Hold(0, kThrowPress));
    first.Step({}, Hold(0, kThrowPress));
    for (int step = 3; step <= 12; ++step) first.Step();
    EXPECT_EQ(first.Count(MOVE_EVENT_THROW), 1);
    EXPECT_EQ(first.Status(1).move, g4.thrown);

    // A punch landing on the throw's first active frame wins: the thrower is in hitstun.
    ThrowGraph g5, g6;
    g6.d[g6.punch].animationLength = 400;  // active from frame 6, as the throw
    g6.d[g6.punch].startupPercentage = 20;
    Match strike(g5.d, g6.d);
    strike.Step(Hold(0, kThrowPress), Hold(0, MOVE_BUTTON_LP));
    int hitStep = 0;
    for (int step = 2; step <= 12; ++step) {
        strike.Step();
        if (hitStep == 0 && strike.Count(MOVE_EVENT_HIT) > 0) hitStep = step;
    }
    EXPECT_EQ(hitStep, 7);
    EXPECT_EQ(strike.Count(MOVE_EVENT_THROW), 0);
}

// Presses a few frames apart count as pressed together: the second part of a
// command joins the move the first part started, up to 3 frames later.
TEST(Throws, APressUpToThreeFramesLaterJoinsTheMoveItsFirstPartStarted) {
    ThrowGraph g1, g2;
    const int hopBack = g1.d.State("HopBack", MOVE_TYPE_MOVEMENT, 1000);
    g1.d[hopBack].rules.releaseEnds = 0;
    g1.d.Line(g1.idle, hopBack, kU | kB, 0);
    const struct {
        ZelvansMoveInput first, second;
        int gap;  // frames from the first input to the second
        int expected;
    } cases[] = {
        {Hold(0, MOVE_BUTTON_LP), Hold(0, MOVE_BUTTON_LK), 1, g1.throwing},
        {Hold(0, MOVE_BUTTON_LP), Hold(0, MOVE_BUTTON_LK), 3, g1.throwing},
        {Hold(0, MOVE_BUTTON_LP), Hold(0, MOVE_BUTTON_LK), 4, g1.punch},
        {Hold(0, MOVE_BUTTON_LK), Hold(0, MOVE_BUTTON_LP), 2, g1.throwing},
        {Hold(MOVE_INPUT_UP), Hold(MOVE_INPUT_UP | kLeft), 1, hopBack},
        {Hold(MOVE_INPUT_UP), Hold(MOVE_INPUT_UP | kLeft), 3, hopBack},
        {Hold(MOVE_INPUT_UP), Hold(MOVE_INPUT_UP | kLeft), 4, g1.hop},
        {Hold(kLeft), Hold(MOVE_INPUT_UP | kLeft), 2, hopBack},
    };
    for (const auto& c : cases) {
        Match m(g1.d, g2.d);
        m.Step(c.first);
        const bool held = c.first.directions != 0;
        for (int step = 1; step < c.gap; ++step) m.Step(held ? c.first : ZelvansMoveInput{});
        m.Step(c.second);
        for (int step = 0; step < 4; ++step) m.Step(held ? c.second : ZelvansMoveInput{});
        EXPECT_EQ(m.Status(0).move, c.expected) << "gap " << c.gap << ", expected move " << c.expected;
    }
}

TEST(Throws, AHoldSavesLoadsAndHashesAndBadHoldsAreRefused) {
    ThrowGraph g1, g2, g3, g4;
    Match m(g1.d, g2.d), twin(g3.d, g4.d);
    m.Step(Hold(0, kThrowPress));
    for (int step = 2; step <= 10; ++step) m.Step();
    ASSERT_EQ(m.Status(1).move, g2.thrown);
    std::vector<std::uint8_t> saved(m.match.SaveSize());
    ASSERT_EQ(m.match.Save(saved.data(), saved.size()), ZELVANS_OK);
    ASSERT_EQ(twin.match.Load(saved.data(), saved.size()), ZELVANS_OK);
    for (int step = 11; step <= 80; ++step) {
        const ZelvansMoveInput press = Hold(0, step == 12 ? kThrowPress : 0);
        m.Step({}, press);
        twin.Step({}, press);
        ASSERT_EQ(twin.match.Hash(), m.match.Hash()) << step;
    }
    EXPECT_EQ(twin.Count(MOVE_EVENT_THROW_ESCAPE), 1);

    // The second fighter's hold is the 17 bytes before its entry line, the
    // state's last 4: heldBy, heldX, heldZ, escapeLeft, throwDamage.
    const std::size_t held = saved.size() - 21;
    std::vector<std::uint8_t> bad = saved;
    bad[saved.size() - 1] = 0x40;  // an entry line past the graph's lines
    EXPECT_EQ(m.match.Load(bad.data(), bad.size()), ZELVANS_FAIL);
    bad = saved;
    bad[held] = static_cast<std::uint8_t>(g1.punch);  // a punch holds nobody
    EXPECT_EQ(m.match.Load(bad.data(), bad.size()), ZELVANS_FAIL);
    bad = saved;
    bad[held + 12] = 61;  // a window longer than any file sets
    EXPECT_EQ(m.match.Load(bad.data(), bad.size()), ZELVANS_FAIL);
    bad = saved;
    bad[held + 16] = 2;
    EXPECT_EQ(m.match.Load(bad.data(), bad.size()), ZELVANS_FAIL);
    EXPECT_EQ(m.match.Load(saved.data(), saved.size()), ZELVANS_OK);
}

TEST(Throws, CompilingRefusesThrowsThatCannotPlay) {
    struct Case {
        const char* what;
        void (*spoil)(ThrowGraph&);
        const char* problem;
    };
    const Case cases[] = {
        {"a Movement move", [](ThrowGraph& g) { g.d[g.guard].rules.throwReach = 1.0f; },
         "only an Attack with active frames can be a throw"},
        {"damage after the end", [](ThrowGraph& g) { g.d[g.throwing].rules.throwDamageFrame = 60; },
         "the throw's damage frame is past its end"},
        {"a victim move without a reach",
         [](ThrowGraph& g) { std::strcpy(g.d[g.punch].rules.throwVictim, "Thrown"); },
         "a throw's victim move and damage frame need its Throw reach"},
    };
    for (const Case& c : cases) {
        ThrowGraph g;
        c.spoil(g);
        Fighter f;
        EXPECT_EQ(f.Compile(*g.d.doc), ZELVANS_FAIL) << c.what;
        bool found = false;
        for (unsigned i = 0; i < f.graph.NumProblems(); ++i)
            found = found || std::string(f.graph.Problem(i)).find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.what;
    }
    ThrowGraph g;
    Fighter f;
    ASSERT_EQ(f.Compile(*g.d.doc), ZELVANS_OK);
    ZelvansMoveInfo info{};
    ASSERT_TRUE(f.graph.GetMove(static_cast<unsigned>(g.throwing), &info));
    EXPECT_FLOAT_EQ(info.throwReach, 2.5f);
    EXPECT_EQ(info.throwDamageFrame, 30);
    ASSERT_TRUE(f.graph.GetMove(static_cast<unsigned>(g.punch), &info));
    EXPECT_EQ(info.throwReach, 0.0f);
}

}  // namespace
