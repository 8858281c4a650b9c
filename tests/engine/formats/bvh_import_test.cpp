// BVH import: hierarchy and motion from generated texts, limits, bad input,
// a truncation sweep and the real files made by other tools.
#include <gtest/gtest.h>

#include <zelvans/animation.h>
#include <zelvans/joint.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <zelvans/world.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "formats/bvh_loader.h"

#include "animation_test_util.h"
#include "bvh_fixture.h"
#include "fake_platform.h"
#include "formats/bvh_reader.h"
#include "test_paths.h"

namespace {

using animtest::ChainBvh;
using zelvans::testing::ScopedFakePlatform;

// Wraps a text BVH as raw bytes and calls CZelvansBVHLoader::Load on the caller's model. `motion`
// is passed straight through; the default 1 asks for the MOTION section as well as the hierarchy.
unsigned long Load(const std::string& text, CZelvansModelAnimated& model, int motion = 1) {
    CZelvansBVHLoader loader;
    return loader.Load(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), &model, motion);
}

// Each token is paired with the code GetKeyword must return. The -1 rows show that near misses are
// not keywords: "Frames" without the colon, "Site", an empty token and "JOINTS", which has a
// keyword as its prefix.
TEST(BvhImport, KeywordsMatchInAnyCase) {
    struct Case {
        const char* token;
        std::int32_t code;
    } cases[] = {{"HIERARCHY", 1},  {"hierarchy", 1},  {"Root", 2},       {"offset", 3}, {"cHaNnElS", 4},
                 {"JOINT", 5},      {"motion", 6},     {"FRAMES:", 7},    {"frame", 9},  {"END", 8},
                 {"xposition", 11}, {"ZPOSITION", 13}, {"Yrotation", 15}, {"{", 20},     {"}", 21},
                 {"Frames", -1},    {"Site", -1},      {"", -1},          {"JOINTS", -1}};
    // The token is streamed into the failure message, so a mismatch names the keyword that failed.
    for (const Case& c : cases) EXPECT_EQ(CZelvansBVHLoader::GetKeyword(c.token), c.code) << c.token;
}

