// Two zelvans-view processes play online over UDP on 127.0.0.1, headless and
// scripted: both confirm the same hash, and the host's replay verifies.
#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include <fstream>
#include <regex>
#include <string>

#include "run_command.h"
#include "test_paths.h"

#if defined(ZELVANS_VIEW_PATH) && defined(ZVTOOL_PATH)

namespace {

using zelvans::testing::TempPath;

std::string ConfirmedHash(const std::string& out) {
    std::smatch m;
    static const std::regex hash("hash: ([0-9a-f]{16})");
    return std::regex_search(out, m, hash) ? m[1].str() : "";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HostOnline, TwoProcessesFinishWithTheSameHashAndTheReplayVerifies) {
    const std::string script = TempPath("online_script.txt");
    std::ofstream(script) << "10 P1 F -\n30 P1 N LP\n40 P2 F -\n60 P1 N RK\n90 P2 N LP\n200 P1 B -\n";
    const std::string replay = TempPath("online.zvr"), hostOut = TempPath("online_host.txt");
    const std::string port = std::to_string(20000 + getpid() % 20000);
    // Headless online runs draw every frame in real time: a busy machine slows them, hence the margin.
    const std::string view = "timeout 200 " + Quoted(ZELVANS_VIEW_PATH) +
                             " --headless --size 160x120 --frames 150 --inputs " + Quoted(script);
    // The host runs in the background; the joiner starts a moment later. One
    // subshell around it all, so the captured output is the joiner's.
    const CommandResult join =
        RunCommand("(export DISPLAY= LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true; " + view + " --host " +
                   port + " --record " + Quoted(replay) + " > " + Quoted(hostOut) + " 2>&1 & sleep 0.3; " +
                   view + " --join 127.0.0.1:" + port + "; status=$?; wait; exit $status)");
    ASSERT_EQ(join.exitCode, 0) << join.out << join.err;
    // The host lingers a second after the last frame; the joiner left first.
    std::string host;
    for (int i = 0; i < 50 && ConfirmedHash(host = ReadText(hostOut)).empty(); ++i) usleep(100000);
    for (int i = 0; i < 30 && host.find("wins") == std::string::npos && access(replay.c_str(), R_OK) != 0;
         ++i)
        usleep(100000);
    EXPECT_NE(ConfirmedHash(join.out), "");
    EXPECT_EQ(ConfirmedHash(host), ConfirmedHash(join.out)) << host;

    const CommandResult verify =
        RunCommand(Quoted(ZVTOOL_PATH) + " replay " + Quoted(replay) + " " +
                   Quoted(AssetPath("fighter.fsm")) + " --assets " + Quoted(ZELVANS_ASSET_DIR) +
                   " --opponent-model " + Quoted(AssetPath("opponent.ms3d")) + " --verify");
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    EXPECT_NE(verify.out.find("verified:"), std::string::npos) << verify.out;
}

}  // namespace

#endif
