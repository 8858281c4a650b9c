// The .FSM text: exact output, round trips, refused files and truncation.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/fsm/fsm_file.h"
#include "formats/fsm/fsm_graph.h"
#include "formats/fsm/fsm_reasons.h"
#include "test_paths.h"

using namespace zelvans::fsm;

namespace {

// Returns an empty graph on the heap, so Read can report a refused file by handing back null
// instead of a graph.
std::unique_ptr<FsmGraph> NewGraph() {
    return std::make_unique<FsmGraph>();
}

// addState returns the new state's index, so the name is copied into that slot and the index is
// returned for wiring transitions and shortcuts.
std::int32_t NamedState(FsmGraph& doc, const char* name, std::int32_t x, std::int32_t y) {
    const std::int32_t s = doc.addState(x, y);
    CopyName(doc.states[s].name, name);
    return s;
}

// Idle (starting) <- Jab, a shortcut of Idle, a line from Jab into the
// shortcut, a line from the shortcut to Jab, a free line, joint names.
std::unique_ptr<FsmGraph> SampleMachine() {
    auto doc = NewGraph();
    const char* joints[] = {"Hips", "RightHand"};
    // Index 1 is RightHand, the joint Jab's attackingJoint refers to below; the round trip checks
    // jointNames[1] by that index.
    doc->setJointNames(joints, 2);
    const std::int32_t idle = NamedState(*doc, "Idle", 20, 40);
    FsmState& i = doc->states[idle];
    CopyName(i.animationFileName, "idle.zva");
    // The flag and startingState are both set. On reading, the starting state comes from the
    // flagged state, so the loaded graph matches this one.
    i.flags = kStartingStateFlag;
    doc->startingState = idle;
    const std::int32_t jab = NamedState(*doc, "Jab", 300, 40);
    FsmState& j = doc->states[jab];
    // These values are exact binary fractions, so the six-decimal text reads back to the very same
    // float and the round trip can compare them with EXPECT_EQ. blendingLength 0.2f is not exact,
    // so it is checked with EXPECT_FLOAT_EQ.
    j.rotation = 12.5f;
    j.translation[0] = 1.25f;
    j.translation[1] = -2.5f;
    j.translation[2] = 0.125f;
    j.moveType = 1;
    j.attackArea = 2;
    j.attackingJoint = 1;
    j.attackDamage = 15;
    j.pushbackSide = 0.75f;
    j.stunCapability = 2;
    j.stance = 1;
    j.blockingCapability = 255;
    j.startupPercentage = 10;
    j.attackPercentage = 20;
    j.recoveryPercentage = 70;
    // This is the graph's first shortcut, so its index is 0. The reader resolves a transition's
    // shortcut end to that index by the shortcut's place in the list.
    const std::int32_t shortcut = doc->addShortcut(300, 300, idle);

    // addTransition alone gives two points, (x, y) and one 100 to its right; the exact-output test
    // writes "Segments 2 1 2 101 2" for addTransition(1, 2).
    const std::int32_t a = doc->addTransition(350, 90);  // Jab -> shortcut of Idle
    FsmTransition& ta = doc->transitions[a];
    // Overwrites the second point, so the line ends at (350, 350).
    ta.points[1] = FsmPoint{1, 350, 350};
    // The source end is set both as a state and as a name. The target end goes to the shortcut,
    // with toName holding the state the shortcut stands for; after reading, toState stays kNone
    // and toShortcut is 0.
    ta.fromState = ta.fromName = jab;
    ta.toShortcut = shortcut;
    ta.toName = idle;
    // The free transition below reads back unconnected, which shows this flag comes back only for
    // lines whose ends were both found.
    ta.connected = 1;
    ta.joystickCommand = 6;
    ta.buttonCommand = 160;
    ta.activeTimePercentage = 50;
    ta.blendingLength = 0.2f;

    const std::int32_t b = doc->addTransition(320, 320);  // shortcut of Idle -> Jab
    FsmTransition& tb = doc->transitions[b];
    tb.points[1] = FsmPoint{1, 200, 200};
    // Setting a third point makes transition b read back with countPoints(1) equal to 3.
    tb.points[2] = FsmPoint{1, 310, 60};
    tb.fromShortcut = shortcut;
    tb.fromName = idle;
    tb.toState = tb.toName = jab;
    tb.connected = 1;
    // The largest 32-bit value checks that the command survives the text form without sign or
    // width loss.
    tb.joystickCommand = 0xFFFFFFFFu;

    // This line has no ends, so it comes back with fromName and toName kNone and connected false.
    doc->addTransition(600, 600);  // attached to nothing
    return doc;
}

// The reason is passed out whether or not the read succeeds. A refused text yields null, so tests
// can use EXPECT_FALSE(Read(...)).
std::unique_ptr<FsmGraph> Read(const std::string& text, const char** reason = nullptr) {
    auto doc = NewGraph();
    const char* why = nullptr;
    const bool ok = ReadFsm(text.data(), text.size(), *doc, &why);
    if (reason) *reason = why;
    if (!ok) return nullptr;
    return doc;
}

}  // namespace