// One root with two child joints, each ending in an End Site, and two frames of 6 + 3 + 3 = 12
// values. End Sites carry no channels, so they take no values. Keywords are written in mixed case
// to show that the hierarchy keywords match in any case.
TEST(BvhImport, HierarchyJointsChannelsAndEndSites) {
    const std::string text =
        "hierarchy\nroot Hips\n{\n offset 1 2 3\n channels 6 Xposition Yposition Zposition Zrotation "
        "Xrotation Yrotation\n"
        " Joint Chest\n {\n  Offset 0 5 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
        "  End Site\n  {\n   OFFSET 0 1 0\n  }\n }\n"
        " JOINT Leg\n {\n  OFFSET .5 -1 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n  End Site\n  {\n  "
        "OFFSET 0 -1 0\n  }\n }\n}\n"
        "MOTION\nFrames: 2\nFrame Time: 0.5\n"
        "1 2 3 90 0 0 10 20 30 0 0 -90\n4 5 6 0 0 0 0 0 0 0 0 0\n";
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(text, model), ZELVANS_OK);
    // Three named joints plus two End Sites give 5 entries. Each End Site is named "dummy"
    // followed by its own index (2 and 4).
    ASSERT_EQ(model.numJoints, 5);
    const char* names[] = {"Hips", "Chest", "dummy2", "Leg", "dummy3"};
    // 255 marks the root. Every other parent has a lower index, because joints are numbered in the
    // order they appear in the file.
    const int parents[] = {255, 0, 1, 0, 3};
    // Z X Y channels: order 5 (Rz outermost); End Sites keep the default.
    const int orders[] = {5, 5, 1, 5, 1};
    for (int j = 0; j < 5; ++j) {
        EXPECT_STREQ(model.joints[j]->name, names[j]);
        EXPECT_EQ(model.joints[j]->parentIndex, parents[j]) << names[j];
        EXPECT_EQ(model.joints[j]->index, j);
        EXPECT_EQ(model.joints[j]->rotationOrder, orders[j]) << names[j];
    }
    // Hips lists Chest and Leg (index 3) as children but not the End Sites, so joints[1] has none.
    EXPECT_EQ(model.joints[0]->numChildren, 2);
    EXPECT_EQ(model.joints[0]->children[1], 3);
    EXPECT_EQ(model.joints[1]->numChildren, 0) << "End Sites are not listed as children";
    // OFFSET values become initial translations: Hips z 3, and Leg x 0.5, read from ".5", which
    // has no leading zero.
    EXPECT_EQ(model.joints[0]->translation[2].initial, 3.0f);
    EXPECT_EQ(model.joints[3]->translation[0].initial, 0.5f);

    // The rate is 1 / Frame Time: 1 / 0.5 = 2 fps. The duration in milliseconds is 2 frames × 500
    // = 1000.
    ASSERT_EQ(model.numAnimations, 1);
    const CZelvansAnimationData& a = *model.animations[0];
    EXPECT_STREQ(a.name, "Default BVH Animation 0");
    EXPECT_EQ(a.numJoints, 5);
    EXPECT_FLOAT_EQ(a.framesPerSecond, 2.0f);
    EXPECT_FLOAT_EQ(a.duration, 1000.0f);
    const JointTrack& root = *a.tracks[0];
    EXPECT_EQ(root.numPositionKeys, 2u);
    EXPECT_EQ(root.numRotationKeys, 2u);
    // Frame 1's position (4 5 6) puts 6 in z, and its key time is 1 × 500 ms.
    EXPECT_EQ(root.positionFrames[1].value[2], 6.0f);
    EXPECT_FLOAT_EQ(root.positionFrames[1].time, 500.0f);
    // Hips frame 0 has Zrotation 90. It is stored in value[2], the slot named by the channel
    // rather than by its position in the list, and converted to 90 × π/180 ≈ 1.5708.
    EXPECT_NEAR(root.rotationFrames[0].value[2], 1.5707963f, 1e-6) << "degrees to radians, by channel name";
    const JointTrack& chest = *a.tracks[1];
    EXPECT_EQ(chest.numPositionKeys, 0u);
    EXPECT_EQ(chest.positionFrames, nullptr);
    // Chest's channels are Z X Y, so its frame 0 values 10 20 30 put X = 20 in value[0], in
    // radians.
    EXPECT_NEAR(chest.rotationFrames[0].value[0], 20 * 0.017453292f, 1e-6);
    // Leg's values 0 0 -90 follow the order Z X Y, so -90 is Y and lands in value[1].
    EXPECT_NEAR(a.tracks[3]->rotationFrames[0].value[1], -90 * 0.017453292f, 1e-6);
    // The End Site track (index 2) has no keys and no arrays.
    EXPECT_EQ(a.tracks[2]->numRotationKeys, 0u);
    EXPECT_EQ(a.tracks[2]->rotationFrames, nullptr);
}

TEST(BvhImport, FrameTimeAndCountGiveRateDurationAndKeyTimes) {
    CZelvansModelAnimated model;
    // By the counts checked in these tests, ChainBvh(n, frames) yields n + 2 model entries, the
    // last being the End Site. The frame rate asserted here is 30 fps.
    ASSERT_EQ(Load(ChainBvh(2, 100), model), ZELVANS_OK);
    const CZelvansAnimationData& a = *model.animations[0];
    EXPECT_NEAR(a.framesPerSecond, 30.0f, 1e-3);
    EXPECT_EQ(a.numFrames, 100.0f);
    // 100 frames × 33.333 ms ≈ 3333.33 ms. Key 2 is at 2 × 33.333 ≈ 66.67 ms.
    EXPECT_NEAR(a.duration, 3333.33f, 1e-2);
    EXPECT_NEAR(a.tracks[1]->rotationFrames[2].time, 66.67f, 1e-2);
    EXPECT_EQ(a.tracks[0]->positionFrames[99].value[0], 99.5f);
    EXPECT_EQ(a.tracks[3]->numRotationKeys, 0u) << "the End Site";
}

TEST(BvhImport, LineEndsAndNumbersWithoutLeadingZero) {
    // CRLF line ends throughout and a frame time with no leading zero.
    std::string mixed = ChainBvh(1, 3, ".0083333", "\r\n");
    // Only the line end before MOTION is turned back into "\n", so both kinds of line end appear
    // in one file.
    mixed.replace(mixed.find("\r\nMOTION"), 2, "\n");
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(mixed, model), ZELVANS_OK);
    EXPECT_EQ(model.numJoints, 3);
    // 3 frames × 8.3333 ms, which confirms ".0083333" was read as 0.0083333 s.
    EXPECT_NEAR(model.animations[0]->duration, 3 * 8.3333f, 1e-3);
    EXPECT_EQ(model.animations[0]->tracks[0]->positionFrames[2].value[1], 4.0f);
}

