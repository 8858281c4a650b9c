// The animation file: round trips, layout, bad files and unsafe names.
#include <gtest/gtest.h>

#include <zelvans/animation.h>
#include <zelvans/model.h>
#include <zelvans/result.h>
#include <cstdio>
#include <filesystem>

#include "animation_test_util.h"
#include "formats/zva_reader.h"
#include "test_paths.h"

namespace {

using animtest::Bytes;
using animtest::Insert;
using zelvans::testing::ReadFileBytes;
using zelvans::testing::TempPath;
using zelvans::testing::WriteFileBytes;

// A three-joint animation with uneven key counts and awkward float values.
CZelvansAnimationData* KeyedAnimation(CZelvansModelAnimated& model, const char* name) {
    // Track 0 gets five position keys about 41.67 apart and three rotation keys at 0.3, 100.3 and
    // 200.3. Track 2 gets one rotation key and track 1 none. The odd[] indices stay within 0..5
    // for every k used: k+1 reaches at most 5, and 5-k at least 1.
    animtest::AddChain(model, 3);
    CZelvansAnimationData* a = animtest::NewAnimation(model, name);
    a->framesPerSecond = 24.0f;
    a->numFrames = 47.0f;
    a->duration = 1958.3334f;
    const float odd[] = {1.0f / 3.0f, -0.0f, 1e-38f, -123456.789f, 3.4e38f, 0.1f};
    for (int k = 0; k < 5; ++k)
        Insert(*a->tracks[0], KEY_POSITION, 41.666668f * k, odd[k], odd[k + 1], odd[5 - k]);
    for (int k = 0; k < 3; ++k)
        Insert(*a->tracks[0], KEY_ROTATION, 100.0f * k + 0.3f, odd[k + 2], odd[k], odd[k + 1]);
    Insert(*a->tracks[2], KEY_ROTATION, 7.0f, 6.27f, -1.0f, 0.5f);
    return a;
}

// 80 header bytes, plus a 36-byte record for each track and 16 bytes for each key. For
// KeyedAnimation: 80 + 3×36 + 16×(8+0+1) = 332.
std::size_t ExpectedSize(const CZelvansAnimationData& a) {
    std::size_t size = 80;
    for (unsigned j = 0; j < a.numJoints; ++j)
        size += 36 + 16 * (a.tracks[j]->numPositionKeys + a.tracks[j]->numRotationKeys);
    return size;
}

TEST(ZvaFile, SaveLoadSaveRoundTripsBitForBit) {
    CZelvansModelAnimated model;
    CZelvansAnimationData* a = KeyedAnimation(model, "roundtrip");
    // The save writes "<name>.zva" in the working directory, which is why the plain file name is
    // read back.
    ASSERT_EQ(model.SaveAnimationToFile(a->index, 0), ZELVANS_OK);
    const auto first = ReadFileBytes("roundtrip.zva");
    ASSERT_EQ(first.size(), ExpectedSize(*a));

    CZelvansModelAnimated other;  // no joints: the blocks come from the file
    CZelvansAnimationData* loaded = nullptr;
    ASSERT_EQ(other.LoadAnimationFromFile("roundtrip.zva", 0, &loaded), ZELVANS_OK);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->model, &other);
    EXPECT_EQ(loaded->index, 0);
    EXPECT_EQ(other.numAnimations, 1);
    EXPECT_EQ(other.currentAnimation, 255) << "loading does not make it current";
    EXPECT_STREQ(loaded->name, "roundtrip");
    EXPECT_EQ(loaded->numJoints, 3);
    // The duration is compared as raw bits, because 1958.3334f has to survive exactly, not just
    // approximately.
    EXPECT_EQ(std::memcmp(&loaded->duration, &a->duration, 4), 0);
    for (unsigned j = 0; j < 3; ++j) {
        const JointTrack& x = *a->tracks[j];
        const JointTrack& y = *loaded->tracks[j];
        ASSERT_EQ(x.numPositionKeys, y.numPositionKeys);
        ASSERT_EQ(x.numRotationKeys, y.numRotationKeys);
        EXPECT_EQ(y.jointIndex, j);
        const KeyNode *p = x.positionKeys, *q = y.positionKeys;
        // Walks both rings through next and compares each key bytewise, so -0.0 against 0.0 or a
        // changed low bit would count as a difference.
        for (std::uint32_t k = 0; k < x.numPositionKeys; ++k, p = p->next, q = q->next)
            EXPECT_EQ(std::memcmp(p->key, q->key, sizeof(Key)), 0) << j << "/" << k;
        // After loading, the position cursor sits at the head of the ring.
        EXPECT_EQ(y.positionCursor, y.positionKeys);
    }
    // Saving the loaded copy gives the same bytes.
    std::filesystem::remove("roundtrip.zva");
    // The old file was removed, so this save must create it afresh, and a leftover file cannot
    // make the comparison pass.
    ASSERT_EQ(other.SaveAnimationToFile(0, 0), ZELVANS_OK);
    EXPECT_EQ(ReadFileBytes("roundtrip.zva"), first);
}

