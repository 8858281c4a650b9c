// The demo fighter's frame table against play: each attack thrown at
// point-blank range at a fighter who guards and at one who does not; the
// frames on which each side can act again give the advantage the table states
// (a throw, never blocked, leaves the thrower acting first).
#include <gtest/gtest.h>
#include <zelvans/file_import.h>
#include <zelvans/model.h>
#include <zelvans/moves.h>
#include <zelvans/world.h>

#include <cstring>
#include <string>
#include <vector>

#include "move_text.h"
#include "run_command.h"

namespace {

constexpr float kPushWidth = 40.0f;  // the demo graph's
constexpr int kMaxFrames = 200;

struct DemoMatch {
    CZelvansWorld* world = nullptr;
    CZelvansModelAnimated* models[2] = {nullptr, nullptr};
    CZelvansMoveGraph graphs[2];
    CZelvansMatch match;

    explicit DemoMatch(float startDistance = kPushWidth) {
        ZelvansStartup(&world);
        const std::string fsm = AssetPath("fighter.fsm");
        for (int p = 0; p < 2; ++p) {
            const char* reason = nullptr;
            EXPECT_EQ(ZelvansImportFile(world, AssetPath("fighter.ms3d").c_str(), 0.0f, &models[p], &reason),
                      0u);
            EXPECT_EQ(graphs[p].Compile(fsm.c_str(), ZELVANS_ASSET_DIR, models[p]), 0u)
                << graphs[p].Problem(0);
        }
        ZelvansMatchSettings settings;
        settings.startDistance = startDistance;  // by default as close as push boxes let them come
        EXPECT_EQ(match.Create(&graphs[0], &graphs[1], &settings), 0u);
    }
    ~DemoMatch() { ZelvansShutdown(); }