// Unlike the hierarchy keywords, "Frames:" must keep its case. In lower case the motion block is
// skipped, but the import still succeeds.
TEST(BvhImport, MotionWordsAreCaseSensitiveAndMotionIsOptional) {
    std::string text = ChainBvh(1, 2);
    text.replace(text.find("Frames:"), 7, "frames:");
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(text, model), ZELVANS_OK);
    EXPECT_EQ(model.numJoints, 3) << "the joints stay";
    EXPECT_EQ(model.numAnimations, 0);

    CZelvansModelAnimated still;
    // motion = 0 loads only the hierarchy, even though the text has a MOTION section.
    ASSERT_EQ(Load(ChainBvh(1, 2), still, 0), ZELVANS_OK);
    EXPECT_EQ(still.numJoints, 3);
    EXPECT_EQ(still.numAnimations, 0);
}

// Root A declares 2 channels, so each frame row holds 2 + 3 = 5 values. The test expects one
// message box per frame (3 in all), and the two root values are skipped rather than stored.
TEST(BvhImport, BadChannelCountShowsAMessageBoxPerFrameAndStoresNothing) {
    ScopedFakePlatform fake;
    const std::string text =
        "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 2 Xrotation Yrotation\n"
        "JOINT B\n{\nOFFSET 0 1 0\nCHANNELS 3 Zrotation Xrotation Yrotation\n}\n}\n"
        "MOTION\nFrames: 3\nFrame Time: 0.1\n1 2 3 4 5\n1 2 3 4 5\n1 2 30 4 5\n";
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(text, model), ZELVANS_OK);
    ASSERT_EQ(fake->messageBoxes.size(), 3u);
    EXPECT_NE(fake->messageBoxes[0].find("Problem in CZelvansBVHLoader::MotionMode()"), std::string::npos);
    const CZelvansAnimationData& a = *model.animations[0];
    // The root's rotation track is never allocated.
    EXPECT_EQ(a.tracks[0]->rotationFrames, nullptr);
    EXPECT_EQ(a.tracks[0]->numRotationKeys, 0u);
    // B still reads values 3 to 5 of each row. In frame 2 its Zrotation is 30, which shows the
    // skipped root values did not shift B's values.
    EXPECT_NEAR(a.tracks[1]->rotationFrames[2].value[2], 30 * 0.017453292f, 1e-6) << "values stay aligned";
}

// Two position channels and one rotation channel: no position array is created, but the rotation
// track is.
TEST(BvhImport, ThreePositionChannelsWriteNoMissingArray) {
    const std::string text =
        "HIERARCHY\nROOT A\n{\nOFFSET 0 0 0\nCHANNELS 3 Xposition Yposition Zrotation\n}\n"
        "MOTION\nFrames: 1\nFrame Time: 0.1\n7 8 90\n";
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(text, model), ZELVANS_OK);
    const JointTrack& t = *model.animations[0]->tracks[0];
    EXPECT_EQ(t.positionFrames, nullptr);
    EXPECT_NEAR(t.rotationFrames[0].value[2], 1.5707963f, 1e-6);
    // Only Z was given. X keeps 0.
    EXPECT_EQ(t.rotationFrames[0].value[0], 0.0f);
}

