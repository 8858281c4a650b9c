// zvtool as a user runs it: round trips, the move graph check and errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/world.h>

#include "format_poses.h"
#include "run_command.h"
#include "test_paths.h"

#ifdef ZVTOOL_PATH

namespace {

using zelvans::testing::TempPath;

// Runs the built tool with `args` appended after one space. Only the tool path is quoted here, so
// callers must quote each file path they pass in `args`.
CommandResult Zvtool(const std::string& args) {
    return RunCommand(Quoted(ZVTOOL_PATH) + " " + args);
}

// "  key: value" lines of `zvtool info`, first occurrence of each key.
std::map<std::string, std::string> Counts(const std::string& out) {
    std::map<std::string, std::string> counts;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // Keeps only lines that start with exactly two spaces. A line with three or more leading
        // spaces, such as a joint in the indented tree ("    hips"), is skipped, so a joint name
        // can never turn into a key.
        if (line.rfind("  ", 0) != 0 || line.rfind("   ", 0) == 0) continue;
        const std::size_t colon = line.find(':');
        // The key runs from index 2 up to the colon, and the value starts two past it. For
        // example, "  vertices: 528" gives key "vertices" and value "528". Because emplace never
        // overwrites, the first line with a given key wins.
        if (colon != std::string::npos) counts.emplace(line.substr(2, colon - 2), line.substr(colon + 2));
    }
    return counts;
}

// Each source's counts must equal those of its converted model file, compared as the printed
// strings. The fighter's own values are then pinned, so a converter and reader that drift together
// still fail.
TEST(Zvtool, ConversionToModelFileKeepsEveryCount) {
    for (const char* source : {"fighter.ms3d", "lantern.3ds"}) {
        SCOPED_TRACE(source);
        const std::string zvm = TempPath(std::string(source) + ".zvm");
        const CommandResult convert = Zvtool("convert " + Quoted(AssetPath(source)) + " " + Quoted(zvm));
        ASSERT_EQ(convert.exitCode, 0) << convert.err;
        const CommandResult a = Zvtool("info " + Quoted(AssetPath(source)));
        const CommandResult b = Zvtool("info " + Quoted(zvm));
        ASSERT_EQ(a.exitCode, 0) << a.err;
        ASSERT_EQ(b.exitCode, 0) << b.err;
        const auto ca = Counts(a.out), cb = Counts(b.out);
        for (const char* key : {"vertices", "triangles", "groups", "materials", "joints"}) {
            ASSERT_TRUE(ca.count(key) && cb.count(key)) << key << "\n" << a.out << b.out;
            EXPECT_EQ(ca.at(key), cb.at(key)) << key;
        }
    }
    // `at` throws if `info` printed no such key, and gtest reports the thrown exception as a
    // failure of this test.
    const CommandResult fighter = Zvtool("info " + Quoted(AssetPath("fighter.ms3d")));
    const auto counts = Counts(fighter.out);
    EXPECT_EQ(counts.at("vertices"), "528");
    EXPECT_EQ(counts.at("joints"), "21");
    // The joint tree is printed with the root first and children indented.
    EXPECT_NE(fighter.out.find("    hips\n      spine\n        chest\n"), std::string::npos) << fighter.out;
}