// Shows the literal layout: the header counts, then joints, states and transitions. Floats are
// printed with six decimals, an empty file name or an absent end is written "<None>", and Segments
// gives the point count followed by x y pairs and a trailing space.
TEST(FsmFile, WritesSectionsAndFormatsExactly) {
    auto doc = NewGraph();
    const std::int32_t s = NamedState(*doc, "Jab", 5, -7);
    doc->states[s].rotation = 12.5f;
    doc->states[s].flags = 1;
    // Added before the joint names are set, yet the Joint line still comes ahead of the state and
    // transition blocks, so the section order is fixed by the writer.
    doc->addTransition(1, 2);
    const char* joints[] = {"Hips"};
    doc->setJointNames(joints, 1);
    const std::string expected =
        "StateBoxSize 100\nNumJoints 1\nNumStates 1\nNumTransitions 1\nNumShortcuts 0\n"
        "Joint: Hips\n"
        "State 5 -7\n{\n\tName Jab\n\tAnimationFileName <None>\n\tAnimationLength 0.000000\n\tType 0\n"
        "\tTranslation 0.000000 0.000000 0.000000\n\tTranslationForwardType 0\n\tRotation 12.500000\n"
        "\tStartupPercentage 0.000000\n\tAttackPercentage 0.000000\n\tRecoveryPercentage 0.000000\n"
        "\tStartingTransitionPercentage 0.000000\n\tEndingTransitionPercentage 0.000000\n"
        "\tAttackingJoint 0\n\tAttackArea 0\n\tAttackDamage 0.000000\n\tMinAttackDistance 0.000000\n"
        "\tPushbackSide 0.000000\n\tStunCapability 0\n\tStance 0\n\tBlockingCapability 0\n\tFlags 1\n}\n"
        "Transition\n{\n\tSegments 2 1 2 101 2 \n\tStateFrom <None>\n\tStateTo <None>\n"
        "\tJoyStickCommand 0\n\tButtonCommand 0\n\tActiveTimePercentage 0.000000\n"
        "\tBlendingLength 0.000000\n}\n";
    EXPECT_EQ(WriteFsm(*doc), expected);
}