TEST(ZvaFile, LayoutOfHeaderAndTrackRecords) {
    CZelvansModelAnimated model;
    animtest::AddChain(model, 2);
    CZelvansAnimationData* a = animtest::NewAnimation(model, "blank");
    // Sets bytes 6..15 of the name to 'x', past the terminator at byte 5. The expected header pads
    // with zeros, so those bytes must be written as zero.
    std::memset(a->name + 6, 'x', 10);  // bytes after the terminator are written as zero
    const std::vector<std::uint8_t> bytes = zelvans::WriteZva(*a);
    ASSERT_EQ(bytes.size(), 80u + 2 * 36);
    Bytes expected;
    // 64-byte name, three floats, a one-byte track count of 2 and three pad bytes: 64+12+1+3 = 80.
    expected.text("blank", 64).f32(30).f32(30).f32(1000).u8(2).zeros(3);
    // Each empty track record is its joint byte followed by 35 zero bytes.
    expected.u8(0).zeros(35).u8(1).zeros(35);
    EXPECT_EQ(bytes, expected.data);

    // An animation without keys loads back with empty rings.
    CZelvansAnimationData* loaded = nullptr;
    ASSERT_EQ(zelvans::ReadZva(bytes.data(), bytes.size(), &loaded), zelvans::ReaderStatus::kOk);
    EXPECT_EQ(loaded->tracks[1]->positionKeys, nullptr);
    EXPECT_EQ(loaded->tracks[1]->numRotationKeys, 0u);
    delete loaded;
}

TEST(ZvaFile, KeysOutOfOrderLoadSortedAndEqualTimesMerge) {
    Bytes file;
    file.text("shuffled", 64).f32(30).f32(30).f32(1000).u8(1).zeros(3);
    // The block's joint byte is 9 even though there is only one block. The counts 1 and 4 send the
    // four keys below to the position ring and the fifth to the rotation ring, as the checks show.
    file.u8(9).zeros(3).u32(1).u32(4).zeros(24);
    for (float t : {300.0f, 100.0f, 200.0f, 100.00001f}) file.f32(t).f32(t).f32(0).f32(0);
    file.f32(5).f32(1).f32(2).f32(3);
    CZelvansAnimationData* a = nullptr;
    ASSERT_EQ(zelvans::ReadZva(file.data.data(), file.data.size(), &a), zelvans::ReaderStatus::kOk);
    const JointTrack& t = *a->tracks[0];
    EXPECT_EQ(t.jointIndex, 0) << "the block's position gives the joint";
    // Four position keys with times 300, 100, 200 and 100.00001 come back sorted, and the two near
    // 100 are merged, leaving 3 keys.
    EXPECT_EQ(animtest::RingTimes(t.positionKeys, t.numPositionKeys), (std::vector<float>{100, 200, 300}));
    EXPECT_FLOAT_EQ(t.positionKeys->key->value[0], 100.00001f) << "the later key's value wins";
    // Nodes are numbered after sorting, so the third node carries 2.
    EXPECT_EQ(t.positionKeys->next->next->number, 2u);
    EXPECT_EQ(t.numRotationKeys, 1u);
    delete a;
}

TEST(ZvaFile, EveryTruncationIsRejectedAndLeavesTheModelUnchanged) {
    CZelvansModelAnimated model;
    CZelvansAnimationData* a = KeyedAnimation(model, "sweep");
    const std::vector<std::uint8_t> full = zelvans::WriteZva(*a);
    for (std::size_t n = 0; n < full.size(); ++n) {
        // A fresh exact-size buffer, so the address sanitizer sees its end.
        std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        // A non-null placeholder, so the check after the call shows that the reader set out to
        // nullptr when it failed.
        CZelvansAnimationData* out = reinterpret_cast<CZelvansAnimationData*>(1);
        EXPECT_EQ(zelvans::ReadZva(cut.empty() ? nullptr : cut.data(), n, &out),
                  zelvans::ReaderStatus::kTruncated)
            << n;
        EXPECT_EQ(out, nullptr);
    }
    // 200 of the 332 bytes: a file cut short that is loaded through the model.
    std::vector<std::uint8_t> half(full.begin(), full.begin() + 200);
    ASSERT_TRUE(WriteFileBytes(TempPath("short.zva"), half));
    CZelvansAnimationData* out = nullptr;
    EXPECT_EQ(model.LoadAnimationFromFile(TempPath("short.zva").c_str(), 0, &out), ZELVANS_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(model.numAnimations, 1);
    // The failed load leaves the table as it was: one animation, with slot 1 still empty.
    EXPECT_EQ(model.animations[1], nullptr);
}

TEST(ZvaFile, CountsLargerThanTheFileAreRejectedWithoutAllocating) {
    Bytes file;
    file.text("huge", 64).f32(30).f32(30).f32(1000).u8(1).zeros(3);
    // Counts of 0xFFFFFFFF keys at 16 bytes each would need far more than the 132 bytes in the
    // file, so the count is refused before anything is allocated.
    file.u8(0).zeros(3).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).zeros(24).f32(0).f32(0).f32(0).f32(0);
    CZelvansAnimationData* a = nullptr;
    EXPECT_EQ(zelvans::ReadZva(file.data.data(), file.data.size(), &a), zelvans::ReaderStatus::kTruncated);
}