// Each case sits one step inside or outside a parser limit. A failed load must leave a model that
// already held two joints exactly as it was.
TEST(BvhImport, LimitsOfTheParseStateFailWithoutChangingTheModel) {
    // Builds `depth` nested joints, so the text opens `depth` braces without any OFFSET lines.
    auto nested = [](int depth) {
        std::string s = "HIERARCHY\nROOT R\n{\nCHANNELS 3 Xrotation Yrotation Zrotation\n";
        for (int i = 1; i < depth; ++i)
            s += "JOINT J" + std::to_string(i) + "\n{\nCHANNELS 3 Xrotation Yrotation Zrotation\n";
        for (int i = 0; i < depth; ++i) s += "}\n";
        return s;
    };
    // A root with `joints` children, each with `lines` CHANNELS lines of
    // `channelsEach` channels.
    auto flat = [](int joints, int channelsEach, int lines = 1) {
        std::string s = "HIERARCHY\nROOT R\n{\n";
        for (int i = 0; i < joints; ++i) {
            s += "JOINT J" + std::to_string(i) + "\n{\n";
            for (int l = 0; l < lines; ++l) {
                s += "CHANNELS " + std::to_string(channelsEach);
                for (int c = 0; c < channelsEach; ++c) s += " Xrotation";
                s += "\n";
            }
            s += "}\n";
        }
        return s + "}\n";
    };
    // Replaces the 10 characters "CHANNELS 3" with "CHANNELS -3".
    std::string negative = flat(1, 3);
    negative.replace(negative.find("CHANNELS 3"), 10, "CHANNELS -3");
    struct Case {
        const char* what;
        std::string text;
        unsigned long result;
    } cases[] = {
        {"16 open braces", nested(16), ZELVANS_OK},
        {"17 open braces", nested(17), ZELVANS_FAIL},
        {"128 joints", flat(127, 3), ZELVANS_OK},
        {"129 joints", flat(128, 3, 0), ZELVANS_FAIL},
        {"128 CHANNELS lines", flat(64, 3, 2), ZELVANS_OK},
        {"129 CHANNELS lines", flat(43, 3, 3), ZELVANS_FAIL},
        {"12 channels", flat(1, 12), ZELVANS_OK},
        {"13 channels", flat(1, 13), ZELVANS_FAIL},
        {"negative channel count", negative, ZELVANS_FAIL},
        {"CHANNELS before any joint", "HIERARCHY\nCHANNELS 3 Xrotation Yrotation Zrotation\n", ZELVANS_FAIL},
    };
    // Each case loads into a fresh model that is given a two-joint chain first, so a failure can
    // be checked against known contents. Counts: flat(127, 3) is the root + 127 = 128 joints;
    // flat(64, 3, 2) is 128 CHANNELS lines; flat(43, 3, 3) is 129.
    for (const Case& c : cases) {
        CZelvansModelAnimated model;
        animtest::AddChain(model, 2);
        EXPECT_EQ(Load(c.text, model), c.result) << c.what;
        // After a failure the joint count stays 2 and no third joint pointer is left behind.
        if (c.result == ZELVANS_FAIL) {
            EXPECT_EQ(model.numJoints, 2) << c.what;
            EXPECT_EQ(model.joints[2], nullptr) << c.what;
        }
    }
}

TEST(BvhImport, AbsurdFrameCountIsRejectedNotAllocated) {
    std::string text = ChainBvh(1, 1);
    // Replaces the 9 characters "Frames: 1" with a count of two billion. The load must fail
    // without allocating that many keys.
    text.replace(text.find("Frames: 1"), 9, "Frames: 2000000000");
    CZelvansModelAnimated model;
    EXPECT_EQ(Load(text, model), ZELVANS_FAIL);
    // A file a few frames short keeps the unset keys at time -1.
    std::string shorter = ChainBvh(1, 4);
    // Declares 6 frames but gives data for only 4.
    shorter.replace(shorter.find("Frames: 4"), 9, "Frames: 6");
    CZelvansModelAnimated cut;
    ASSERT_EQ(Load(shorter, cut), ZELVANS_OK);
    // Keys 4 and 5 are never written, so they keep time -1.
    EXPECT_EQ(cut.animations[0]->tracks[0]->rotationFrames[5].time, -1.0f);
    // Key 3 is at 3 × 33.33 ms ≈ 100 ms.
    EXPECT_NEAR(cut.animations[0]->tracks[0]->rotationFrames[3].time, 100.0f, 1e-3);
}

// The float strtof reads from the whole of `token`, or false when strtof
// stops before the end.
bool StrtofWhole(const std::string& token, float* out) {
    char* end = nullptr;
    *out = std::strtof(token.c_str(), &end);
    // strtof on "" sets `end` to the start, which would equal the end of an empty token, so the
    // empty case is refused explicitly.
    return !token.empty() && end == token.c_str() + token.size();
}

