/*
 * Records 120 frames of two seeded random players, writes them as a replay file and reads it back,
 * checking the version, data tag, counts and a full Verify run. Damaged, shortened or lengthened
 * bytes, other character data, another runtime version and a changed stored hash must each be
 * refused with a message saying what is wrong. A failed read must keep the replay read before it.
 */
#include <gtest/gtest.h>
#include <zelvans/netplay.h>
#include <zelvans/result.h>

#include <string>
#include <vector>

#include "netplay_fixture.h"
#include "test_paths.h"

namespace {

using nettest::Controller;
using nettest::Side;
using zelvans::testing::ReadFileBytes;
using zelvans::testing::TempPath;

// An arbitrary data tag; Begin and Verify must be given the same one.
constexpr std::uint64_t kData = 0x1234;

// 120 frames of two random players, a hash every 30 frames; written to disk.
std::string RecordedReplay(const std::string& name) {
    Side side;
    CZelvansReplay replay;
    EXPECT_EQ(replay.Reset(&side.match, kData), ZELVANS_OK);
    Controller a(1), b(2);
    for (std::uint32_t f = 0; f < 120; ++f) {
        // Hashes are added before stepping at frames 0, 30, 60 and 90, and once more after the
        // loop at frame 120: five in all, as the first test expects.
        if (f % 30 == 0) replay.AddHash(f, side.match.Hash());
        const ZelvansMoveInput in[2] = {a.Input(), b.Input()};
        replay.AddFrame(in[0], in[1]);
        side.match.Step(in[0], in[1]);
    }
    replay.AddHash(120, side.match.Hash());
    const std::string path = TempPath(name);
    EXPECT_EQ(replay.Write(path.c_str()), ZELVANS_OK);
    return path;
}

TEST(Replay, AWrittenReplayReadsBackAndVerifies) {
    CZelvansReplay replay;
    ASSERT_EQ(replay.Read(RecordedReplay("verify.zvr").c_str()), ZELVANS_OK) << replay.Error();
    EXPECT_EQ(replay.RuntimeVersion(), ZELVANS_RUNTIME_VERSION);
    EXPECT_EQ(replay.DataHash(), kData);
    EXPECT_EQ(replay.NumFrames(), 120u);
    EXPECT_EQ(replay.NumHashes(), 5u);
    Side side;
    std::uint32_t bad = 0;
    EXPECT_EQ(replay.Verify(&side.match, kData, &bad), ZELVANS_OK) << replay.Error();
    EXPECT_EQ(side.match.Frame(), 120u);
}

// Each damage leaves the replay read before untouched and says what is wrong.
TEST(Replay, DamagedBytesAreRefusedWithAReason) {
    const std::vector<unsigned char> good = ReadFileBytes(RecordedReplay("damaged.zvr"));
    ASSERT_GT(good.size(), 100u);
    // The test reads the start state's size as 16 bits, lowest byte first, from bytes 18 and 19.
    // The frame count sits 22 bytes plus that size into the file, and the hash count follows after
    // the 4-byte count and 120 inputs of 4 bytes each.
    const std::size_t startSize = good[18] | good[19] << 8;
    const std::size_t frameCount = 22 + startSize;
    const std::size_t hashCount = frameCount + 4 + 120 * 4;
    struct Case {
        const char* what;
        std::size_t at;
        unsigned char value;
        const char* reason;
    } cases[] = {
        {"magic", 0, 'X', "not a replay"},
        {"format", 4, 9, "replay format 9"},
        {"start size", 21, 0x40, "start state"},
        {"frame count", frameCount + 3, 0x10, "inputs are cut short"},
        {"hash count", hashCount + 3, 0x10, "hashes are cut short"},
        {"hash order", hashCount + 4 + 12, 0, "out of order"},
        {"hash past the end", hashCount + 4 + 4 * 12 + 1, 0x7f, "past the last frame"},
    };
    CZelvansReplay replay;
    ASSERT_EQ(replay.ReadBytes(good.data(), good.size()), ZELVANS_OK);
    // Each case changes one byte of a fresh copy. Hash entries are taken as 12 bytes each, so
    // hashCount + 4 + 12 starts the second entry (frame 30) and hashCount + 4 + 48 starts the last
    // one (frame 120).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = good;
        bytes[c.at] = c.value;
        EXPECT_EQ(replay.ReadBytes(bytes.data(), bytes.size()), ZELVANS_FAIL);
        EXPECT_NE(std::string(replay.Error()).find(c.reason), std::string::npos) << replay.Error();
        // A failed read keeps the 120 frames of the good read made before the loop.
        EXPECT_EQ(replay.NumFrames(), 120u);
    }
    // Every seventh length short of the full file must fail, starting from empty.
    for (std::size_t size = 0; size < good.size(); size += 7)
        EXPECT_EQ(replay.ReadBytes(good.data(), size), ZELVANS_FAIL) << size;
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    EXPECT_EQ(replay.ReadBytes(longer.data(), longer.size()), ZELVANS_FAIL);
    EXPECT_NE(std::string(replay.Error()).find("bytes follow"), std::string::npos);
}

TEST(Replay, OtherRuntimeOrDataOrAChangedHashIsRefused) {
    std::vector<unsigned char> bytes = ReadFileBytes(RecordedReplay("foreign.zvr"));
    CZelvansReplay replay;
    Side side;
    ASSERT_EQ(replay.ReadBytes(bytes.data(), bytes.size()), ZELVANS_OK);
    EXPECT_EQ(replay.Begin(&side.match, kData + 1), ZELVANS_FAIL);
    EXPECT_NE(std::string(replay.Error()).find("other character data"), std::string::npos) << replay.Error();

    bytes[6] = static_cast<unsigned char>(ZELVANS_RUNTIME_VERSION + 1);
    ASSERT_EQ(replay.ReadBytes(bytes.data(), bytes.size()), ZELVANS_OK);
    EXPECT_EQ(replay.Begin(&side.match, kData), ZELVANS_FAIL);
    EXPECT_NE(std::string(replay.Error()).find("runtime version"), std::string::npos) << replay.Error();

    // The third stored hash (frame 60) changed: Verify names that frame.
    bytes[6] = static_cast<unsigned char>(ZELVANS_RUNTIME_VERSION);
    // Hash entries end the file at 12 bytes each, so size - 36 starts the third of five, which is
    // frame 60. The +4 skips what the test takes as the frame field, so one bit of the stored hash
    // itself flips.
    bytes[bytes.size() - 12 * 3 + 4] ^= 1;
    ASSERT_EQ(replay.ReadBytes(bytes.data(), bytes.size()), ZELVANS_OK);
    std::uint32_t bad = 0;
    EXPECT_EQ(replay.Verify(&side.match, kData, &bad), ZELVANS_FAIL);
    EXPECT_EQ(bad, 60u) << replay.Error();
}

}  // namespace