TEST(Zvtool, BvhMotionSavedAsKeysPlaysTheSamePoseAsTheFrames) {
    const std::string dir = TempPath("bvh_animations");
    // The result of mkdir is ignored, so a folder left from an earlier run is simply reused.
    mkdir(dir.c_str(), 0755);
    const std::string zvm = TempPath("punch_skeleton.zvm");
    const CommandResult r = Zvtool("convert " + Quoted(AssetPath("fighter_punch.bvh")) + " " + Quoted(zvm) +
                                   " --animations " + Quoted(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string zva = dir + "/fighter_punch.zva";
    // An empty result means the animation file is missing or empty. The converter names it after
    // the input's stem in the `--animations` folder.
    ASSERT_FALSE(zelvans::testing::ReadFileBytes(zva).empty()) << r.out;

    CZelvansWorld* world = nullptr;
    ASSERT_EQ(ZelvansStartup(&world), 0u);
    // The BVH clip is added to the world as a new model, which becomes the last entry, so the next
    // line picks it up at index numModels - 1.
    ASSERT_EQ(world->AddSkeletonAnimation(AssetPath("fighter_punch.bvh").c_str(), 0xF0000000u, nullptr, 1),
              0u);
    auto* bvh = static_cast<CZelvansModelAnimated*>(world->models[world->numModels - 1]);
    CZelvansAnimationData* frames = bvh->animations[0];
    ASSERT_NE(frames, nullptr);
    CZelvansAnimationData* keys = nullptr;
    // The converted key file is loaded onto the same model as the frame clip, so the joint counts
    // and the snapshot layout are directly comparable.
    ASSERT_EQ(bvh->LoadAnimationFromFile(zva.c_str(), 0, &keys), 0u);
    EXPECT_EQ(keys->numJoints, bvh->numJoints);
    EXPECT_FLOAT_EQ(keys->duration, frames->duration);

    for (unsigned frame : {0u, 7u, 10u, 19u}) {
        SCOPED_TRACE(frame);
        // First the reference pose is built from the frame clip, and its time is read from the
        // first track's rotation key at that frame.
        ASSERT_EQ(world->LoadKeyFrame(frames, frame), 0u);
        std::vector<float> expected(6u * bvh->numJoints), actual(6u * bvh->numJoints);
        bvh->SnapShotCurrentFrame(frames, expected.data());
        const float time = frames->tracks[0]->rotationFrames[frame].time;
        // The key clip is put on the model before it is evaluated at `time`, so the second
        // snapshot comes from the keys and not from the frame clip's pose.
        bvh->LoadFrame(keys, 0);
        ASSERT_EQ(bvh->SetTransformValues(keys, time), 0u);
        bvh->SnapShotCurrentFrame(keys, actual.data());
        // The snapshot holds six floats per joint. Every one must match within 1e-4.
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << i;
    }
    ZelvansShutdown();
}

// A BVH clip converted to a model file and an animation file, and a
// MilkShape model converted to a model file and its animation, play the
// poses the original files mean: every joint against the formats' own
// evaluation, at every frame or key time and between keys.
class ZvtoolConvertedPoses : public ::testing::TestWithParam<const char*> {};

TEST_P(ZvtoolConvertedPoses, PlayTheOriginalsPoses) {
    const std::string param = GetParam();
    // The parameter is "asset:NAME" or "real:PATH". Everything after the first colon is the file's
    // path relative to its source.
    const bool real = param.rfind("real:", 0) == 0;
    const std::string relative = param.substr(param.find(':') + 1);
    const std::string in = real ? zelvans::testing::RealTestFile(relative) : AssetPath(relative);
    // RealTestFile returns an empty string when the file is absent, and the case is then skipped
    // instead of failed.
    if (in.empty()) GTEST_SKIP() << "real test data not present: " << relative;
    // The format is chosen by a case-sensitive ".bvh" suffix. Any other name is read as MilkShape.
    const bool bvh = relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".bvh") == 0;
    // For "bvh/cmu_12_01_walk.bvh" this yields "cmu_12_01_walk". For "fighter.ms3d", rfind('/') is
    // npos, so npos + 1 wraps to 0 and the length wraps to rfind('.'), giving "fighter".
    const std::string stem =
        relative.substr(relative.rfind('/') + 1, relative.rfind('.') - relative.rfind('/') - 1);
    // All parameters share one animations folder. Each writes "<stem>.zva", and the listed stems
    // differ.
    const std::string dir = TempPath("animations");
    mkdir(dir.c_str(), 0755);
    const std::string zvm = TempPath(stem + ".zvm");
    const CommandResult r =
        Zvtool("convert " + Quoted(in) + " " + Quoted(zvm) + " --animations " + Quoted(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    CZelvansWorld* world = nullptr;
    ASSERT_EQ(ZelvansStartup(&world), 0u);
    // The deleter calls ZelvansShutdown even when an ASSERT returns early. The pointer is non-null
    // after a successful startup, so the deleter runs.
    std::unique_ptr<void, void (*)(void*)> shutdown(world, [](void*) { ZelvansShutdown(); });
    CZelvansModel* loaded = nullptr;
    ASSERT_EQ(world->LoadModel(zvm.c_str(), &loaded, 0), 0u);
    auto* model = static_cast<CZelvansModelAnimated*>(loaded);
    CZelvansAnimationData* keys = nullptr;
    ASSERT_EQ(model->LoadAnimationFromFile((dir + "/" + stem + ".zva").c_str(), 0, &keys), 0u);
    model->LoadFrame(keys, 0);
    // A joint's position is read from elements 12, 13 and 14 of its final matrix.
    auto position = [model](unsigned j) {
        const float* m = model->joints[j]->finalMatrix.m;
        return zelvans::testing::Point3{m[12], m[13], m[14]};
    };
    auto distance = [](const zelvans::testing::Point3& a, const zelvans::testing::Point3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    };
    // Errors are divided by the largest pose extent seen, so the limits are relative. For a figure
    // 180 units across, 0.001 allows 0.18 units at keys and 0.005 allows 0.9 between keys. The BVH
    // branch checks frames only, so worstBetween stays 0 there.
    double worstAtKeys = 0, worstBetween = 0;
    if (bvh) {
        zelvans::testing::BvhReference file;
        ASSERT_TRUE(file.Parse(zelvans::testing::ReadText(in)));
        ASSERT_EQ(model->numJoints, file.joints.size());
        double size = 0;
        for (int f = 0; f < file.frames; ++f)
            size = std::max(size, zelvans::testing::Extent(file.JointPositions(f)));
        for (int f = 0; f < file.frames; ++f) {
            // Each frame is reached from a fresh restart by one advance of f frame times, for
            // example frame 3 at 3 * frameTimeMs, instead of by stepping on from the previous
            // frame.
            model->RestartAnimation(0);
            ASSERT_EQ(model->AdvanceAnimation(static_cast<float>(f * file.frameTimeMs)), 0u);
            const auto expected = file.JointPositions(f);
            for (unsigned j = 0; j < model->numJoints; ++j)
                worstAtKeys = std::max(worstAtKeys, distance(position(j), expected[j]) / size);
        }
    } else {
        zelvans::testing::Ms3dReference file;
        ASSERT_TRUE(file.Parse(zelvans::testing::ReadFileBytes(in)));
        // Key times and the midpoints between neighbours are interleaved. Keys {0, 100, 200} give
        // 0 (key), 50, 100 (key), 150, 200 (key).
        std::vector<std::pair<double, bool>> times;
        const std::vector<double> keyTimes = file.KeyTimes();
        for (std::size_t i = 0; i < keyTimes.size(); ++i) {
            times.push_back({keyTimes[i], true});
            if (i + 1 < keyTimes.size()) times.push_back({0.5 * (keyTimes[i] + keyTimes[i + 1]), false});
        }
        double size = 0;
        for (const auto& t : times)
            size = std::max(size, zelvans::testing::Extent(file.JointPositions(t.first)));
        for (const auto& [t, atKey] : times) {
            // Times beyond the converted clip's duration are skipped rather than compared.
            if (t > keys->duration) continue;
            model->RestartAnimation(0);
            ASSERT_EQ(model->AdvanceAnimation(static_cast<float>(t)), 0u);
            const auto expected = file.JointPositions(t);
            for (unsigned j = 0; j < model->numJoints; ++j) {
                // MilkShape joints are matched by name, not by index. A converted joint whose name
                // is missing from the source fails the test.
                const int k = file.JointNamed(model->joints[j]->name);
                ASSERT_GE(k, 0) << model->joints[j]->name;
                // Converted at the file's own height: the scale is 1.
                double& worst = atKey ? worstAtKeys : worstBetween;
                worst = std::max(worst, distance(position(j), expected[static_cast<std::size_t>(k)]) / size);
            }
        }
    }
    EXPECT_LE(worstAtKeys, 0.001);
    EXPECT_LE(worstBetween, 0.005);
}

// The "real:" files come from external test data, and each one is skipped when it is absent.
INSTANTIATE_TEST_SUITE_P(Files, ZvtoolConvertedPoses,
                         ::testing::Values("asset:fighter.ms3d", "asset:fighter_punch.bvh",
                                           "real:ms3d/nehe_model.ms3d", "real:bvh/cmu_12_01_walk.bvh",
                                           "real:bvh/rotation_first_root.bvh",
                                           "real:bvh/dataset-1_punch_normal_001.bvh"));

// `info` must describe an animation file (rate, frames, length, tracks), a move graph (start
// state, its attacking joint, commands, indented targets) and a 3D Studio prop.
TEST(Zvtool, InfoDescribesAnimationsAndMoveGraphs) {
    const CommandResult zva = Zvtool("info " + Quoted(AssetPath("kick.zva")));
    ASSERT_EQ(zva.exitCode, 0) << zva.err;
    EXPECT_NE(zva.out.find("\"kick\": 30 fps, 30 frames, 1000.0 ms, 21 tracks"), std::string::npos)
        << zva.out;
    const CommandResult fsm = Zvtool("info " + Quoted(AssetPath("fighter.fsm")));
    ASSERT_EQ(fsm.exitCode, 0) << fsm.err;
    EXPECT_NE(fsm.out.find("Idle (start): Movement, animation idle.zva"), std::string::npos) << fsm.out;
    EXPECT_NE(fsm.out.find("attacking joint r_hand"), std::string::npos);
    EXPECT_NE(fsm.out.find("Idle -> Punch: N + LP"), std::string::npos);
    EXPECT_NE(fsm.out.find("Idle -> RushPunch: 236 + LP"), std::string::npos) << fsm.out;
    EXPECT_NE(fsm.out.find("    to Idle"), std::string::npos);
    const CommandResult prop = Zvtool("info " + Quoted(AssetPath("lantern.3ds")));
    ASSERT_EQ(prop.exitCode, 0) << prop.err;
    EXPECT_EQ(Counts(prop.out).at("triangles"), "36");
}

TEST(Zvtool, InfoOnRealFilesShowsTheirHeaderCounts) {
    ZELVANS_REQUIRE_REAL_FILE(ms3d, "ms3d/nehe_model.ms3d");
    const CommandResult r = Zvtool("info " + Quoted(ms3d));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto c = Counts(r.out);
    EXPECT_EQ(c.at("vertices"), "40");
    EXPECT_EQ(c.at("triangles"), "76");
    EXPECT_EQ(c.at("groups"), "1");
    EXPECT_EQ(c.at("materials"), "2");
    EXPECT_EQ(c.at("joints"), "9");
    ZELVANS_REQUIRE_REAL_FILE(bvh, "bvh/walk01.bvh");
    const CommandResult b = Zvtool("info " + Quoted(bvh));
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(Counts(b.out).at("joints"), "24");  // 19 joints and 5 end sites
    EXPECT_NE(b.out.find("101 frames"), std::string::npos) << b.out;
    ZELVANS_REQUIRE_REAL_FILE(empty, "3ds/empty.3ds");
    const CommandResult e = Zvtool("info " + Quoted(empty));
    // An unreadable input exits with 2, the same code the usage-error test expects. The message
    // names the file.
    EXPECT_EQ(e.exitCode, 2);
    EXPECT_NE(e.err.find("empty.3ds: not a readable 3D Studio file"), std::string::npos) << e.err;
}

TEST(Zvtool, CheckAcceptsTheDemoGraph) {
    const CommandResult r =
        Zvtool("check " + Quoted(AssetPath("fighter.fsm")) + " --assets " + Quoted(ZELVANS_ASSET_DIR));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The summary counts states, transitions and shortcuts of the shipped graph. A change to
    // fighter.fsm changes this line.
    EXPECT_NE(r.out.find(": ok (30 states, 109 transitions, 1 shortcuts)"), std::string::npos) << r.out;
}

// Builds one state block with `x` as its first coordinate and 10 as the second. Idle and Kick pass
// flags 1, and check reports exactly those two as starting states, so flags 1 marks a start.
std::string StateBlock(const char* name, const char* anim, int type, int joint, int flags, int x) {
    std::ostringstream s;
    s << "State " << x << " 10\n{\n\tName " << name << "\n\tAnimationFileName " << anim
      << "\n\tAnimationLength 100.000000\n\tType " << type
      << "\n\tTranslation 0 0 0\n\tTranslationForwardType 0\n\tRotation 0\n\tStartupPercentage 0\n"
      << "\tAttackPercentage 0\n\tRecoveryPercentage 0\n\tStartingTransitionPercentage 0\n"
      << "\tEndingTransitionPercentage 0\n\tAttackingJoint " << joint
      << "\n\tAttackArea 1\n\tAttackDamage 1\n\tMinAttackDistance 0\n\tPushbackSide 0\n\tStunCapability 0\n"
      << "\tStance 0\n\tBlockingCapability 0\n\tFlags " << flags << "\n}\n";
    return s.str();
}

TEST(Zvtool, CheckReportsEverySeededProblemOnItsOwnLine) {
    const std::string dir = TempPath("check_assets");
    mkdir(dir.c_str(), 0755);
    // An animation file that exists but is cut short inside a joint block.
    auto idle = zelvans::testing::ReadFileBytes(AssetPath("idle.zva"));
    // The file must be longer than 200 bytes, so cutting it to 130 really removes data.
    ASSERT_GT(idle.size(), 200u);
    idle.resize(130);
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(dir + "/broken.zva", idle));
    // An intact idle.zva is copied next to the broken file, so Idle and Hit load cleanly and
    // produce no lines (checked at the end).
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(dir + "/idle.zva",
                                                 zelvans::testing::ReadFileBytes(AssetPath("idle.zva"))));

    // The header declares 4 states and 3 transitions, matching the blocks appended below.
    std::string text = "StateBoxSize 100\nNumJoints 2\nNumStates 4\nNumTransitions 3\nNumShortcuts 0\n";
    text += "Joint: hips\nJoint: r_hand\n";
    text += StateBlock("Idle", "idle.zva", 0, 0, 1, 10);
    text += StateBlock("Punch", "missing.zva", 1, 7, 0, 200);  // no file; joint 7 of 2
    text += StateBlock("Kick", "broken.zva", 1, 1, 1, 400);    // does not load; a second start
    text += StateBlock("Hit", "idle.zva", 2, 0, 0, 600);
    // Idle to Punch is a valid transition, and it is expected to add no problem line.
    text +=
        "Transition\n{\n\tSegments 2 110 50 200 50 \n\tStateFrom Idle\n\tStateTo Punch\n"
        "\tJoyStickCommand 0\n\tButtonCommand 16\n\tActiveTimePercentage 100\n\tBlendingLength 100\n}\n";
    // The target "Nowhere" names no state. Check reports it as "(Idle -> ?)".
    text +=
        "Transition\n{\n\tSegments 2 110 60 900 900 \n\tStateFrom Idle\n\tStateTo Nowhere\n"
        "\tJoyStickCommand 0\n\tButtonCommand 64\n\tActiveTimePercentage 100\n\tBlendingLength 100\n}\n";
    // Both commands are -1, which check reports as "no command".
    text +=
        "Transition\n{\n\tSegments 2 300 50 600 50 \n\tStateFrom Punch\n\tStateTo Hit\n"
        "\tJoyStickCommand -1\n\tButtonCommand -1\n\tActiveTimePercentage 100\n\tBlendingLength 100\n}\n";
    const std::string fsm = TempPath("broken.fsm");
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(fsm, std::vector<unsigned char>(text.begin(), text.end())));

    const CommandResult r = Zvtool("check " + Quoted(fsm) + " --assets " + Quoted(dir));
    // Exit code 1 means the graph has problems. Usage and input errors use 2.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // There are eight fragments but only six lines. Each "state X: animation " fragment and its
    // file's error appear on one line, with the path between them.
    const char* expected[] = {
        "state Punch: animation ",
        "missing.zva: cannot open",
        "state Punch: attacking joint 7 is not among the 2 imported joints",
        "state Kick: animation ",
        "broken.zva: does not load as an animation",
        "2 starting states: Idle, Kick",
        "(Idle -> ?): its end is attached to no state",
        "(Punch -> Hit): no command",
    };
    for (const char* e : expected) EXPECT_NE(r.out.find(e), std::string::npos) << e << "\n" << r.out;
    int lines = 0;
    for (char c : r.out) lines += c == '\n';
    // Counting newline characters counts the report's lines, so any extra problem line fails the
    // test.
    EXPECT_EQ(lines, 6) << r.out;
    EXPECT_EQ(r.out.find("state Idle"), std::string::npos);
    EXPECT_EQ(r.out.find("state Hit"), std::string::npos);
}