// Compares the bit patterns rather than the float values, so -0 differs from 0, where EXPECT_EQ
// would treat them as equal.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Decimal texts near float rounding boundaries: the shortest and longer
// spellings of pseudo-random floats of all magnitudes, and random digit runs.
std::vector<std::string> ManyDecimalTexts() {
    std::vector<std::string> texts;
    // A fixed-seed linear congruential generator gives the same 9000 texts on every run.
    std::uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    char buffer[64];
    for (int i = 0; i < 3000; ++i) {
        // Clearing the top bit keeps the float positive. The sign is added later by printing -f.
        std::uint32_t bits = next() & 0x7FFFFFFFu;
        // An all-ones exponent (infinity or NaN) loses bit 23, which makes the exponent 0xFE, the
        // largest finite one.
        if ((bits >> 23) == 0xFF) bits &= 0x7F7FFFFFu;  // finite only
        float f;
        std::memcpy(&f, &bits, sizeof f);
        const char* formats[] = {"%.9g", "%.8g", "%.17g", "%.6f", "%.4f"};
        // The five formats cycle with i, and odd i prints the negative.
        std::snprintf(buffer, sizeof buffer, formats[i % 5], static_cast<double>(i % 2 ? -f : f));
        texts.push_back(buffer);
        // Random digit runs with up to 5 integer digits and a full 32-bit fraction. Every third
        // one is negative.
        std::snprintf(buffer, sizeof buffer, "%s%u.%u", i % 3 ? "" : "-", next() % 100000u, next());
        texts.push_back(buffer);
        // A fixed 5-digit fraction with leading zeros, as BVH exporters often write it.
        std::snprintf(buffer, sizeof buffer, "%u.%05u", next() % 1000u, next() % 100000u);
        texts.push_back(buffer);
    }
    return texts;
}

// ScanDecimalFloat must either decline a token or give exactly strtof's float for it. kEither
// covers subnormals and overflow, where declining is allowed.
TEST(BvhNumbers, QuickScannerGivesStrtofsFloatOrDeclines) {
    enum Expect { kAccepts, kDeclines, kEither };
    const struct {
        const char* token;
        Expect expect;
    } cases[] = {{"0", kAccepts},
                 {"-0", kAccepts},
                 {"-0.0000", kAccepts},
                 {"1.5", kAccepts},
                 {"-12.3456", kAccepts},
                 {".5", kAccepts},
                 {"-.5", kAccepts},
                 {"5.", kAccepts},
                 {"0.1", kAccepts},
                 {"40.0000", kAccepts},
                 {"16777216", kAccepts},
                 {"16777217", kAccepts},
                 {"0.0000000001", kAccepts},
                 {"12345678.9", kAccepts},
                 {"123456789.123456789", kAccepts},
                 {"0.000000000000000000000000000001", kAccepts},
                 {"1.000000059604644775390625", kAccepts},        // halfway: ties to even
                 {"1.000000059604644775390625000001", kAccepts},  // just above halfway
                 {"3.4028235e38", kAccepts},
                 {"1E5", kAccepts},
                 {"1e+05", kAccepts},
                 {"7e-3", kAccepts},
                 {"-2.5E-3", kAccepts},
                 {"1e-40", kEither},
                 {"1.4e-45", kEither},
                 {"1e-50", kEither},
                 {"1e39", kEither},
                 {"-1e39", kEither},
                 {"+1.5", kDeclines},
                 {"+.5", kDeclines},
                 {"1.5abc", kDeclines},
                 {"nan", kDeclines},
                 {"-nan", kDeclines},
                 {"NAN(123)", kDeclines},
                 {"inf", kDeclines},
                 {"-Infinity", kDeclines},
                 {"0x1p3", kDeclines},
                 {"-0x1.8p1", kDeclines},
                 {"0x10", kDeclines},
                 {"1e", kDeclines},
                 {"1e+", kDeclines},
                 {".", kDeclines},
                 {"-", kDeclines},
                 {"", kDeclines},
                 {"1..2", kDeclines},
                 {"--1", kDeclines},
                 {"1,5", kDeclines},
                 {"e5", kDeclines}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const std::string token = c.token;
        // A sentinel that shows whether a declined token wrote anything.
        float quick = 12345.0f;
        const bool accepted = zelvans::ScanDecimalFloat(token.data(), token.data() + token.size(), &quick);
        if (c.expect != kEither) {
            EXPECT_EQ(accepted, c.expect == kAccepts);
        }
        float slow = 0.0f;
        // An accepted token must also be fully read by strtof and give the same bits.
        if (accepted) {
            ASSERT_TRUE(StrtofWhole(token, &slow));
            EXPECT_TRUE(SameBits(quick, slow)) << quick << " vs " << slow;
        } else {
            EXPECT_EQ(quick, 12345.0f) << "a declined token leaves the value alone";
        }
    }
    int accepted = 0;
    for (const std::string& token : ManyDecimalTexts()) {
        float quick = 0.0f, slow = 0.0f;
        // Any generated text the scanner declines is skipped here and counted against the total
        // below.
        if (!zelvans::ScanDecimalFloat(token.data(), token.data() + token.size(), &quick)) continue;
        ++accepted;
        ASSERT_TRUE(StrtofWhole(token, &slow)) << token;
        ASSERT_TRUE(SameBits(quick, slow)) << token << ": " << quick << " vs " << slow;
    }
    // 3000 iterations × 3 texts = 9000, so a single decline fails this check.
    EXPECT_EQ(accepted, 9000) << "every plain decimal takes the quick path";
}