    std::vector<std::uint8_t> Save() const {
        std::vector<std::uint8_t> bytes(match.SaveSize());
        match.Save(bytes.data(), bytes.size());
        return bytes;
    }
    // One frame with script directions (relative to the opponent) and presses.
    void Step(std::uint8_t d1, std::uint8_t b1, std::uint8_t d2, std::uint8_t b2) {
        ZelvansFighterStatus s1{}, s2{};
        match.GetFighter(0, &s1);
        match.GetFighter(1, &s2);
        match.Step({movetext::ControllerDirections(d1, s1.facingRight != 0), b1},
                   {movetext::ControllerDirections(d2, s2.facingRight != 0), b2});
    }
    bool Happened(std::uint8_t kind, int player) const {
        for (unsigned i = 0; i < match.NumEvents(); ++i)
            if (match.Events()[i].kind == kind && match.Events()[i].player == player) return true;
        return false;
    }
    bool CommandFired(int player) const {
        for (unsigned i = 0; i < match.NumEvents(); ++i) {
            const ZelvansMoveEvent& e = match.Events()[i];
            if (e.kind == MOVE_EVENT_TRANSITION && e.player == player && e.cause == MOVE_CAUSE_COMMAND)
                return true;
        }
        return false;
    }
};

// Frames after `contact` until `player` first obeys a press of down + LK (the
// low kick, a command from every move a fighter returns to).
int FirstFrameToAct(DemoMatch& m, const std::vector<std::uint8_t>& atContact, int player) {
    for (int k = 1; k < kMaxFrames; ++k) {
        m.match.Load(atContact.data(), atContact.size());
        for (int f = 1; f < k; ++f) m.Step(0, 0, 0, 0);
        const std::uint8_t probe = MOVE_BUTTON_LK;
        m.Step(player == 0 ? movetext::kDown : 0, player == 0 ? probe : 0, player == 1 ? movetext::kDown : 0,
               player == 1 ? probe : 0);
        if (m.CommandFired(player)) return k;
    }
    return -1;
}

TEST(DemoFrameData, AdvantageInPlayEqualsTheTable) {
    // One world at a time: every case starts again from the saved start.
    DemoMatch m;
    const auto start = m.Save();
    const CZelvansMoveGraph& graph = m.graphs[0];
    const int idle = graph.StartingMove();
    int checked = 0;
    for (unsigned t = 0; t < graph.NumTransitions(static_cast<unsigned>(idle)); ++t) {
        ZelvansMoveCommand command{};
        ZelvansMoveInfo attack{};
        graph.GetTransition(static_cast<unsigned>(idle), t, &command);
        graph.GetMove(static_cast<unsigned>(command.toMove), &attack);
        if (!command.commanded || attack.type != MOVE_TYPE_ATTACK || !attack.connects) continue;
        // One command per attack: the first line to it.
        bool seen = false;
        for (unsigned u = 0; u < t; ++u) {
            ZelvansMoveCommand earlier{};
            graph.GetTransition(static_cast<unsigned>(idle), u, &earlier);
            seen = seen || earlier.toMove == command.toMove;
        }
        if (seen) continue;
        for (bool guard : {false, true}) {
            SCOPED_TRACE(std::string(attack.name) + (guard ? " on block" : " on hit"));
            m.match.Load(start.data(), start.size());
            // The attacker's command; the defender turns to guard on the frame of contact.
            const std::uint8_t guardDirections = static_cast<std::uint8_t>(
                movetext::kBack | (attack.area == MOVE_AREA_LOW ? movetext::kDown : 0));
            const std::uint8_t commandDirections = static_cast<std::uint8_t>(
                (command.joystick & 4 ? movetext::kForward : 0) |
                (command.joystick & 2 ? movetext::kDown : 0) | (command.joystick & 8 ? movetext::kBack : 0));
            // A special's motion first, a frame a direction; the press comes with its last.
            const std::string motion = ZelvansMotionNotation(command.motion);
            for (std::size_t i = 0; i + 1 < motion.size(); ++i) {
                const int d = motion[i] - '0';
                m.Step(static_cast<std::uint8_t>((d <= 3 ? movetext::kDown : 0) |
                                                 (d % 3 == 0 ? movetext::kForward : 0) |
                                                 (d % 3 == 1 ? movetext::kBack : 0)),
                       0, 0, 0);
            }
            m.Step(commandDirections, static_cast<std::uint8_t>(command.buttons), 0, 0);
            for (int f = 1; f < attack.startupFrames; ++f) m.Step(commandDirections, 0, 0, 0);
            m.Step(commandDirections, 0, guard ? guardDirections : 0, 0);
            if (attack.throwReach > 0.0f) {
                // A throw is never blocked; it holds the victim and lets go of
                // it on the floor (the table's KD or -): the thrower acts first.
                ASSERT_TRUE(m.Happened(MOVE_EVENT_THROW, 0)) << "the throw takes on its first active frame";
                const auto atThrow = m.Save();
                EXPECT_GT(FirstFrameToAct(m, atThrow, 1), FirstFrameToAct(m, atThrow, 0));
                continue;
            }
            ASSERT_TRUE(m.Happened(guard ? MOVE_EVENT_BLOCK : MOVE_EVENT_HIT, 0))
                << "the attack connects on its first active frame at point-blank range";
            const auto atContact = m.Save();
            const int attackerFree = FirstFrameToAct(m, atContact, 0);
            const int defenderFree = FirstFrameToAct(m, atContact, 1);
            ASSERT_GT(attackerFree, 0);
            ASSERT_GT(defenderFree, 0);
            if (!guard && (attack.knocksDown || attack.launchFrames > 0)) {
                // The table says KD (a launch lands in the knockdown): the defender is down
                // and gets up long after the attacker acts.
                EXPECT_GT(defenderFree - attackerFree, attack.advantageOnHit);
                continue;
            }
            EXPECT_EQ(defenderFree - attackerFree, guard ? attack.advantageOnBlock : attack.advantageOnHit);
        }
        ++checked;
    }
    // Throw (LP+LK), Punch, HeavyPunch, Kick, StepKick, HeavyKick, RushPunch (236+LP), LowKick,
    // Uppercut (D+RP), DragonPunch (623+RP).
    EXPECT_EQ(checked, 10);
}

// The jump kick, pressed on each frame of a forward jump from a step away
// until one connects: the first contact against a guard held all along.
std::uint8_t JumpKickAgainst(DemoMatch& m, const std::vector<std::uint8_t>& start, std::uint8_t guard) {
    for (int k = 2; k < 30; ++k) {
        m.match.Load(start.data(), start.size());
        for (int f = 0; f < 45; ++f) {
            const std::uint8_t jump = f == 0 ? movetext::kUp | movetext::kForward : 0;
            m.Step(jump, f == k ? MOVE_BUTTON_LK : 0, guard, 0);
            for (std::uint8_t kind : {MOVE_EVENT_HIT, MOVE_EVENT_BLOCK})
                if (m.Happened(kind, 0)) return kind;
        }
    }
    return 0;
}

// The jump kick is an overhead: a standing guard blocks it, a crouching one does not.
TEST(DemoFrameData, TheJumpKickIsBlockedStandingAndHitsACrouchingGuard) {
    DemoMatch m(120.0f);
    const auto start = m.Save();
    EXPECT_EQ(JumpKickAgainst(m, start, movetext::kBack), MOVE_EVENT_BLOCK);
    EXPECT_EQ(JumpKickAgainst(m, start, movetext::kBack | movetext::kDown), MOVE_EVENT_HIT);
}

// An anti-air beats a jump-in: the second fighter jumps in with its kick,
// the first answers with 623+RP; some timing of the answer hits the jumper out
// of the air (the startup's invincible frames pass through the kick), and the
// jumper falls into its knockdown.
TEST(DemoFrameData, TheDragonPunchBeatsAJumpIn) {
    DemoMatch m(120.0f);
    const auto start = m.Save();
    int wins = 0;
    for (int answer = 4; answer < 30; ++answer) {
        m.match.Load(start.data(), start.size());
        bool p1Hit = false, p2Hit = false;
        const char* motion = "623";
        int down = 0;
        for (int f = 0; f < 160; ++f) {
            std::uint8_t d1 = 0, b1 = 0;
            const int i = f - answer;
            if (i >= 0 && i < 3) {
                const int digit = motion[i] - '0';
                d1 = static_cast<std::uint8_t>((digit <= 3 ? movetext::kDown : 0) |
                                               (digit % 3 == 0 ? movetext::kForward : 0));
                b1 = i == 2 ? MOVE_BUTTON_RP : 0;
            }
            m.Step(d1, b1, f == 0 ? movetext::kUp | movetext::kForward : 0, f == 8 ? MOVE_BUTTON_LK : 0);
            p1Hit = p1Hit || m.Happened(MOVE_EVENT_HIT, 0);
            p2Hit = p2Hit || m.Happened(MOVE_EVENT_HIT, 1);
            ZelvansFighterStatus s{};
            m.match.GetFighter(1, &s);
            ZelvansMoveInfo info{};
            m.graphs[1].GetMove(static_cast<unsigned>(s.move), &info);
            down += std::string(info.name) == "Knockdown" && s.air == MOVE_AIR_GROUNDED;
        }
        if (p1Hit && !p2Hit && down > 0) ++wins;
    }
    EXPECT_GE(wins, 3) << "several timings of the anti-air win";
}

}  // namespace
