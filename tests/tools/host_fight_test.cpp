// zelvans-view plays the fight headless from an input script: the same event
// lines as zvtool play, hits and blocks show in the health, a KO ends the
// round, and the same script gives the same match.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "run_command.h"
#include "test_paths.h"

#if defined(ZELVANS_VIEW_PATH) && defined(ZVTOOL_PATH)

namespace {

using zelvans::testing::TempPath;

CommandResult View(const std::string& args) {
    return RunCommand(Quoted(ZELVANS_VIEW_PATH) + " --headless --size 160x120 " + args,
                      "DISPLAY= LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true");
}

std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path) << text;
    return path;
}

// The demo graph with a heavy punch of 60 damage, so a round ends quickly.
std::string HardHittingGraph() {
    std::ifstream in(std::string(ZELVANS_ASSET_DIR) + "/fighter.fsm");
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    const std::size_t heavy = text.find("Name HeavyPunch");
    const std::size_t damage = text.find("AttackDamage 12.000000", heavy);
    if (heavy == std::string::npos || damage == std::string::npos) return "";
    text.replace(damage, 22, "AttackDamage 60.000000");
    return WriteText("hard_hitting.fsm", text);
}

// Lines of `out` that are event lines (and the hash), in order.
std::string EventLines(const std::string& out) {
    static const std::regex event("^(frame [0-9]+: P[12] (?!.*health).*|hash: [0-9a-f]{16})$");
    std::istringstream in(out);
    std::string line, kept;
    while (std::getline(in, line))
        if (std::regex_match(line, event)) kept += line + "\n";
    return kept;
}

// The health line printed after the event of a frame.
std::string HealthAt(const std::string& out, int frame) {
    const std::string key = "frame " + std::to_string(frame) + ": health ";
    const std::size_t at = out.find(key);
    return at == std::string::npos ? "" : out.substr(at + key.size(), out.find('\n', at) - at - key.size());
}

const char kScript[] =
    "10 P1 N LP\n"   // a jab lands
    "90 P2 B -\n"    // P2 guards ...
    "100 P1 N LK\n"  // ... P1's kick
    "140 P2 N -\n"
    "150 P1 F -\n"
    "162 P1 N RP\n"  // two heavy punches knock P2 out
    "220 P1 F -\n"
    "232 P1 N RP\n"
    "290 P1 N -\n";

TEST(HostFight, AScriptLandsAPunchHasAKickBlockedAndEndsTheRoundWithAKO) {
    const std::string graph = HardHittingGraph();
    ASSERT_FALSE(graph.empty());
    const std::string script = WriteText("fight_script.txt", kScript);
    const std::string args = "--inputs " + Quoted(script) + " --p1 " + Quoted(graph) + " --p2 " +
                             Quoted(graph) + " --p1-animations " + Quoted(ZELVANS_ASSET_DIR) +
                             " --p2-animations " + Quoted(ZELVANS_ASSET_DIR) + " --frames 500";
    const std::string out = TempPath("fight_frames");
    const CommandResult r = View(args + " --out " + Quoted(out));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The fight starts and the jab lands: an event line and less health.
    EXPECT_NE(r.out.find("frame 10: P1 Idle -> Punch (LP)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 18: P1 Punch hits P2 (High, 5.0)\n"), std::string::npos) << r.out;
    EXPECT_EQ(HealthAt(r.out, 18), "P1 100.0 P2 95.0") << r.out;
    // The kick is blocked and takes nothing.
    std::smatch block;
    ASSERT_TRUE(std::regex_search(r.out, block, std::regex("frame ([0-9]+): P2 blocks P1 Kick\n"))) << r.out;
    EXPECT_EQ(r.out.find("Kick hits"), std::string::npos) << r.out;
    EXPECT_EQ(HealthAt(r.out, std::stoi(block[1].str())), "P1 100.0 P2 95.0") << r.out;
    // The KO ends the round and the next one starts with full health.
    const std::size_t ko = r.out.find(": P2 KO\n");
    ASSERT_NE(ko, std::string::npos) << r.out;
    const std::size_t won = r.out.find(": round 1 to P1\n", ko);
    const std::size_t next = r.out.find(": round 2 starts\n", ko);
    EXPECT_NE(won, std::string::npos) << r.out;
    EXPECT_NE(next, std::string::npos) << r.out;
    // Every frame is written: the PNG of frame N shows match frame N + 1.
    std::ifstream last(out + "/frame_0499.png");
    EXPECT_TRUE(last.good());

    // The event lines are zvtool play's for the same script, and so is the hash.
    const CommandResult tool =
        RunCommand(Quoted(ZVTOOL_PATH) + " play " + Quoted(graph) + " --assets " + Quoted(ZELVANS_ASSET_DIR) +
                       " --inputs " + Quoted(script) + " --frames 200",
                   "");
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    const CommandResult shortRun = View(args.substr(0, args.rfind(" --frames")) + " --frames 200");
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
    EXPECT_EQ(EventLines(shortRun.out), EventLines(tool.out));

    // The same script, the same match.
    const CommandResult again = View(args);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const std::regex hash("hash: [0-9a-f]{16}");
    std::smatch first, second;
    ASSERT_TRUE(std::regex_search(r.out, first, hash)) << r.out;
    ASSERT_TRUE(std::regex_search(again.out, second, hash)) << again.out;
    EXPECT_EQ(first.str(), second.str());
}

TEST(HostFight, ABadScriptNamesItsLine) {
    const std::string script = WriteText("bad_fight_script.txt", "10 P1 N LP\n5 P1 N -\n");
    const CommandResult r = View("--inputs " + Quoted(script) + " --frames 2");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 2: frame 5 comes after frame 10"), std::string::npos) << r.err;
}

}  // namespace

#endif