// The runtime scales phases that do not add up to 100; check warns and passes.
TEST(Zvtool, CheckWarnsOfPhasesNotAddingUpAndPasses) {
    const std::vector<unsigned char> bytes = zelvans::testing::ReadFileBytes(AssetPath("fighter.fsm"));
    std::string fsm(bytes.begin(), bytes.end());
    const std::size_t punch = fsm.find("Name Punch");
    ASSERT_NE(punch, std::string::npos);
    // 19 is the length of "RecoveryPercentage " including its space. The search starts after "Name
    // Punch", so only Punch's value is rewritten, from there to the end of its line.
    const std::size_t recovery = fsm.find("RecoveryPercentage ", punch) + 19;
    fsm.replace(recovery, fsm.find('\n', recovery) - recovery, "0.000000");
    const std::string path = TempPath("scaled.fsm");
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, std::vector<unsigned char>(fsm.begin(), fsm.end())));
    const CommandResult r = Zvtool("check " + Quoted(path) + " --assets " + Quoted(ZELVANS_ASSET_DIR));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The regex accepts any printed sum, so only the warning's wording and its "scaled.fsm:"
    // prefix are pinned.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("scaled.fsm: warning: state Punch: startup, attack and "
                                                    "recovery add up to [0-9.]+ percent, not 100; the "
                                                    "runtime scales them to 100\n")))
        << r.out;
    EXPECT_NE(r.out.find(": ok (30 states"), std::string::npos) << r.out;
}