TEST(ZvaFile, MissingFileFullTableAndEmptySlotFail) {
    CZelvansModelAnimated model;
    CZelvansAnimationData* a = KeyedAnimation(model, "full");
    EXPECT_EQ(model.LoadAnimationFromFile(TempPath("nope.zva").c_str(), 0, &a), ZELVANS_FAIL);
    // Slot 1 holds no animation, and 999 is past the table, so both saves fail.
    EXPECT_EQ(model.SaveAnimationToFile(1, 0), ZELVANS_FAIL);
    EXPECT_EQ(model.SaveAnimationToFile(999, 0), ZELVANS_FAIL);
    ASSERT_EQ(model.SaveAnimationToFile(0, 0), ZELVANS_OK);
    // Fills every remaining slot, so the following load has nowhere to go and must fail.
    for (unsigned i = 1; i < MAX_ANIMATIONS; ++i) animtest::NewAnimation(model, "filler");
    CZelvansAnimationData* out = nullptr;
    EXPECT_EQ(model.LoadAnimationFromFile("full.zva", 0, &out), ZELVANS_FAIL);
    EXPECT_EQ(out, nullptr);
}

TEST(ZvaFile, UnsafeNamesAreRefusedAndLongNamesKeptWhole) {
    struct Case {
        std::string name;
        unsigned long result;
    } cases[] = {
        {"", ZELVANS_FAIL},         {"sub/b", ZELVANS_FAIL}, {"up\\..\\..\\x", ZELVANS_FAIL},
        {"c:evil", ZELVANS_FAIL},   {".", ZELVANS_FAIL},     {"..", ZELVANS_FAIL},
        {"/abs", ZELVANS_FAIL},     {"...", ZELVANS_OK},     {std::string(63, 'L'), ZELVANS_OK},
        {"Punch Left", ZELVANS_OK},
    };
    // Each refused name would otherwise make a file that the check below sees.
    std::filesystem::create_directories("sub");
    // A fresh model for each name, so one case's animation does not affect the next.
    for (const Case& c : cases) {
        CZelvansModelAnimated model;
        animtest::AddChain(model, 1);
        CZelvansAnimationData* a = animtest::NewAnimation(model, c.name.c_str());
        EXPECT_EQ(model.SaveAnimationToFile(a->index, 0), c.result) << c.name;
        // The file must exist only when the save succeeded. For the empty name that would be
        // ".zva", and for "sub/b" a file inside the sub directory created above.
        EXPECT_EQ(std::filesystem::exists(c.name + ".zva"), c.result == ZELVANS_OK) << c.name;
        if (c.result == ZELVANS_OK) std::filesystem::remove(c.name + ".zva");
    }
}

TEST(ZvaFile, FrameArrayAnimationsAreNotSaved) {
    CZelvansModelAnimated model;
    animtest::AddChain(model, 1);
    CZelvansAnimationData* a = animtest::NewAnimation(model, "mocap");
    // Giving the track a frame array, rather than a key ring, is enough to make the save refuse
    // and create no file.
    a->tracks[0]->rotationFrames = new Key[2]();
    a->tracks[0]->numRotationKeys = 2;
    EXPECT_EQ(model.SaveAnimationToFile(0, 0), ZELVANS_FAIL);
    EXPECT_FALSE(std::filesystem::exists("mocap.zva"));
}

// Joints but no track table: the file holds the header and no tracks, and
// the table is never read.
TEST(ZvaFile, AnAnimationWithoutATrackTableIsWrittenWithNoTracks) {
    CZelvansModelAnimated model;
    animtest::AddChain(model, 2);
    CZelvansAnimationData* a = animtest::NewAnimation(model, "bare");
    // Deleting the tracks leaves numJoints at 2, so the writer must go by the missing table, not
    // by the joint count.
    for (unsigned j = 0; j < a->numJoints; ++j) delete a->tracks[j];
    delete[] a->tracks;
    a->tracks = nullptr;
    ASSERT_EQ(a->numJoints, 2u);
    const std::vector<std::uint8_t> bytes = zelvans::WriteZva(*a);
    ASSERT_EQ(bytes.size(), 80u);
    // Byte 76 is the track count, right after the 64-byte name and three floats.
    EXPECT_EQ(bytes[76], 0u);
    CZelvansAnimationData* read = nullptr;
    ASSERT_EQ(zelvans::ReadZva(bytes.data(), bytes.size(), &read), zelvans::ReaderStatus::kOk);
    // An animation with no tracks reads back with zero joints.
    EXPECT_EQ(read->numJoints, 0u);
    delete read;
}

}  // namespace
