/*
 * Runs two netplay sessions in one process over a simulated link, each session with its own match,
 * on one clock that advances a tick at a time. Pair starts both sessions, Tick feeds each session
 * its controller's input at the new time, and RunTo ticks until both confirm a frame or a tick
 * limit passes. The tests compare confirmed hashes and events with a match played offline from the
 * written replay. They also check disconnects, a refused handshake, desync reporting and the
 * ranges Start accepts.
 */
#include <gtest/gtest.h>
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netplay_fixture.h"
#include "test_paths.h"

namespace {

using nettest::Controller;
using nettest::kTickMs;
using nettest::Side;

constexpr std::uint32_t kMatchFrames = 3600;

// Two sessions over one simulated link, driven tick by tick on one clock.
struct Pair {
    Side sides[2];
    CZelvansSimulatedLink link;
    CZelvansNetplay sessions[2];
    Controller controllers[2] = {Controller(7), Controller(11)};
    double now = 0;

    Pair(const ZelvansLinkSettings& l, std::uint64_t dataHash1 = 1, std::uint64_t dataHash2 = 1,
         float p2Damage = 10, const char* desyncReplays[2] = nullptr)
        : sides{Side(), Side(p2Damage)}, link(l) {
        const std::uint64_t dataHashes[2] = {dataHash1, dataHash2};
        for (unsigned p = 0; p < 2; ++p) {
            ZelvansNetplaySettings s;
            s.localPlayer = static_cast<std::uint8_t>(p);
            s.dataHash = dataHashes[p];
            if (desyncReplays) s.desyncReplay = desyncReplays[p];
            // Each session drives its own side's match and plays as player p on its end of the
            // shared link.
            EXPECT_EQ(sessions[p].Start(&sides[p].match, link.Side(p), s, now), ZELVANS_OK);
        }
    }
    void Tick() {
        now += kTickMs;
        for (unsigned p = 0; p < 2; ++p) sessions[p].Advance(controllers[p].Input(), now);
    }
    bool Running() const {
        // True while either session is still connecting or running, so loops stop once neither one
        // is.
        return sessions[0].State() == NETPLAY_RUNNING || sessions[1].State() == NETPLAY_RUNNING ||
               sessions[0].State() == NETPLAY_CONNECTING || sessions[1].State() == NETPLAY_CONNECTING;
    }
    // Ticks until both confirmed `frames` or `maxTicks` passed.
    void RunTo(std::uint32_t frames, int maxTicks) {
        for (int t = 0; t < maxTicks && Running(); ++t) {
            // The check comes before the tick, so no further tick runs once both sides have
            // confirmed frames.
            if (sessions[0].ConfirmedFrame() >= frames && sessions[1].ConfirmedFrame() >= frames) return;
            Tick();
        }
    }
};

ZelvansLinkSettings BadLink(double rttMs, std::uint32_t seed) {
    // Half the round trip goes in the first field and the seed in the last; the other fields are
    // the same for every test.
    return ZelvansLinkSettings{rttMs / 2, 20, 0.05, 0.01, 0.01, 40, seed};
}

using zelvans::testing::TempPath;

// The confirmed frames of both sides: equal hashes frame by frame, and equal
// to a match played offline from the recorded confirmed inputs.
TEST(Netplay, BothSidesConfirmTheSameFramesAsAnOfflineMatchOverABadLink) {
    for (const double rtt : {0.0, 60.0, 150.0}) {
        SCOPED_TRACE("round trip " + std::to_string(rtt) + " ms");
        Pair pair(BadLink(rtt, 3 + static_cast<std::uint32_t>(rtt)));
        // At most three ticks per frame are allowed before the checks below fail.
        pair.RunTo(kMatchFrames, 3 * kMatchFrames);
        ASSERT_EQ(pair.sessions[0].State(), NETPLAY_RUNNING) << pair.sessions[0].Message();
        ASSERT_EQ(pair.sessions[1].State(), NETPLAY_RUNNING) << pair.sessions[1].Message();
        ASSERT_GE(pair.sessions[0].ConfirmedFrame(), kMatchFrames);
        ASSERT_GE(pair.sessions[1].ConfirmedFrame(), kMatchFrames);

        const std::string path = TempPath("netplay_" + std::to_string(static_cast<int>(rtt)) + ".zvr");
        ASSERT_EQ(pair.sessions[0].WriteReplay(path.c_str()), ZELVANS_OK);
        CZelvansReplay replay;
        ASSERT_EQ(replay.Read(path.c_str()), ZELVANS_OK) << replay.Error();
        ASSERT_GE(replay.NumFrames(), kMatchFrames);
        Side offline;
        // Begin takes data hash 1, the value Pair gives both sessions by default.
        ASSERT_EQ(replay.Begin(&offline.match, 1), ZELVANS_OK) << replay.Error();
        int hits = 0;
        for (std::uint32_t f = 0; f <= kMatchFrames; ++f) {
            std::uint64_t a = 0, b = 0;
            ASSERT_TRUE(pair.sessions[0].ConfirmedHash(f, &a));
            ASSERT_TRUE(pair.sessions[1].ConfirmedHash(f, &b));
            ASSERT_EQ(a, b) << "frame " << f;
            // At frame f the offline match has stepped f times, so its hash is compared before
            // this iteration's step.
            ASSERT_EQ(a, offline.match.Hash()) << "frame " << f;
            ZelvansMoveInput in[2];
            if (!replay.GetInputs(f, in)) break;
            offline.match.Step(in[0], in[1]);
            for (unsigned i = 0; i < offline.match.NumEvents(); ++i)
                hits += offline.match.Events()[i].kind == MOVE_EVENT_HIT;
        }
        EXPECT_GT(hits, 2) << "the random players fight";

        ZelvansNetplayStats stats[2];
        for (unsigned p = 0; p < 2; ++p) pair.sessions[p].GetStats(&stats[p]);
        if (rtt > 0) {
            EXPECT_GT(stats[0].rollbacks + stats[1].rollbacks, 0u);
            // Round trip, both jitters on average and up to a frame before a packet is read.
            EXPECT_NEAR(stats[0].pingMs, rtt + 20 + kTickMs, 15.0);
        }
        // Time sync keeps the two sides within a few frames of each other.
        const long apart =
            static_cast<long>(pair.sessions[0].Frame()) - static_cast<long>(pair.sessions[1].Frame());
        EXPECT_LE(std::labs(apart), 4)
            << "frames " << pair.sessions[0].Frame() << " and " << pair.sessions[1].Frame();
        std::printf(
            "rtt %3.0f ms: ping %.0f/%.0f ms, rollbacks %u/%u (%u/%u frames), waits %u/%u, slowdowns %u/%u\n",
            rtt, stats[0].pingMs, stats[1].pingMs, stats[0].rollbacks, stats[1].rollbacks,
            stats[0].rolledFrames, stats[1].rolledFrames, stats[0].waits, stats[1].waits, stats[0].slowdowns,
            stats[1].slowdowns);
    }
}

// Confirmed events come once per frame and equal the offline match's; the
// predicted ones are marked.
TEST(Netplay, ConfirmedEventsAreTheOfflineMatchsEvents) {
    // A 100 ms round trip makes prediction run, so some events arrive predicted before they are
    // confirmed.
    Pair pair(BadLink(100, 5));
    std::vector<ZelvansNetplayEvent> confirmed;
    int predicted = 0;
    for (int t = 0; t < 1200; ++t) {
        pair.Tick();
        for (unsigned i = 0; i < pair.sessions[0].NumEvents(); ++i) {
            ZelvansNetplayEvent e{};
            ASSERT_TRUE(pair.sessions[0].GetEvent(i, &e));
            if (e.predicted)
                ++predicted;
            else
                confirmed.push_back(e);
        }
    }
    const std::string path = TempPath("netplay_events.zvr");
    ASSERT_EQ(pair.sessions[0].WriteReplay(path.c_str()), ZELVANS_OK);
    CZelvansReplay replay;
    ASSERT_EQ(replay.Read(path.c_str()), ZELVANS_OK);
    Side offline;
    ASSERT_EQ(replay.Begin(&offline.match, 1), ZELVANS_OK);
    std::size_t next = 0;
    for (std::uint32_t f = 0; f < replay.NumFrames(); ++f) {
        ZelvansMoveInput in[2];
        replay.GetInputs(f, in);
        offline.match.Step(in[0], in[1]);
        for (unsigned i = 0; i < offline.match.NumEvents(); ++i, ++next) {
            ASSERT_LT(next, confirmed.size());
            // An event produced by stepping from frame f is reported at frame f + 1.
            EXPECT_EQ(confirmed[next].frame, f + 1);
            EXPECT_EQ(confirmed[next].event.kind, offline.match.Events()[i].kind);
            EXPECT_EQ(confirmed[next].event.toMove, offline.match.Events()[i].toMove);
        }
    }
    // No confirmed event may be left over beyond those of the offline match, and none may appear
    // twice.
    EXPECT_EQ(next, confirmed.size());
    EXPECT_GT(predicted, 0);
}

TEST(Netplay, ASilentOrLeavingPeerEndsBothSidesWithinTheTimeout) {
    for (const bool leave : {false, true}) {
        Pair pair(BadLink(60, 9));
        // Both sessions first run to 600 confirmed frames, so the match is well under way when one
        // side leaves or the link is cut.
        pair.RunTo(600, 2000);
        const double endAt = pair.now;
        if (leave)
            pair.sessions[1].Leave(pair.now);
        else
            pair.link.Cut();
        double ended[2] = {0, 0};
        // Each session's end time is taken at the first Advance that returns disconnected, within
        // at most 600 ticks.
        for (int t = 0; t < 600 && (ended[0] == 0 || ended[1] == 0); ++t) {
            pair.now += kTickMs;
            for (unsigned p = 0; p < 2; ++p)
                if (ended[p] == 0 &&
                    pair.sessions[p].Advance(ZelvansMoveInput{}, pair.now) == NETPLAY_DISCONNECTED)
                    ended[p] = pair.now;
        }
        ASSERT_GT(ended[0], 0.0);
        ASSERT_GT(ended[1], 0.0);
        // After a leave, the other side must notice within 200 ms and the leaver within one tick.
        // After a cut, both sides get up to 3000 ms plus two ticks of silence.
        EXPECT_LE(ended[0] - endAt, leave ? 200.0 : 3000.0 + 2 * kTickMs);
        EXPECT_LE(ended[1] - endAt, leave ? kTickMs : 3000.0 + 2 * kTickMs);
        EXPECT_NE(std::string(pair.sessions[0].Message()).find(leave ? "left" : "no packet"),
                  std::string::npos)
            << pair.sessions[0].Message();
    }
}

TEST(Netplay, AHandshakeWithOtherDataIsRefusedBeforeTheMatch) {
    // Data hashes 1 and 2 differ, so both sides refuse during the handshake and never leave frame
    // 0.
    Pair pair(BadLink(60, 4), 1, 2);
    for (int t = 0; t < 120; ++t) pair.Tick();
    for (unsigned p = 0; p < 2; ++p) {
        EXPECT_EQ(pair.sessions[p].State(), NETPLAY_REFUSED);
        EXPECT_EQ(pair.sessions[p].Frame(), 0u);
        EXPECT_NE(std::string(pair.sessions[p].Message()).find("other character data"), std::string::npos)
            << pair.sessions[p].Message();
    }
    // Nobody answering ends the wait too.
    CZelvansSimulatedLink dead(ZelvansLinkSettings{0, 0, 1.0, 0, 0, 0, 1});
    Side side;
    CZelvansNetplay session;
    ZelvansNetplaySettings s;
    s.connectMs = 500;
    // With connectMs at 500 and nobody answering, the wait must end disconnected by 500 ms plus
    // one tick.
    ASSERT_EQ(session.Start(&side.match, dead.Side(0), s, 0), ZELVANS_OK);
    double now = 0;
    while (session.Advance(ZelvansMoveInput{}, now) == NETPLAY_CONNECTING && now < 1000) now += kTickMs;
    EXPECT_EQ(session.State(), NETPLAY_DISCONNECTED);
    EXPECT_LE(now, 500 + kTickMs);
}

// P2's punch does more damage on the second machine than on the first, with
// the same data hash: the sessions report the first frame whose states differ.
TEST(Netplay, ADesyncIsReportedAtTheFirstDifferingFrameWithBothReplays) {
    const std::string paths[2] = {TempPath("desync_p1.zvr"), TempPath("desync_p2.zvr")};
    // Replays from earlier runs are deleted so the reads below can only see files this run wrote.
    for (const std::string& p : paths) std::remove(p.c_str());
    const char* replays[2] = {paths[0].c_str(), paths[1].c_str()};
    // Both sides use data hash 1, but the second machine's P2 punch does 25 damage. Their states
    // part at the first hit by that punch.
    Pair pair(BadLink(60, 21), 1, 1, 25, replays);
    pair.RunTo(kMatchFrames, 3 * kMatchFrames);
    ASSERT_EQ(pair.sessions[0].State(), NETPLAY_DESYNC);
    ASSERT_EQ(pair.sessions[1].State(), NETPLAY_DESYNC);
    const std::uint32_t reported = pair.sessions[0].DesyncFrame();
    EXPECT_EQ(pair.sessions[1].DesyncFrame(), reported);

    // Offline, both machines' data from the first side's confirmed inputs.
    CZelvansReplay replay;
    ASSERT_EQ(replay.Read(paths[0].c_str()), ZELVANS_OK) << replay.Error();
    CZelvansReplay other;
    ASSERT_EQ(other.Read(paths[1].c_str()), ZELVANS_OK) << other.Error();
    // Both offline matches take the first side's confirmed inputs; first has the first machine's
    // data and second has the second machine's.
    Side first, second(25);
    ASSERT_EQ(replay.Begin(&first.match, 1), ZELVANS_OK);
    ASSERT_EQ(replay.Begin(&second.match, 1), ZELVANS_OK);
    std::uint32_t differ = 0;
    for (std::uint32_t f = 0; f < replay.NumFrames() && differ == 0; ++f) {
        ZelvansMoveInput in[2];
        replay.GetInputs(f, in);
        first.match.Step(in[0], in[1]);
        second.match.Step(in[0], in[1]);
        // The hash is taken after the step, so the first differing frame is f + 1, the numbering
        // the sessions report.
        if (first.match.Hash() != second.match.Hash()) differ = f + 1;
    }
    ASSERT_GT(differ, 0u);
    EXPECT_EQ(reported, differ);
    EXPECT_NE(std::string(pair.sessions[0].Message()).find("frame " + std::to_string(differ)),
              std::string::npos);
}

TEST(Netplay, StartRefusesSettingsOutOfRange) {
    Side side;
    CZelvansSimulatedLink link(ZelvansLinkSettings{});
    CZelvansNetplay session;
    ZelvansNetplaySettings good;
    // The same session is started again for each case, so each refusal is checked on a session
    // that has already started once.
    EXPECT_EQ(session.Start(&side.match, link.Side(0), good, 0), ZELVANS_OK);
    ZelvansNetplaySettings bad[4] = {good, good, good, good};
    // Each bad copy changes one field: a third player, no rollback, a zero hash interval, or an
    // input delay of 31.
    bad[0].localPlayer = 2;
    bad[1].maxRollback = 0;
    bad[2].hashInterval = 0;
    bad[3].inputDelay = 31;
    for (const ZelvansNetplaySettings& s : bad)
        EXPECT_EQ(session.Start(&side.match, link.Side(0), s, 0), ZELVANS_FAIL);
    EXPECT_EQ(session.Start(nullptr, link.Side(0), good, 0), ZELVANS_FAIL);
}

}  // namespace