// Reading back and writing again must give the identical text (checked at the end), so every field
// and attachment is a fixed point of the write-read pair.
TEST(FsmFile, RoundTripKeepsEveryRecordAndAttachment) {
    auto original = SampleMachine();
    const std::string first = WriteFsm(*original);
    auto loaded = Read(first);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->numStates, 2u);
    EXPECT_EQ(loaded->numShortcuts, 1u);
    EXPECT_EQ(loaded->numTransitions, 3u);
    EXPECT_EQ(loaded->numJoints, 2);
    EXPECT_STREQ(loaded->jointNames[1], "RightHand");
    const std::int32_t idle = loaded->findStateByName("Idle");
    const std::int32_t jab = loaded->findStateByName("Jab");
    ASSERT_NE(idle, kNone);
    ASSERT_NE(jab, kNone);
    EXPECT_EQ(loaded->startingState, idle);
    const FsmState& j = loaded->states[jab];
    EXPECT_EQ(j.rotation, 12.5f);
    EXPECT_EQ(j.translation[1], -2.5f);
    EXPECT_EQ(j.pushbackSide, 0.75f);
    EXPECT_EQ(j.blockingCapability, 255);
    EXPECT_EQ(j.attackingJoint, 1);
    EXPECT_EQ(j.x, 300);
    EXPECT_STREQ(loaded->states[idle].animationFileName, "idle.zva");
    EXPECT_EQ(loaded->shortcuts[0].target, idle);

    const FsmTransition& a = loaded->transitions[0];
    EXPECT_EQ(a.fromState, jab);
    EXPECT_EQ(a.toShortcut, 0);  // by position
    EXPECT_EQ(a.toState, kNone);
    EXPECT_EQ(a.toName, idle);
    EXPECT_EQ(a.buttonCommand, 160u);
    EXPECT_EQ(a.joystickCommand, 6u);
    EXPECT_FLOAT_EQ(a.blendingLength, 0.2f);
    const FsmTransition& b = loaded->transitions[1];
    // Transition index 1 is b: its two added points plus the initial one give three.
    EXPECT_EQ(loaded->countPoints(1), 3);
    EXPECT_EQ(b.points[1].x, 200);
    EXPECT_EQ(b.fromShortcut, 0);
    EXPECT_EQ(b.toState, jab);
    EXPECT_EQ(b.joystickCommand, 0xFFFFFFFFu);
    const FsmTransition& free = loaded->transitions[2];
    EXPECT_EQ(free.fromName, kNone);
    EXPECT_EQ(free.toName, kNone);
    EXPECT_FALSE(free.connected);  // drawn connected only when both ends found their box

    EXPECT_EQ(WriteFsm(*loaded), first);
}

// With no StateFrom name written, the end stays unattached even though its point lies inside the
// shortcut's box at (500, 500). Attachment comes from the names, not from coordinates.
TEST(FsmFile, FreeEndOverAShortcutStaysFree) {
    auto doc = NewGraph();
    const std::int32_t s = NamedState(*doc, "Idle", 0, 0);
    doc->addShortcut(500, 500, s);
    doc->addTransition(550, 550);  // point 0 inside the shortcut's box, free
    auto loaded = Read(WriteFsm(*doc));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->transitions[0].fromShortcut, kNone);
    EXPECT_EQ(loaded->transitions[0].fromName, kNone);
}

// Spaces in names become underscores and empty names become "<None>", so every name is one token.
// "<None>" reads back as an empty name, so the second write matches the first.
TEST(FsmFile, NamesAlwaysReadBackAsOneWord) {
    auto doc = NewGraph();
    const std::int32_t nameless = doc->addState(0, 0);
    const std::int32_t jab = NamedState(*doc, "Jab", 200, 0);
    const char* joints[] = {"Bip01 Spine", ""};
    doc->setJointNames(joints, 2);
    const std::int32_t t = doc->addTransition(0, 0);
    doc->transitions[t].fromState = doc->transitions[t].fromName = nameless;
    doc->transitions[t].toState = doc->transitions[t].toName = jab;
    const std::string text = WriteFsm(*doc);
    EXPECT_NE(text.find("Joint: Bip01_Spine\nJoint: <None>\n"), std::string::npos);
    EXPECT_NE(text.find("\tName <None>\n"), std::string::npos);
    auto loaded = Read(text);
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->states[0].name, "");
    EXPECT_STREQ(loaded->states[1].name, "Jab");
    // The transition's target is found again by the name Jab, which sits at index 1.
    EXPECT_EQ(loaded->transitions[0].toState, 1);
    EXPECT_EQ(WriteFsm(*loaded), text);
}

