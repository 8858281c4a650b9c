// The air: jump arcs, air attacks on the arc, landing recovery, no guard in
// the air, juggles and their limit, launches, crossovers, and the airborne
// state through Save, Load and Hash.
#include <gtest/gtest.h>
#include <zelvans/moves.h>
#include <zelvans/result.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "moves_fixture.h"

namespace {

using movetest::Doc;
using movetest::Fighter;
using movetest::Hold;
using movetest::Match;

constexpr std::uint32_t kU = zelvans::fsm::kJoyUp, kD = zelvans::fsm::kJoyDown;
constexpr std::uint32_t kLP = zelvans::fsm::kButtonLP, kRP = zelvans::fsm::kButtonRP,
                        kLK = zelvans::fsm::kButtonLK;
constexpr int kArcFrames = 40;
constexpr int kLandingRecovery = 4;

// Idle (guards High/Mid), Jump (U: an arc 3 high, 4 forward, landing on
// frame 40; the move itself lasts 18 frames), AirKick (LK in the air, 12
// frames), Land (the jump's landing line, 4 frames of landing recovery),
// Punch (LP, Mid, 12 frames), Launcher (D+RP, launches 0.8 high over 90
// frames), Hit, Down (the knockdown) and GetUp.
struct AirGraph {
    Doc d;
    int idle, jump, kick, land, punch, launcher, hit, down, getUp;