// Every case must exit with 2, name the problem on stderr and print nothing on stdout.
TEST(Zvtool, UsageAndInputErrorsExitWithTwoAndNameTheFile) {
    struct Case {
        std::string args;
        std::string inError;
    };
    const std::string missing = TempPath("no_such_model.ms3d");
    const std::string garbage = TempPath("garbage.ms3d");
    // The file holds short text padded with zeros, not a MilkShape header.
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(
        garbage, {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l', 0, 0, 0, 0}));
    // The folder's name ends in ".fsm", so the cases below reach the folder check instead of a
    // file-kind error.
    const std::string folder = TempPath("graph_folder.fsm");
    mkdir(folder.c_str(), 0755);
    const Case cases[] = {
        {"", "no command"},
        {"frobnicate x", "unknown command"},
        {"info", "info takes one FILE"},
        {"check " + Quoted(AssetPath("fighter.fsm")), "--assets"},
        {"info " + Quoted(missing), missing + ": cannot open: No such file or directory"},
        {"info " + Quoted(garbage), garbage + ": not a MilkShape 3D version 4 file"},
        {"convert " + Quoted(AssetPath("fighter.ms3d")) + " out.txt",
         "out.txt: the output must be a model file"},
        {"info " + Quoted(AssetPath("sky.bmp")), "unknown file kind"},
        {"check " + Quoted(folder) + " --assets " + Quoted(ZELVANS_ASSET_DIR), folder + ": is a folder"},
        {"frames " + Quoted(folder) + " --assets " + Quoted(ZELVANS_ASSET_DIR), folder + ": is a folder"},
        {"info " + Quoted(folder), folder + ": is a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandResult r = Zvtool(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.inError), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // `--help` exits with 0 and lists each command on its own line, indented by two spaces.
    const CommandResult help = Zvtool("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: zvtool"), std::string::npos);
    for (const char* command : {"\n  info FILE", "\n  convert IN", "\n  check FILE.fsm",
                                "\n  frames FILE.fsm", "\n  play FILE.fsm"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command << "\n" << help.out;
}

}  // namespace

#endif  // ZVTOOL_PATH
