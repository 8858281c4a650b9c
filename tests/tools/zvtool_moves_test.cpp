// zvtool frames and zvtool play on the demo fighter, as a user runs them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "test_paths.h"

#ifdef ZVTOOL_PATH

namespace {

using zelvans::testing::TempPath;

// Runs zvtool with no environment prefix; paths inside args must already be quoted by the caller.
CommandResult Zvtool(const std::string& args) {
    return RunCommand(Quoted(ZVTOOL_PATH) + " " + args);
}

// An example script shipped with the sources, not a temp file.
const std::string kScript = std::string(ZELVANS_SOURCE_DIR) + "/examples/moves/punch_and_block.txt";

// The play command on the demo graph and assets; callers append --frames or other options after
// it.
std::string PlayArgs(const std::string& script) {
    return "play " + Quoted(AssetPath("fighter.fsm")) + " --assets " + Quoted(ZELVANS_ASSET_DIR) +
           " --inputs " + Quoted(script);
}

// Writes text to a temp file named by name and returns its path; reusing a name overwrites the
// earlier file.
std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = TempPath(name);
    std::ofstream(path) << text;
    return path;
}

// Reads a whole file into a string; a file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ZvtoolPlay, TheExampleScriptLandsAPunchAndAKickIsBlocked) {
    const CommandResult r = Zvtool(PlayArgs(kScript));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Each line is searched for on its own, so other lines may come between them; the P2 lines
    // show the hit and the block each changing P2's state on the same frame as the contact.
    for (const char* line : {"frame 10: P1 Idle -> Punch (LP)\n", "frame 18: P1 Punch hits P2 (High, 5.0)\n",
                             "frame 18: P2 Idle -> Hit (hit)\n", "frame 90: P2 Idle -> WalkBack (B)\n",
                             "frame 100: P1 Idle -> Kick (LK)\n", "frame 116: P2 blocks P1 Kick\n",
                             "frame 116: P2 WalkBack -> Block (block)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // Frame 116 is a block, so no line anywhere may report the kick hitting.
    EXPECT_EQ(r.out.find("Kick hits"), std::string::npos) << r.out;
    // The hash must be the last line, 16 lowercase hex digits.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\nhash: [0-9a-f]{16}\n$"))) << r.out;
    // The same inputs give the same match, line for line and hash.
    const CommandResult again = Zvtool(PlayArgs(kScript));
    // The whole output compared byte for byte checks that the same inputs replay the same match.
    EXPECT_EQ(again.out, r.out);
}

TEST(ZvtoolPlay, FramesStopsTheMatchAndHashesDiffer) {
    // 30 frames end the match after the punch lands at frame 18 and before the kick starts at
    // frame 100.
    const CommandResult shortRun = Zvtool(PlayArgs(kScript) + " --frames 30");
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
    EXPECT_NE(shortRun.out.find("Punch hits"), std::string::npos);
    EXPECT_EQ(shortRun.out.find("Kick"), std::string::npos);
    const CommandResult full = Zvtool(PlayArgs(kScript));
    // Each side keeps only the text from its last 'hash:', so the cut-short match must hash
    // differently from the full one.
    EXPECT_NE(shortRun.out.substr(shortRun.out.rfind("hash:")), full.out.substr(full.out.rfind("hash:")));
}

TEST(ZvtoolPlay, ScriptErrorsNameTheLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 P1 N LP\n5 P1 N -\n", "line 2: frame 5 comes after frame 10"},
        {"10 P3 N LP\n", "line 1: unknown player 'P3'"},
        {"# guard\n\n10 P1 X -\n", "line 3: unknown directions 'X'"},
        {"10 P1 F HP\n", "line 1: unknown buttons 'HP'"},
        {"ten P1 F LP\n", "line 1: 'ten' is not a frame number"},
        // A match runs at most 10,000,000 frames.
        {"10000001 P1 N -\n", "line 1: '10000001' is not a frame number from 1 to 10000000"},
        {"1 P1 N -\n16777215 P1 N LP\n", "line 2: '16777215' is not a frame number from 1 to 10000000"},
        {"10 P1 F\n", "line 1: expected FRAME PLAYER DIRECTIONS BUTTONS"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same bad_script.txt.
        const CommandResult r = Zvtool(PlayArgs(WriteText("bad_script.txt", c.text)));
        EXPECT_EQ(r.exitCode, 2) << c.text;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.text << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Without --inputs play stops with status 2 and a usage message.
    const CommandResult missing =
        Zvtool("play " + Quoted(AssetPath("fighter.fsm")) + " --assets " + Quoted(ZELVANS_ASSET_DIR));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("play needs --inputs SCRIPT"), std::string::npos) << missing.err;
    // The test expects TempPath with an empty name to be a folder, and play must refuse it as a
    // script without writing any output.
    const std::string folder = TempPath("");
    const CommandResult notAFile = Zvtool(PlayArgs(folder));
    EXPECT_EQ(notAFile.exitCode, 2);
    EXPECT_NE(notAFile.err.find("is a folder"), std::string::npos) << notAFile.err;
    EXPECT_TRUE(notAFile.out.empty()) << notAFile.out;
}

TEST(ZvtoolFrames, PrintsTheDemoMovesTable) {
    // --tsv prints one tab-separated row per state, with '-' where a column does not apply.
    const CommandResult r = Zvtool("frames " + Quoted(AssetPath("fighter.fsm")) + " --assets " +
                                   Quoted(ZELVANS_ASSET_DIR) + " --tsv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Light attacks start fast and are nearly safe on block; heavy ones are slow and unsafe.
    const std::string expected =
        "move\ttype\ttotal\tstartup\tactive\trecovery\tdamage\tarea\thitstun\tblockstun\thitstop\ton "
        "block\ton hit\tair\tcommands\tcancels\n"
        "Idle\tMovement\t78\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "Punch\tAttack\t24\t5\t5\t14\t5.0\tHigh\t22\t18\t6\t-1\t+3\t-\tLP\tRushPunch(Hit+Block 5-11)\n"
        "Kick\tAttack\t36\t9\t8\t19\t7.0\tMid\t29\t23\t8\t-4\t+2\t-\tLK\t-\n"
        "Hit\tHit\t36\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "Block\tBlock\t24\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "WalkForward\tMovement\t24\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tF\t-\n"
        "WalkBack\tMovement\t24\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tB\t-\n"
        "Crouch\tMovement\t18\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tD DB DF\t-\n"
        "CrouchBlock\tBlock\t24\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "HeavyPunch\tAttack\t42\t13\t6\t23\t12.0\tHigh\t34\t23\t10\t-6\t+5\t-\tRP\t-\n"
        "HeavyKick\tAttack\t54\t19\t8\t27\t16.0\tMid\t38\t25\t12\t-10\tKD\t-\tRK\t-\n"
        "LowKick\tAttack\t33\t9\t6\t18\t6.0\tLow\t25\t19\t6\t-5\t+1\t-\tD+LK DB+LK "
        "DF+LK\tRushPunch(Hit+Block 9-17)\n"
        "StepKick\tAttack\t48\t17\t10\t21\t10.0\tMid\t33\t23\t10\t-8\t+2\t-\tF+RK\t-\n"
        "CrouchHit\tHit\t30\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "Knockdown\tHit\t54\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "GetUp\tMovement\t42\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "Victory\tMovement\t72\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "RushPunch\tAttack\t48\t15\t7\t26\t14.0\tMid\t36\t18\t10\t-15\t+3\t-\t236+LP\t-\n"
        "Dash\tMovement\t18\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t66\t-\n"
        "BackDash\tMovement\t18\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t44\t-\n"
        "Jump\tMovement\t41\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tjump 40/land 3\tU\t-\n"
        "JumpForward\tMovement\t41\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tjump 40/land 3\tUF\t-\n"
        "JumpBack\tMovement\t41\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tjump 40/land 3\tUB\t-\n"
        "JumpKick\tAttack\t33\t4\t16\t13\t14.0\tMid\t24\t18\t8\t-11\t-5\tair/land 8\tLK RK\t-\n"
        "JumpLand\tMovement\t12\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "Uppercut\tAttack\t36\t11\t7\t18\t12.0\tMid\t30\t20\t10\t-5\tKD\tlaunch 56\tD+RP DB+RP DF+RP\t-\n"
        "DragonPunch\tAttack\t48\t9\t15\t24\t16.0\tMid\t30\t22\t12\t-17\tKD\t-\t623+RP\t-\n"
        "AirHit\tHit\t30\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\tjuggle\t-\t-\n"
        "Throw\tThrow\t60\t5\t4\t51\t15.0 f31\treach 60.00\t-\t-\t-\t-\t-\t-\tLP+LK\t-\n"
        "Thrown\tHit\t54\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\t-\n";
    // In these rows total is startup + active + recovery (Punch 5 + 5 + 14 = 24), on block is
    // blockstun minus active and recovery (18 − 19 = −1) and on hit is hitstun minus the same (22
    // − 19 = +3).
    EXPECT_EQ(r.out, expected);
    const CommandResult table =
        Zvtool("frames " + Quoted(AssetPath("fighter.fsm")) + " --assets " + Quoted(ZELVANS_ASSET_DIR));
    ASSERT_EQ(table.exitCode, 0) << table.err;
    // Without --tsv the same row is printed in space-padded columns.
    EXPECT_NE(table.out.find("Punch        Attack      24       5      5       14      5.0 High"),
              std::string::npos)
        << table.out;
}

// The demo fighter's special from its motion (236+LP), a motion too slow for
// its press (a jab instead) and a dash from a double tap (66).
TEST(ZvtoolPlay, ASpecialComesOutOfItsMotion) {
    const std::string script =
        std::string(ZELVANS_SOURCE_DIR) + "/examples/moves/rushing_punch_from_motion.txt";
    const CommandResult r = Zvtool(PlayArgs(script));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Frame 24 gives the special from the 236 motion, 168 a plain jab from a press that came too
    // slowly after its motion, and 264 a dash from the double tap 66.
    for (const char* line :
         {"frame 24: P1 Crouch -> RushPunch (236+LP)\n", "frame 39: P1 RushPunch hits P2 (Mid, 14.0)\n",
          "frame 168: P1 Idle -> Punch (LP)\n", "frame 264: P1 Idle -> Dash (66)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // After frame 150 no RushPunch may come out, since the slow motion there must yield only the
    // jab.
    EXPECT_EQ(r.out.find("RushPunch", r.out.find("frame 150")), std::string::npos) << r.out;
}

// The air in the demo's scripts: a jump-in kick hits a crouching guard; the dragon punch beats a jump-in; the
// uppercut launches into a dragon punch juggle that ends in the knockdown and get-up.
TEST(ZvtoolPlay, TheAirScriptsPlayTheirStory) {
    const struct {
        const char* script;
        std::vector<const char*> lines;
    } cases[] = {
        {"jump_in_air_attack.txt",
         {"frame 60: P1 Idle -> JumpForward (UF)\n", "frame 74: P1 JumpForward -> JumpKick (LK)\n",
          "frame 93: P1 JumpKick hits P2 (Mid, 14.0)\n", "frame 93: P2 Crouch -> CrouchHit (hit)\n",
          "frame 108: P1 JumpKick -> JumpLand (landing)\n"}},
        {"anti_air_beats_jump_in.txt",
         {"frame 14: P1 Crouch -> DragonPunch (623+RP)\n", "frame 24: P1 DragonPunch hits P2 (Mid, 16.0)\n",
          "frame 24: P2 JumpKick -> AirHit (hit)\n", "frame 56: P2 AirHit -> Knockdown (landing)\n",
          "frame 110: P2 Knockdown -> GetUp (end)\n"}},
        {"launcher_juggle.txt",
         {"frame 21: P1 Uppercut hits P2 (Mid, 12.0)\n",
          "frame 66: P1 DragonPunch hits P2 (Mid, 16.0, combo 2)\n",
          "frame 106: P2 AirHit -> Knockdown (landing)\n", "frame 160: P2 Knockdown -> GetUp (end)\n"}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE names the script in any failure, since the three cases share one loop.
        SCOPED_TRACE(c.script);
        const CommandResult r =
            Zvtool(PlayArgs(std::string(ZELVANS_SOURCE_DIR) + "/examples/moves/" + c.script));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const char* line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    }
    const CommandResult antiAir =
        Zvtool(PlayArgs(std::string(ZELVANS_SOURCE_DIR) + "/examples/moves/anti_air_beats_jump_in.txt"));
    // The anti-air script must also never show P2's jump kick connecting: the dragon punch hits
    // first at frame 24.
    EXPECT_EQ(antiAir.out.find("P2 JumpKick hits"), std::string::npos) << antiAir.out;
}

// The demo's throw taking a fighter that starts to guard, and an escape
// inside the window beside one pressed too late.
TEST(ZvtoolPlay, AThrowIsNeverBlockedAndAnEscapeInItsWindowBreaksIt) {
    const std::string examples = std::string(ZELVANS_SOURCE_DIR) + "/examples/moves/";
    // 200 frames are enough to reach P2's get-up at frame 104.
    const CommandResult thrown = Zvtool(PlayArgs(examples + "throw.txt") + " --frames 200");
    ASSERT_EQ(thrown.exitCode, 0) << thrown.err;
    for (const char* line :
         {"frame 44: P1 Idle -> Throw (LP+LK)\n", "frame 46: P2 Idle -> WalkBack (B)\n",
          "frame 49: P1 Throw throws P2\n", "frame 49: P2 WalkBack -> Thrown (hit)\n",
          "frame 75: P1 Throw hits P2 (Mid, 15.0)\n", "frame 104: P2 Thrown -> GetUp (end)\n"})
        EXPECT_NE(thrown.out.find(line), std::string::npos) << line << thrown.out;
    // P2 walks back, which guards, at frame 46, yet no 'blocks' line appears: the throw at 49
    // takes P2 regardless.
    EXPECT_EQ(thrown.out.find("blocks"), std::string::npos) << thrown.out;
    // 400 frames cover both throws of this script, the escaped one at 49 and the one landing at
    // 249.
    const CommandResult escaped = Zvtool(PlayArgs(examples + "throw_escaped.txt") + " --frames 400");
    ASSERT_EQ(escaped.exitCode, 0) << escaped.err;
    for (const char* line :
         {"frame 49: P1 Throw throws P2\n", "frame 54: P2 escapes the throw (throw escape)\n",
          "frame 249: P1 Throw throws P2\n", "frame 275: P1 Throw hits P2 (Mid, 15.0)\n"})
        EXPECT_NE(escaped.out.find(line), std::string::npos) << line << escaped.out;
    const std::size_t escape = escaped.out.find("throw escape");
    // The first ' hits ' line must come after the second throw at 249, so the escaped throw did no
    // damage.
    EXPECT_GT(escaped.out.find(" hits "), escaped.out.find("frame 249: P1 Throw throws P2"))
        << "no damage before";
    // Searching again one past the first 'throw escape' must find none, so only the first throw is
    // escaped.
    EXPECT_EQ(escaped.out.find("throw escape", escape + 1), std::string::npos) << escaped.out;
}

// The demo's cancels: the jab and the low kick into the rushing punch on hit
// (a true combo) and on block; a jab that whiffs is not cancelled.
TEST(ZvtoolPlay, NormalsCancelIntoTheSpecial) {
    const std::string script =
        std::string(ZELVANS_SOURCE_DIR) + "/examples/moves/jab_cancelled_into_rushing_punch.txt";
    const CommandResult r = Zvtool(PlayArgs(script));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 'combo 2' on the rush punch marks the cancel as a true combo; the blocked jab at 238 still
    // cancels at 245, and the jab ending in Idle at 424 was not cancelled.
    for (const char* line :
         {"frame 18: P1 Punch hits P2 (High, 5.0)\n", "frame 25: P1 Punch -> RushPunch (cancel 236+LP)\n",
          "frame 40: P1 RushPunch hits P2 (Mid, 14.0, combo 2)\n",
          "frame 136: P1 LowKick -> RushPunch (cancel 236+LP)\n",
          "frame 151: P1 RushPunch hits P2 (Mid, 14.0, combo 2)\n", "frame 238: P2 blocks P1 Punch\n",
          "frame 245: P1 Punch -> RushPunch (cancel 236+LP)\n", "frame 424: P1 Punch -> Idle (end)\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
}

// An attack that cannot touch has no advantage: no active frame, or a feint.
TEST(ZvtoolFrames, AnAttackThatNeverConnectsHasNoAdvantage) {
    // The graph text is edited in memory and written to a new file, so the shipped asset stays
    // unchanged.
    std::string fsm = ReadText(AssetPath("fighter.fsm"));
    const std::size_t punch = fsm.find("Name Punch");
    // Each field edited is the first one after 'Name Punch', and the rest of its line becomes
    // 0.000000, leaving Punch no startup, active or recovery frames.
    for (const char* field : {"StartupPercentage ", "AttackPercentage ", "RecoveryPercentage "}) {
        const std::size_t at = fsm.find(field, punch) + std::strlen(field);
        fsm.replace(at, fsm.find('\n', at) - at, "0.000000");
    }
    const std::size_t kick = fsm.find("Name Kick");
    // 11 is the length of 'AttackArea ', so the single character after it becomes 0, which the
    // table then shows as Fake.
    const std::size_t area = fsm.find("AttackArea ", kick) + 11;
    fsm.replace(area, 1, "0");
    const CommandResult r = Zvtool("frames " + Quoted(WriteText("never.fsm", fsm)) + " --assets " +
                                   Quoted(ZELVANS_ASSET_DIR) + " --tsv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // With no active frame the stun columns read '-' and both advantages 'never', while total,
    // damage and area stay as before.
    EXPECT_NE(
        r.out.find("\nPunch\tAttack\t24\t-\t-\t-\t5.0\tHigh\t-\t-\t-\tnever\tnever\t-\tLP\tRushPunch(Hit+"
                   "Block 5-11)\n"),
        std::string::npos)
        << r.out;
    // The Kick keeps its frame timing but, as a Fake, also gets 'never' for both advantages.
    EXPECT_NE(r.out.find("\nKick\tAttack\t36\t9\t8\t19\t7.0\tFake\t-\t-\t-\tnever\tnever\t-\tLK\t-\n"),
              std::string::npos)
        << r.out;
}

TEST(ZvtoolFrames, AGraphTheRuntimeCannotPlayIsReportedByFramesAndCheck) {
    std::ifstream in(AssetPath("fighter.fsm"));
    std::stringstream text;
    text << in.rdbuf();
    std::string fsm = text.str();
    // The joint is renamed everywhere the file names it, boxes included.
    for (std::size_t at = fsm.find("r_hand"); at != std::string::npos; at = fsm.find("r_hand", at))
        fsm.replace(at, 6, "r_claw");
    const std::string path = WriteText("claw.fsm", fsm);
    const CommandResult frames = Zvtool("frames " + Quoted(path) + " --assets " + Quoted(ZELVANS_ASSET_DIR));
    // frames refuses the graph with status 2 and the message on standard error.
    EXPECT_EQ(frames.exitCode, 2);
    EXPECT_NE(frames.err.find("state Punch: attacking joint r_claw is not a joint of the model"),
              std::string::npos)
        << frames.err;
    const CommandResult check = Zvtool("check " + Quoted(path) + " --assets " + Quoted(ZELVANS_ASSET_DIR));
    // check reports the same message with status 1 on standard output.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find("state Punch: attacking joint r_claw is not a joint of the model"),
              std::string::npos)
        << check.out;
}

}  // namespace

#endif