// When several states carry flag 1, the reader keeps the last flagged one, index 1 here, as the
// starting state.
TEST(FsmFile, LaterMarkedStateBecomesTheStartingState) {
    auto doc = NewGraph();
    NamedState(*doc, "A", 0, 0);
    NamedState(*doc, "B", 0, 0);
    doc->states[0].flags = 1;
    doc->states[1].flags = 1;
    auto loaded = Read(WriteFsm(*doc));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->startingState, 1);
}

// Line ends are CRLF and the indents are spaces rather than tabs; the reader accepts both.
TEST(FsmFile, ReaderAcceptsWindowsLineEndsAndKeepsCodesAsWritten) {
    const std::string text =
        "StateBoxSize 80\r\nNumJoints 0\r\nNumStates 1\r\nNumTransitions 0\r\nNumShortcuts 0\r\n"
        "State 1 2\r\n{\r\n Name A\r\n AnimationFileName a.zva\r\n AnimationLength 1.5\r\n Type 258\r\n"
        " Translation 1 2 3\r\n TranslationForwardType 1\r\n Rotation -4\r\n StartupPercentage 1\r\n"
        " AttackPercentage 2\r\n RecoveryPercentage 3\r\n StartingTransitionPercentage 4\r\n"
        " EndingTransitionPercentage 5\r\n AttackingJoint 0\r\n AttackArea 1\r\n AttackDamage 6\r\n"
        " MinAttackDistance 7\r\n PushbackSide 8\r\n StunCapability 1\r\n Stance 1\r\n"
        " BlockingCapability -1\r\n Flags 0\r\n}\r\n";
    auto doc = Read(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->stateBoxSize, 80);
    // Never modulo 256: a code outside its list stays outside it.
    EXPECT_EQ(doc->states[0].moveType, 258u);
    // BlockingCapability -1 comes back with every bit set, so it compares equal to -1 as int32.
    EXPECT_EQ(static_cast<std::int32_t>(doc->states[0].blockingCapability), -1);
    EXPECT_EQ(doc->states[0].translation[2], 3.0f);
    EXPECT_EQ(doc->states[0].pushbackSide, 8.0f);
}