// Motion values, whichever way they are spelled, are stored as strtof reads
// the (at most 63-character) token: positions as read, rotations in radians.
TEST(BvhImport, MotionValuesAreStoredExactlyAsStrtofReadsThem) {
    // Spellings that ScanDecimalFloat declines or that sit at limits. The load must still store
    // what strtof makes of them.
    std::vector<std::string> tokens = {"+1.5",
                                       "+.5",
                                       "1.5abc",
                                       "0x1p-2",
                                       "-0x1.8p1",
                                       "nan",
                                       "-inf",
                                       "1e39",
                                       "1e-40",
                                       "1e-50",
                                       "7e-3",
                                       "-.25",
                                       "5.",
                                       "1e",
                                       "0.1",
                                       "-0",
                                       "16777217",
                                       "3.4028235e38",
                                       "1.000000059604644775390625000001",
                                       std::string(70, '1'),                  // cut to 63 characters
                                       "0." + std::string(61, '0') + "1e5"};  // exponent beyond the cut
    // The generated texts are added, then padding to a multiple of 6 fills the last frame.
    for (const std::string& t : ManyDecimalTexts()) tokens.push_back(t);
    while (tokens.size() % 6 != 0) tokens.push_back("1");
    // One root with six channels, so each row of 6 tokens is one frame.
    std::string text =
        "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\nCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
        "Yrotation\n"
        "End Site\n{\nOFFSET 0 1 0\n}\n}\nMOTION\nFrames: " +
        std::to_string(tokens.size() / 6) + "\nFrame Time: 0.04\n";
    // Values are separated by a tab and a space, and each row ends with CRLF.
    for (std::size_t i = 0; i < tokens.size(); ++i) text += tokens[i] + (i % 6 == 5 ? "\r\n" : "\t ");
    CZelvansModelAnimated model;
    ASSERT_EQ(Load(text, model), ZELVANS_OK);
    const JointTrack& root = *model.animations[0]->tracks[0];
    ASSERT_EQ(root.numPositionKeys, tokens.size() / 6);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(tokens[i]);
        // Only the first 63 characters count: the 70-digit run is cut, and the last token's 63
        // characters are "0." plus 61 zeros, so its "1e5" is lost and it reads as 0.
        float expected = std::strtof(tokens[i].substr(0, 63).c_str(), nullptr);
        const std::size_t frame = i / 6, channel = i % 6;
        // Channels: X Y Z position, then Z X Y rotation.
        const int rotationAxis[3] = {2, 0, 1};
        const float stored = channel < 3 ? root.positionFrames[frame].value[channel]
                                         : root.rotationFrames[frame].value[rotationAxis[channel - 3]];
        // The same degree-to-radian factor is applied here, so rotations must match bit for bit.
        if (channel >= 3) expected = expected * 0.017453292f;
        EXPECT_TRUE(SameBits(stored, expected)) << stored << " vs " << expected;
    }
}

// Loads every prefix of a valid file, from empty to complete. Each one must end in OK or FAIL, and
// any joints kept must still form a tree.
TEST(BvhImport, EveryTruncationIsHandled) {
    const std::string full = ChainBvh(3, 4, "0.04", "\r\n");
    for (std::size_t n = 0; n <= full.size(); ++n) {
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        CZelvansModelAnimated model;
        CZelvansBVHLoader loader;
        // An empty prefix is passed as a null pointer with size 0.
        const unsigned long r = loader.Load(cut.empty() ? nullptr : cut.data(), cut.size(), &model, 1);
        EXPECT_TRUE(r == ZELVANS_OK || r == ZELVANS_FAIL) << n;
        for (unsigned j = 0; j < model.numJoints; ++j) {
            // A parent is the root marker 255 or an earlier joint, so following parents always
            // ends at the root.
            EXPECT_TRUE(model.joints[j]->parentIndex == 255 || model.joints[j]->parentIndex < j) << n;
        }
    }
}

