/*
 * Two netplay sessions run in one process over real UDP on loopback. The host transport binds a
 * port and the joiner targets it. Each session is started with its own transport and player index,
 * then both are advanced in lockstep ticks with a real 1 ms sleep so datagrams can cross between
 * calls. The tests check that confirmed frames hash the same on both sides, that a refused
 * handshake is reported on both sides, and that a busy port yields an error.
 */
#include <gtest/gtest.h>
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <chrono>
#include <string>
#include <thread>

#include "netplay_fixture.h"

namespace {

using nettest::Controller;
using nettest::kTickMs;
using nettest::Side;

// Two sessions in one process over real UDP on 127.0.0.1, each tick a
// millisecond apart in real time, the session clock a frame per tick.
TEST(UdpTransport, TwoSessionsOverLoopbackConfirmTheSameFrames) {
    CZelvansUdpTransport host, join;
    // Host(0) lets the transport pick a free port, and Port() then reports that choice, so zero
    // would mean nothing was bound.
    ASSERT_EQ(host.Host(0), ZELVANS_OK) << host.Error();
    const std::uint16_t port = host.Port();
    ASSERT_NE(port, 0);
    ASSERT_EQ(join.Join("127.0.0.1", port), ZELVANS_OK) << join.Error();

    Side sides[2];
    CZelvansNetplay sessions[2];
    IZelvansTransport* transports[2] = {&host, &join};
    // The player index follows the order of the transports array, so the host is player 0 and the
    // joiner player 1.
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansNetplaySettings s;
        s.localPlayer = static_cast<std::uint8_t>(p);
        ASSERT_EQ(sessions[p].Start(&sides[p].match, transports[p], s, 0), ZELVANS_OK);
    }
    Controller controllers[2] = {Controller(3), Controller(4)};
    double now = 0;
    // 3000 ticks is only an upper limit; the check below ends the loop as soon as both sides have
    // confirmed frame 300.
    for (int tick = 0; tick < 3000; ++tick) {
        if (sessions[0].ConfirmedFrame() >= 300 && sessions[1].ConfirmedFrame() >= 300) break;
        now += kTickMs;
        for (unsigned p = 0; p < 2; ++p) sessions[p].Advance(controllers[p].Input(), now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(sessions[0].State(), NETPLAY_RUNNING) << sessions[0].Message();
    ASSERT_EQ(sessions[1].State(), NETPLAY_RUNNING) << sessions[1].Message();
    ASSERT_GE(sessions[0].ConfirmedFrame(), 300u);
    ASSERT_GE(sessions[1].ConfirmedFrame(), 300u);
    // Each frame from 0 through 300 must have a confirmed hash on both sides, and the two must be
    // equal, so neither simulation diverged.
    for (std::uint32_t f = 0; f <= 300; ++f) {
        std::uint64_t a = 0, b = 0;
        ASSERT_TRUE(sessions[0].ConfirmedHash(f, &a) && sessions[1].ConfirmedHash(f, &b));
        ASSERT_EQ(a, b) << "frame " << f;
    }
}

// The host learns its peer from the joiner's first hello and refuses it; the
// joiner must hear the refusal rather than wait for its timeout.
TEST(UdpTransport, BothSidesOfARefusedHandshakeSayWhy) {
    CZelvansUdpTransport host, join;
    ASSERT_EQ(host.Host(0), ZELVANS_OK) << host.Error();
    ASSERT_EQ(join.Join("127.0.0.1", host.Port()), ZELVANS_OK) << join.Error();
    Side sides[2];
    CZelvansNetplay sessions[2];
    IZelvansTransport* transports[2] = {&host, &join};
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansNetplaySettings s;
        s.localPlayer = static_cast<std::uint8_t>(p);
        // The data hashes differ (1 against 2), which is what the handshake refuses with a message
        // naming other character data.
        s.dataHash = p + 1;
        ASSERT_EQ(sessions[p].Start(&sides[p].match, transports[p], s, 0), ZELVANS_OK);
    }
    double now = 0;
    // Ticks stop once neither side is still connecting, or after 500 ticks if the refusal never
    // arrives.
    for (int tick = 0; tick < 500 && (sessions[0].State() == NETPLAY_CONNECTING ||
                                      sessions[1].State() == NETPLAY_CONNECTING);
         ++tick) {
        now += kTickMs;
        for (unsigned p = 0; p < 2; ++p) sessions[p].Advance(ZelvansMoveInput{}, now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (unsigned p = 0; p < 2; ++p) {
        EXPECT_EQ(sessions[p].State(), NETPLAY_REFUSED) << p;
        EXPECT_NE(std::string(sessions[p].Message()).find("other character data"), std::string::npos);
    }
}

TEST(UdpTransport, APortInUseIsReported) {
    CZelvansUdpTransport first, second;
    ASSERT_EQ(first.Host(0), ZELVANS_OK) << first.Error();
    // The second transport asks for the exact port the first already holds, so the bind fails and
    // the error text says the port is in use.
    EXPECT_EQ(second.Host(first.Port()), ZELVANS_FAIL);
    EXPECT_NE(std::string(second.Error()).find("in use"), std::string::npos) << second.Error();
}

}  // namespace