TEST(FsmFile, BadFilesAreRefusedWithTheirReason) {
    const std::string header = "StateBoxSize 100\nNumJoints 0\n";
    const std::string state =
        "State 0 0 { Name A AnimationFileName x AnimationLength 0 Type 0 Translation 0 0 0 "
        "TranslationForwardType 0 Rotation 0 StartupPercentage 0 AttackPercentage 0 "
        "RecoveryPercentage 0 StartingTransitionPercentage 0 EndingTransitionPercentage 0 "
        "AttackingJoint 0 AttackArea 0 AttackDamage 0 MinAttackDistance 0 PushbackSide 0 "
        "StunCapability 0 Stance 0 BlockingCapability 0 Flags 0 }\n";
    auto transition = [](const std::string& segments) {
        return "Transition { Segments " + segments +
               " StateFrom A StateTo A JoyStickCommand 0 ButtonCommand 0 ActiveTimePercentage 0 "
               "BlendingLength 0 }\n";
    };
    struct Case {
        std::string text;
        const char* reason;
    };
    // Each text fails in a different way. Counts of 257 states, 513 transitions, 257 shortcuts and
    // 129 joints are refused, and -1 gets the same reason as 257. Integers such as 1e3, x or 1.5
    // are not plain numbers, and a 64-character name is too long. Segments of one point and of
    // nine points are both refused.
    const Case cases[] = {
        {"", text::kReasonTruncated},
        {header + "NumStates 1 NumTransitions 0 NumShortcuts 0\n", text::kReasonTruncated},
        {header + "NumStates 257 NumTransitions 0 NumShortcuts 0\n", text::kReasonTooManyStates},
        {header + "NumStates -1 NumTransitions 0 NumShortcuts 0\n", text::kReasonTooManyStates},
        {header + "NumStates 0 NumTransitions 513 NumShortcuts 0\n", text::kReasonTooManyTransitions},
        {header + "NumStates 0 NumTransitions 0 NumShortcuts 257\n", text::kReasonTooManyShortcuts},
        {"StateBoxSize 100 NumJoints 129 NumStates 0 NumTransitions 0 NumShortcuts 0",
         text::kReasonTooManyJoints},
        {"StateBoxSize 0 NumJoints 0 NumStates 0 NumTransitions 0 NumShortcuts 0", text::kReasonBoxSize},
        {"StateBoxSize 1e3 NumJoints 0 NumStates 0 NumTransitions 0 NumShortcuts 0", text::kReasonNotANumber},
        {"StateBoxSize 100 NumJoints 0 NumStates 0 NumTransitions 0 NumShortcuts x", text::kReasonNotANumber},
        {"StateBoxSize 100 NumJoints 1 NumStates 0 NumTransitions 0 NumShortcuts 0 Joint: " +
             std::string(64, 'j'),
         text::kReasonLongToken},
        {header + "NumStates 1 NumTransitions 0 NumShortcuts 0\n" + state.substr(0, state.size() - 3),
         text::kReasonTruncated},
        {header + "NumStates 1 NumTransitions 0 NumShortcuts 1\n" + state + "Shortcut 0 0 { ShortcutTo B }",
         text::kReasonShortcutTarget},
        {header + "NumStates 1 NumTransitions 1 NumShortcuts 0\n" + state + transition("1 0 0"),
         text::kReasonSegments},
        {header + "NumStates 1 NumTransitions 1 NumShortcuts 0\n" + state +
             transition("9 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"),
         text::kReasonSegments},
        {header + "NumStates 1 NumTransitions 1 NumShortcuts 0\n" + state + transition("2 0 0 1.5 0"),
         text::kReasonNotANumber},
    };
    // Every case must fail and give exactly its own reason, not merely some reason.
    for (const Case& c : cases) {
        const char* reason = nullptr;
        EXPECT_FALSE(Read(c.text, &reason)) << c.text;
        EXPECT_STREQ(reason, c.reason) << c.text;
    }
    // The well-formed variant of the last cases reads.
    EXPECT_TRUE(
        Read(header + "NumStates 1 NumTransitions 1 NumShortcuts 0\n" + state + transition("2 0 0 5 0")));
}

// Cuts the sample file at every length from 0 to its full size. A read must succeed exactly when
// the cut keeps the last '}'. For example, text ending "}\n" succeeds at size-1 bytes and is
// refused at size-2, and each refusal must name a reason.
TEST(FsmFile, EveryTruncationIsRefusedOrReadSafely) {
    const std::string text = WriteFsm(*SampleMachine());
    const std::size_t lastBrace = text.rfind('}');
    for (std::size_t n = 0; n <= text.size(); ++n) {
        // A fresh buffer of exactly n bytes, so the sanitizer sees its end.
        std::unique_ptr<char[]> bytes(new char[n == 0 ? 1 : n]);
        std::memcpy(bytes.get(), text.data(), n);
        auto doc = NewGraph();
        const char* reason = nullptr;
        const bool ok = ReadFsm(bytes.get(), n, *doc, &reason);
        EXPECT_EQ(ok, n > lastBrace) << n;
        if (!ok) {
            EXPECT_NE(reason, nullptr);
        }
    }
}

