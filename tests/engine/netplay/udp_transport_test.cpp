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

// A port from the clock, so parallel test runs rarely meet; a port in use
// cannot be told apart (ENet shares ports), so the hellos would not match.
std::uint16_t OpenHost(CZelvansUdpTransport& host) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto port = static_cast<std::uint16_t>(30000 + (now / 1000) % 20000);
    return host.Host(port) == ZELVANS_OK ? port : 0;
}

// Two sessions in one process over real UDP on 127.0.0.1, each tick a
// millisecond apart in real time, the session clock a frame per tick.
TEST(UdpTransport, TwoSessionsOverLoopbackConfirmTheSameFrames) {
    CZelvansUdpTransport host, join;
    const std::uint16_t port = OpenHost(host);
    ASSERT_NE(port, 0) << host.Error();
    ASSERT_EQ(join.Join("127.0.0.1", port), ZELVANS_OK) << join.Error();

    Side sides[2];
    CZelvansNetplay sessions[2];
    IZelvansTransport* transports[2] = {&host, &join};
    for (unsigned p = 0; p < 2; ++p) {
        ZelvansNetplaySettings s;
        s.localPlayer = static_cast<std::uint8_t>(p);
        ASSERT_EQ(sessions[p].Start(&sides[p].match, transports[p], s, 0), ZELVANS_OK);
    }
    Controller controllers[2] = {Controller(3), Controller(4)};
    double now = 0;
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
    for (std::uint32_t f = 0; f <= 300; ++f) {
        std::uint64_t a = 0, b = 0;
        ASSERT_TRUE(sessions[0].ConfirmedHash(f, &a) && sessions[1].ConfirmedHash(f, &b));
        ASSERT_EQ(a, b) << "frame " << f;
    }
}

}  // namespace