    AirGraph() {
        idle = d.State("Idle", MOVE_TYPE_MOVEMENT, 500);
        d[idle].blockingCapability = 1;
        jump = d.State("Jump", MOVE_TYPE_MOVEMENT, 300);
        d[jump].blockingCapability = 1;
        d[jump].rules.jumpHeight = 3.0f;
        d[jump].rules.jumpDistance = 4.0f;
        d[jump].rules.jumpFrames = kArcFrames;
        kick = d.State("AirKick", MOVE_TYPE_ATTACK, 200, 20, 40, 40);
        land = d.State("Land", MOVE_TYPE_MOVEMENT, 200);
        punch = d.State("Punch", MOVE_TYPE_ATTACK, 200, 30, 40, 30);
        launcher = d.State("Launcher", MOVE_TYPE_ATTACK, 300, 30, 40, 30);
        d[launcher].rules.launchHeight = 0.8f;
        d[launcher].rules.launchFrames = 90;
        for (int attack : {kick, punch, launcher}) {
            d[attack].attackArea = MOVE_AREA_MID;
            d[attack].attackDamage = 5;
        }
        hit = d.State("Hit", MOVE_TYPE_HIT, 300);
        down = d.State("Down", MOVE_TYPE_HIT, 500);
        d[down].rules.knockdown = 1;
        getUp = d.State("GetUp", MOVE_TYPE_MOVEMENT, 300);
        d.Line(idle, jump, kU, 0);
        d.Line(jump, kick, 0, kLK);
        const int landing = d.Line(jump, land, 0, 0);
        d.doc->transitions[landing].landingFrames = kLandingRecovery;
        d.Line(idle, punch, 0, kLP);
        d.Line(idle, launcher, kD, kRP);
        d.Line(land, jump, kU, 0);
        d.Line(land, idle, 0, 0);
        d.Line(hit, idle, 0, 0);
        d.Line(down, getUp, 0, 0);
        d.Line(getUp, idle, 0, 0);
    }
};

// A jump lands on its arc's frame at its distance, peaking at its height,
// whether it stays in the jump (whose move ends long before) or goes to an air
// attack on the way; the landing line's recovery then holds every command.
TEST(AirRules, AJumpLandsOnItsFrameAtItsDistanceAndAnAirAttackKeepsTheArc) {
    for (bool kick : {false, true}) {
        SCOPED_TRACE(kick ? "with an air kick" : "a plain jump");
        AirGraph g1, g2;
        Match m(g1.d, g2.d, movetest::Settings(0, 10.0f, 0.5f));  // too far for the kick to touch
        const float x0 = m.Status(0).position.x, ground = m.Status(0).position.y;
        m.Step(Hold(MOVE_INPUT_UP));
        ASSERT_EQ(m.Status(0).move, g1.jump);
        ASSERT_EQ(m.Status(0).air, MOVE_AIR_JUMPING);
        float peak = 0;
        int landed = -1;
        for (int f = 1; f <= kArcFrames + 2 && landed < 0; ++f) {
            m.Step(kick && f == 10 ? Hold(0, MOVE_BUTTON_LK) : Hold());
            if (kick && f == 10) {
                EXPECT_EQ(m.Status(0).move, g1.kick);
            }
            peak = std::max(peak, m.Status(0).position.y - ground);
            if (m.Status(0).air == MOVE_AIR_GROUNDED) landed = f;
        }
        EXPECT_EQ(landed, kArcFrames);
        EXPECT_NEAR(peak, 3.0f, 1e-3f);
        EXPECT_NEAR(m.Status(0).position.x - x0, 4.0f, 1e-3f);
        EXPECT_FLOAT_EQ(m.Status(0).position.y, ground);
        EXPECT_EQ(m.Status(0).move, g1.land);
        EXPECT_EQ(m.events.back().cause, MOVE_CAUSE_LAND);
        // Landing recovery: up is refused for its frames, then obeyed.
        int refused = 0;
        for (; refused < 20; ++refused) {
            m.Step(Hold(MOVE_INPUT_UP));
            if (m.Status(0).move == g1.jump) break;
        }
        EXPECT_EQ(refused, kLandingRecovery) << "the first frame after the recovery takes the command";
    }
}

// Back held in the air is no guard: the jumping fighter is hit, falls in its
// knockdown (the graph has no juggle move) and lands in it, then gets up.
TEST(AirRules, NoGuardInTheAirAndAnAirHitFallsIntoTheKnockdown) {
    AirGraph g1, g2;
    g2.d[g2.jump].rules.jumpHeight = 0.5f;  // low enough for the punch
    g2.d[g2.jump].rules.jumpDistance = 0.0f;
    Match m(g1.d, g2.d);
    m.Step({}, Hold(MOVE_INPUT_UP));
    m.Step(Hold(0, MOVE_BUTTON_LP), Hold(MOVE_INPUT_RIGHT));  // P2 faces left: right is back
    bool juggled = false;
    for (int f = 0; f < 60 && m.Count(MOVE_EVENT_HIT) == 0; ++f) m.Step({}, Hold(MOVE_INPUT_RIGHT));
    ASSERT_EQ(m.Count(MOVE_EVENT_HIT), 1);
    EXPECT_EQ(m.Count(MOVE_EVENT_BLOCK), 0);
    EXPECT_EQ(m.Status(1).move, g2.down);
    for (int f = 0; f < 60 && m.Status(1).air != MOVE_AIR_GROUNDED; ++f) {
        juggled = juggled || m.Status(1).air == MOVE_AIR_JUGGLED;
        m.Step();
    }
    EXPECT_TRUE(juggled);
    EXPECT_EQ(m.Status(1).move, g2.down);
    EXPECT_EQ(m.Status(1).frame, 0) << "the landing starts the knockdown";
    for (int f = 0; f < 40 && m.Status(1).move == g2.down; ++f) m.Step();
    EXPECT_EQ(m.Status(1).move, g2.getUp);
}

// A launch sends the grounded defender up; punches keep hitting it in the air
// until it has taken its JuggleLimit hits (the launch counts as the first),
// then nothing touches it until it lands, in its knockdown.
TEST(AirRules, TheJuggleLimitEndsAJuggle) {
    for (int limit : {1, 2, 4}) {
        SCOPED_TRACE(limit);
        AirGraph g1, g2;
        g2.d.doc->character.juggleLimit = limit;
        Match m(g1.d, g2.d);
        m.Step(Hold(MOVE_INPUT_DOWN, MOVE_BUTTON_RP));
        ASSERT_EQ(m.Status(0).move, g1.launcher);
        for (int f = 0; f < 150 && !(m.Count(MOVE_EVENT_HIT) > 0 && m.Status(1).air == MOVE_AIR_GROUNDED);
             ++f)
            m.Step(Hold(0, f % 2 ? MOVE_BUTTON_LP : 0));
        EXPECT_EQ(m.Count(MOVE_EVENT_HIT), limit);
        int lastCombo = 0;
        for (const auto& e : m.events)
            if (e.kind == MOVE_EVENT_HIT) lastCombo = e.combo;
        EXPECT_EQ(lastCombo, limit) << "a juggle is one combo";
        EXPECT_EQ(m.Status(1).move, g2.down);
    }
}

// A forward jump carries the first fighter over the second: push boxes let it
// pass, and both turn round, so forward and back follow.
TEST(AirRules, ACrossoverTurnsBothFighters) {
    AirGraph g1, g2;
    Match m(g1.d, g2.d);
    ASSERT_EQ(m.Status(0).facingRight, 1);
    ASSERT_EQ(m.Status(1).facingRight, 0);
    m.Step(Hold(MOVE_INPUT_UP));
    for (int f = 0; f < kArcFrames + 1; ++f) m.Step();
    EXPECT_EQ(m.Status(0).air, MOVE_AIR_GROUNDED);
    EXPECT_GT(m.Status(0).position.x, m.Status(1).position.x);
    EXPECT_NEAR(m.Status(0).position.x, -1.0f + 4.0f, 1e-3f);
    EXPECT_EQ(m.Status(0).facingRight, 0);
    EXPECT_EQ(m.Status(1).facingRight, 1);
}

// Saving in the air (a jump, a launch, a juggle) and stepping on gives the
// same hashes as the run that never stopped.
TEST(AirRules, SaveLoadAndHashHoldInTheAirAndInAJuggle) {
    AirGraph g1, g2;
    Match m(g1.d, g2.d);
    auto input = [](int f, int p) {
        if (p == 1) return f == 2 ? Hold(MOVE_INPUT_UP) : Hold();
        if (f == 30) return Hold(MOVE_INPUT_DOWN, MOVE_BUTTON_RP);
        return f > 40 && f < 120 && f % 2 ? Hold(0, MOVE_BUTTON_LP) : f == 150 ? Hold(MOVE_INPUT_UP) : Hold();
    };
    constexpr int kFrames = 260;
    std::vector<std::uint64_t> hashes;
    std::vector<std::vector<std::uint8_t>> saves;
    bool seen[3][2] = {};
    for (int f = 0; f < kFrames; ++f) {
        saves.push_back(m.Save());
        m.Step(input(f, 0), input(f, 1));
        hashes.push_back(m.match.Hash());
        for (unsigned p = 0; p < 2; ++p) seen[m.Status(p).air][p] = true;
    }
    EXPECT_TRUE(seen[MOVE_AIR_JUMPING][0] && seen[MOVE_AIR_JUMPING][1]);
    EXPECT_TRUE(seen[MOVE_AIR_JUGGLED][1]);
    for (int k : {3, 20, 35, 45, 70, 160, 175}) {
        SCOPED_TRACE(k);
        ASSERT_EQ(m.match.Load(saves[static_cast<std::size_t>(k)].data(), saves[0].size()), ZELVANS_OK);
        for (int f = k; f < kFrames; ++f) {
            m.Step(input(f, 0), input(f, 1));
            ASSERT_EQ(m.match.Hash(), hashes[static_cast<std::size_t>(f)]) << "frame " << f;
        }
    }
}

}  // namespace