// A name keeps its extension only when it already ends in ".fsm", in any letter case. "ryu.fsmx"
// and a bare "fsm" both get ".fsm" appended. FileNamePart takes the text after the last slash or
// backslash, whichever style is used, and is empty after a trailing separator.
TEST(FsmFile, FileExtensionAndFolderRules) {
    EXPECT_EQ(WithFsmExtension("ryu"), "ryu.fsm");
    EXPECT_EQ(WithFsmExtension("ryu.FSM"), "ryu.FSM");
    EXPECT_EQ(WithFsmExtension("ryu.Fsm"), "ryu.Fsm");
    EXPECT_EQ(WithFsmExtension("ryu.fsmx"), "ryu.fsmx.fsm");
    EXPECT_EQ(WithFsmExtension("fsm"), "fsm.fsm");
    EXPECT_EQ(FileNamePart("C:\\anims\\jab.zva"), "jab.zva");
    EXPECT_EQ(FileNamePart("/home/d/anims/jab.zva"), "jab.zva");
    EXPECT_EQ(FileNamePart("a/b\\c.zva"), "c.zva");
    EXPECT_EQ(FileNamePart("C:\\anims\\"), "");
    EXPECT_EQ(FileNamePart("plain.zva"), "plain.zva");
}

TEST(FsmFile, SaveAndLoadThroughFiles) {
    namespace fs = std::filesystem;
    // The file name is longer than 64 characters, showing that the 64-character token limit
    // applies to names inside the file and not to its path.
    const std::string path =
        zelvans::testing::TempPath("machine_with_a_rather_long_name_beyond_sixty_four_characters.fsm");
    auto doc = SampleMachine();
    const char* reason = nullptr;
    ASSERT_TRUE(SaveFsmFile(path, *doc, &reason));
    // After a successful save, no file is left at the path plus ".saving".
    EXPECT_FALSE(fs::exists(path + ".saving"));
    auto loaded = NewGraph();
    ASSERT_TRUE(LoadFsmFile(path, *loaded, &reason));
    EXPECT_EQ(WriteFsm(*loaded), WriteFsm(*doc));

    auto missing = NewGraph();
    EXPECT_FALSE(LoadFsmFile(path + ".absent", *missing, &reason));
    // A path that does not exist is refused with kReasonCannotOpen, distinct from the write-side
    // reason.
    EXPECT_STREQ(reason, text::kReasonCannotOpen);
    fs::remove(path);
}

TEST(FsmFile, FailedSaveKeepsThePreviousFile) {
    namespace fs = std::filesystem;
    const std::string path = zelvans::testing::TempPath("kept.fsm");
    const std::vector<unsigned char> previous = {'o', 'l', 'd'};
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, previous));
    // A directory at the ".saving" path makes the save fail. The check that follows shows the
    // existing file keeps its three bytes untouched.
    fs::create_directory(path + ".saving");  // the temporary file cannot be made
    auto doc = SampleMachine();
    const char* reason = nullptr;
    EXPECT_FALSE(SaveFsmFile(path, *doc, &reason));
    EXPECT_STREQ(reason, text::kReasonCannotWrite);
    EXPECT_EQ(zelvans::testing::ReadFileBytes(path), previous);
    fs::remove(path + ".saving");
    fs::remove(path);
    // Saving into folders that do not exist also fails.
    EXPECT_FALSE(SaveFsmFile(path + ".dir/none/x.fsm", *doc, &reason));
}

// Seeds for the fuzzer: corpus/fsm/ in the tests' scratch folder.
TEST(FsmCorpus, WritesSeeds) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(zelvans::testing::TempPath("corpus")) / "fsm";
    fs::create_directories(folder);
    auto empty = NewGraph();
    auto one = NewGraph();
    one->addState(1, 1);
    one->addTransition(3, 3);
    // There are three seeds: the full sample machine, an empty graph, and a single state with one
    // unattached transition.
    const std::string seeds[] = {WriteFsm(*SampleMachine()), WriteFsm(*empty), WriteFsm(*one)};
    int n = 0;
    for (const std::string& seed : seeds) {
        const std::string path = (folder / ("seed" + std::to_string(n++) + ".fsm")).string();
        ASSERT_TRUE(
            zelvans::testing::WriteFileBytes(path, std::vector<unsigned char>(seed.begin(), seed.end())));
    }
}