// A fake platform, a world and a helper that writes text to a temp path for AddSkeletonAnimation
// to read.
class BvhWorld : public ::testing::Test {
protected:
    ScopedFakePlatform fake;
    CZelvansWorld world;
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = zelvans::testing::TempPath(name);
        zelvans::testing::WriteFileBytes(path, animtest::FromText(text));
        return path;
    }
};

TEST_F(BvhWorld, NewModelIsNamedTimedAndPosedFrameByFrame) {
    const std::string path = Write("walk.cycle.bvh", ChainBvh(2, 10));
    // Every BVH import in these tests passes ZELVANS_FAIL as the second argument. A null third
    // argument asks for a new model.
    ASSERT_EQ(world.AddSkeletonAnimation(path.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_OK);
    CZelvansModelAnimated* model = nullptr;
    // The new model is named from the file name cut at the first dot: "walk.cycle.bvh" becomes
    // "walk".
    ASSERT_EQ(world.GetModel("walk", &model), ZELVANS_OK);
    EXPECT_NE(model->timer, nullptr);
    // BVH carries no mesh, so the world's vertex total stays 0.
    EXPECT_EQ(world.totalVertices, 0u);
    ASSERT_EQ(world.LoadKeyFrame(model->animations[0], 3), ZELVANS_OK);
    // After keyframe 3 the root's x translation is 3.5 and appears in matrix element 12, with y in
    // element 13.
    EXPECT_FLOAT_EQ(model->joints[0]->translation[0].current, 3.5f);
    EXPECT_FLOAT_EQ(model->joints[0]->finalMatrix.m[12], 3.5f);
    EXPECT_FLOAT_EQ(model->joints[0]->finalMatrix.m[13], 6.0f);
    for (float f : model->joints[3]->finalMatrix.m) EXPECT_TRUE(std::isfinite(f));
}

TEST_F(BvhWorld, ExistingModelGetsNewJointsAndAnotherAnimation) {
    const std::string first = Write("a.bvh", ChainBvh(4, 3));
    const std::string second = Write("b.bvh", ChainBvh(1, 5));
    ASSERT_EQ(world.AddSkeletonAnimation(first.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_OK);
    CZelvansModelAnimated* model = nullptr;
    ASSERT_EQ(world.GetModel("a", &model), ZELVANS_OK);
    // ChainBvh(4, 3) yields 6 entries.
    ASSERT_EQ(model->numJoints, 6);
    // Naming model "a" adds to it instead of making a new model.
    ASSERT_EQ(world.AddSkeletonAnimation(second.c_str(), ZELVANS_FAIL, "a", 1), ZELVANS_OK);
    EXPECT_EQ(world.numModels, 1u);
    // The second file's skeleton of 3 replaces the first one's 6, and the freed slots are cleared.
    EXPECT_EQ(model->numJoints, 3);
    EXPECT_EQ(model->joints[3], nullptr);
    ASSERT_EQ(model->numAnimations, 2);
    EXPECT_STREQ(model->animations[1]->name, "Default BVH Animation 1");
    EXPECT_EQ(model->animations[1]->index, 1);
    EXPECT_EQ(model->animations[1]->model, model);
    // The older animation has more tracks than the model has joints now.
    EXPECT_EQ(world.LoadKeyFrame(model->animations[0], 1), ZELVANS_OK);
    model->LoadFrame(model->animations[0], 0);
    EXPECT_EQ(model->AdvanceAnimation(10), ZELVANS_OK);
}

TEST(BvhImport, TextWithoutHierarchyKeepsTheModelsSkeleton) {
    CZelvansModelAnimated model;
    animtest::AddChain(model, 4);
    // With no HIERARCHY the load succeeds but leaves the model's four joints alone.
    ASSERT_EQ(Load("just some words\n", model), ZELVANS_OK);
    EXPECT_EQ(model.numJoints, 4);
    EXPECT_NE(model.joints[3], nullptr);
}

TEST_F(BvhWorld, FailuresLeaveTheWorldUnchanged) {
    EXPECT_EQ(
        world.AddSkeletonAnimation(zelvans::testing::TempPath("none.bvh").c_str(), ZELVANS_FAIL, nullptr, 1),
        ZELVANS_FAIL);
    // A parent model name that does not exist fails.
    EXPECT_EQ(world.AddSkeletonAnimation("x.bvh", ZELVANS_FAIL, "no such model", 1), ZELVANS_FAIL);
    std::string deep = "HIERARCHY\nROOT R\n";
    // 17 opening braces go past the nesting limit, so the load fails.
    for (int i = 0; i < 17; ++i) deep += "{\n";
    const std::string path = Write("deep.bvh", deep);
    EXPECT_EQ(world.AddSkeletonAnimation(path.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_FAIL);
    EXPECT_EQ(world.numModels, 0u);
    // After the three failures there are still no models and no timers.
    EXPECT_EQ(world.timers->count, 0u);

    // Another file type reads nothing but still registers a new model.
    EXPECT_EQ(world.AddSkeletonAnimation(path.c_str(), 0, nullptr, 1), ZELVANS_OK);
    ASSERT_EQ(world.numModels, 1u);
    EXPECT_EQ(static_cast<CZelvansModelAnimated*>(world.models[0])->numJoints, 0);
}

// A real file's expected counts: joints, End Sites and frames, plus its frame time in seconds.
struct RealBvh {
    const char* file;
    unsigned joints, endSites, frames;
    float frameTime;
};

class BvhRealFiles : public ::testing::TestWithParam<RealBvh> {};

TEST_P(BvhRealFiles, ImportWithTheirCounts) {
    const RealBvh& r = GetParam();
    ZELVANS_REQUIRE_REAL_FILE(path, std::string("bvh/") + r.file);
    ScopedFakePlatform fake;
    CZelvansWorld world;
    ASSERT_EQ(world.AddSkeletonAnimation(path.c_str(), ZELVANS_FAIL, nullptr, 1), ZELVANS_OK);
    CZelvansModelAnimated* model = static_cast<CZelvansModelAnimated*>(world.models[0]);
    // Each End Site is stored as an extra joint, so the total is joints + endSites.
    EXPECT_EQ(model->numJoints, r.joints + r.endSites);
    unsigned dummies = 0;
    // End Sites are recognised by their "dummy" name prefix.
    for (unsigned j = 0; j < model->numJoints; ++j)
        dummies += std::strncmp(model->joints[j]->name, "dummy", 5) == 0;
    EXPECT_EQ(dummies, r.endSites);
    ASSERT_EQ(model->numAnimations, 1);
    const CZelvansAnimationData& a = *model->animations[0];
    EXPECT_EQ(a.numFrames, static_cast<float>(r.frames));
    // For example, walk01 gives 101 × 0.0416667 × 1000 ≈ 4208 ms, within 0.5 ms.
    EXPECT_NEAR(a.duration, r.frames * r.frameTime * 1000.0f, 0.5f);
    EXPECT_EQ(a.tracks[0]->numRotationKeys, r.frames);
    EXPECT_TRUE(fake->messageBoxes.empty());
    // Every frame of every track was written, and poses stay finite.
    for (unsigned j = 0; j < a.numJoints; ++j) {
        if (a.tracks[j]->rotationFrames == nullptr) continue;
        // A track whose last key has the right time was filled up to the final frame rather than
        // left at -1.
        EXPECT_NEAR(a.tracks[j]->rotationFrames[r.frames - 1].time, (r.frames - 1) * r.frameTime * 1000.0f,
                    0.5f);
    }
    // Every seventh frame is posed, and all matrices must stay finite.
    for (unsigned f = 0; f < r.frames; f += 7) {
        world.LoadKeyFrame(model->animations[0], f);
        for (unsigned j = 0; j < model->numJoints; ++j)
            for (float v : model->joints[j]->finalMatrix.m)
                ASSERT_TRUE(std::isfinite(v)) << r.file << " " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BvhRealFiles,
                         ::testing::Values(RealBvh{"walk01.bvh", 19, 5, 101, 0.0416667f},
                                           RealBvh{"rotation_first_root.bvh", 4, 2, 4, 0.04f},
                                           RealBvh{"cmu_12_01_walk.bvh", 31, 7, 524, 0.0083333f},
                                           RealBvh{"dataset-1_punch_normal_001.bvh", 22, 5, 224,
                                                   0.0333333f}));

}  // namespace
